#!/bin/sh
# Digests of what a build writes, to show that a change keeps every byte:
#
#   bench/output_digests.sh BUILD OUT
#
# BUILD is a build tree with bin/kdscan and bin/kdscan-sim.  OUT gets one
# line per file: the sha256 of scan files over the four models x the eight
# image types x 100 and 300 dpi, a page-sequential colour page and a
# halftoned, sharpened monochrome page per model (where the model has
# them), a 600 dpi page, PNM and JPEG pages and a convert; then the wire
# transcript of kdscan-sim for four types per model, with the page scanned
# through it.  Run it for the old and the new build and compare the two
# files with diff.  (TIFF and PDF carry their creation time, PNG its
# compressed data may change: compare those by their pixels.)
set -u
build=$(cd "$1" && pwd); out=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"; unset KD_TESTING
kdscan="$build/bin/kdscan"; sim="$build/bin/kdscan-sim"
cd "$work"
scan() { "$kdscan" scan "$@" >/dev/null 2>&1 || echo "refused: $*" >> refused.txt; }
for m in KD-7310 KD-7320 KD-5210 KD-5220; do
  for t in full 256 64 8 grey256 grey16 grey4 mono; do
    for r in 100 300; do scan --model $m --type $t --resolution $r --format scan "$m-$t-$r.bmp"; done
  done
  scan --model $m --type full --sequence page --resolution 150 --format scan "$m-sequence.bmp"
  scan --model $m --type mono --halftone dither-a --sharpness 2 --resolution 200 --format scan "$m-halftone.bmp"
done
scan --resolution 600 --format scan big.bmp
scan --resolution 150 --format pnm page.pnm
scan --resolution 150 --format jpeg page.jpeg
"$kdscan" convert big.bmp converted.bmp >/dev/null 2>&1 || echo "refused: convert" >> refused.txt
sha256sum ./*.bmp ./*.pnm ./*.jpeg | sort -k2 > "$out"
[ -f refused.txt ] && sed 's/^/# /' refused.txt >> "$out"
for m in KD-7310 KD-7320 KD-5210 KD-5220; do
  for t in full grey256 mono 256; do
    rm -f t.txt o.bmp
    "$sim" --listen "$work/s" --model $m --transcript "$work/t.txt" >/dev/null 2>&1 & pid=$!
    i=0; while [ ! -S "$work/s" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    scan --model $m -d "unix:$work/s" --type $t --resolution 100 --format scan o.bmp
    kill $pid; wait $pid 2>/dev/null; rm -f "$work/s"
    echo "$(sha256sum < t.txt | cut -c1-64)  transcript $m $t ($(wc -c < t.txt) bytes), page $(sha256sum < o.bmp | cut -c1-16)" >> "$out"
  done
done
