#!/usr/bin/env bash
# kdscan on a fresh minimal Debian 12, made by mmdebstrap (as root, inside a
# private mount namespace of its own, so no mount outlives the run; the tree
# is removed only after that namespace has ended).
#   bench/fresh_debian.sh package DEB   install the package, run kdscan -L, a scan,
#                                       and kdscan serve with the service's settings
#   bench/fresh_debian.sh scan [COMMIT] time ./kd scan page.png from a fresh clone
#                                       of this repository (at COMMIT, default HEAD)
# Prints each step's time in seconds.  Needs mmdebstrap (./kd package installs it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:?package DEB or scan [COMMIT]}"
[ "$(id -u)" -eq 0 ] || { echo "fresh_debian.sh: run as root (mmdebstrap's root mode)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kdscan-fresh-XXXXXX")"
root="$work/root"
trap 'rm -rf "$work"' EXIT   # after unshare has returned: its mounts are gone with it

hooks=()
case "$mode" in
  package)
    deb="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    hooks+=(--customize-hook="copy-in $deb /tmp")
    hooks+=(--customize-hook="chroot \"\$1\" bash -c '
      set -e
      s=\$(date +%s.%N); apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null
      echo \"fresh: apt-get install ./$(basename "$deb"): \$(awk \"BEGIN{print \$(date +%s.%N) - \$s}\") s\"
      cd /tmp && kdscan -L && kdscan scan page.png && ls -l page.png
      echo \"fresh: kdscan -L and a scan ran\"
      set -a; . /etc/default/kdscan-serve; set +a
      setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR=/tmp XDG_STATE_HOME=/tmp \
        kdscan serve -d \"\$DEVICE\" --model \"\$MODEL\" --listen \"\$LISTEN\" --name \"\$NAME\" --job-timeout \"\$JOB_TIMEOUT\" \$TLS \$OPTIONS 2>/tmp/serve.log &
      for i in \$(seq 100); do grep -q \" at http\" /tmp/serve.log && break; sleep 0.1; done
      kill -TERM \$!; wait \$! && echo \"fresh: kdscan serve with the service settings ran and stopped on SIGTERM\"
      cat /tmp/serve.log'")
    ;;
  scan)
    commit="${2:-HEAD}"
    git -C "$here" rev-parse --verify "$commit^{commit}" >/dev/null
    clone="$work/clone"
    git clone -q --no-local "$here" "$clone"
    git -C "$clone" checkout -q "$(git -C "$here" rev-parse "$commit")"
    hooks+=(--customize-hook="copy-in $clone /root")
    hooks+=(--customize-hook="chroot \"\$1\" bash -c '
      cd /root/clone && s=\$(date +%s.%N)
      ./kd scan page.png >/tmp/kd.log 2>&1 || { tail -20 /tmp/kd.log; exit 1; }
      echo \"fresh: ./kd scan page.png from a fresh clone at $commit: \$(awk \"BEGIN{print \$(date +%s.%N) - \$s}\") s\"
      echo \"fresh: packages installed: \$(dpkg-query -W | wc -l)\"; ls -l page.png'")
    ;;
  *) echo "fresh_debian.sh: package DEB or scan [COMMIT]" >&2; exit 2 ;;
esac

start=$(date +%s)
unshare --mount --propagation private \
  mmdebstrap --variant=minbase bookworm "$root" "${hooks[@]}" >"$work/mmdebstrap.log" 2>&1 ||
  { tail -30 "$work/mmdebstrap.log" >&2; exit 1; }
grep -E '^fresh:|^model|^device|^  |^kdscan|^-rw' "$work/mmdebstrap.log" || true
echo "fresh: the whole run took $(( $(date +%s) - start )) s"
