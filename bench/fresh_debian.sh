#!/usr/bin/env bash
# kdscan on a fresh minimal Debian 12, made by mmdebstrap (as root, inside a
# private mount namespace of its own, so no mount outlives the run; the tree
# is removed only after that namespace has ended).
#   bench/fresh_debian.sh package DEB   install the package, run kdscan -L, a scan,
#                                       and kdscan serve with the service's settings
#   bench/fresh_debian.sh service DEB   install the package into a system with systemd,
#                                       boot it (systemd-nspawn), enable kdscan-serve,
#                                       scan through it over eSCL, stop it, show its log
#   bench/fresh_debian.sh scan [COMMIT] time ./kd scan page.png from a fresh clone
#                                       of this repository (at COMMIT, default HEAD)
# Prints each step's time in seconds.  Needs mmdebstrap and systemd-nspawn
# (./kd package installs them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:?package DEB or scan [COMMIT]}"
[ "$(id -u)" -eq 0 ] || { echo "fresh_debian.sh: run as root (mmdebstrap's root mode)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kdscan-fresh-XXXXXX")"
root="$work/root"
trap 'rm -rf "$work"' EXIT   # after unshare has returned: its mounts are gone with it

# The check that runs when the system boots: the service as a person uses it,
# its answers written to /root/result.txt; then the system powers off.
write_service_check() {
  cat >"$1/check.sh" <<'CHECK'
#!/bin/bash
exec >/root/result.txt 2>&1
base=http://127.0.0.1:8080
s=$(date +%s.%N)
systemctl enable --now kdscan-serve
for i in $(seq 200); do curl -sf $base/eSCL/ScannerStatus >/dev/null && break; sleep 0.1; done
echo "fresh: kdscan-serve enabled and answering after $(awk "BEGIN{print $(date +%s.%N) - $s}") s"
curl -s $base/eSCL/ScannerStatus | grep -o '<pwg:State>[A-Za-z]*</pwg:State>'
cat >/tmp/job.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<scan:ScanSettings xmlns:scan="http://schemas.hp.com/imaging/escl/2011/05/03" xmlns:pwg="http://www.pwg.org/schemas/2010/12/sm">
  <pwg:Version>2.63</pwg:Version><scan:Intent>Document</scan:Intent>
  <pwg:InputSource>Platen</pwg:InputSource><scan:ColorMode>RGB24</scan:ColorMode>
  <scan:XResolution>100</scan:XResolution><scan:YResolution>100</scan:YResolution>
  <pwg:DocumentFormat>image/png</pwg:DocumentFormat>
</scan:ScanSettings>
XML
job=$(curl -s -D - -o /dev/null -H 'Content-Type: text/xml' --data-binary @/tmp/job.xml $base/eSCL/ScanJobs |
      sed -n 's/^[Ll]ocation: *//p' | tr -d '\r' | sed 's|^https\?://[^/]*||')
curl -s -o /tmp/page.png -w "fresh: a page through eSCL: HTTP %{http_code}, %{size_download} bytes\n" "$base$job/NextDocument"
systemctl show kdscan-serve -p User -p DynamicUser -p ActiveState | sed 's/^/fresh: /'
ps -o user=,args= -C kdscan | sed 's/^/fresh: running as /'
echo "fresh: state: $(ls /var/lib/kdscan/)"
echo "fresh: avahi-daemon $(systemctl is-active avahi-daemon)"
for i in $(seq 100); do journalctl -u kdscan-serve -o cat | grep -q announced && break; sleep 0.1; done
systemd-analyze security kdscan-serve | tail -1 | sed 's/^/fresh: /'
systemctl stop kdscan-serve
systemctl show kdscan-serve -p Result -p ExecMainStatus | sed 's/^/fresh: after stop: /'
journalctl -u kdscan-serve --no-pager -o cat | sed 's/^/journal: /'
systemctl poweroff
CHECK
  chmod +x "$1/check.sh"
  printf '[Unit]\nDescription=kdscan-serve check\nAfter=multi-user.target\n[Service]\nType=oneshot\nExecStart=/root/check.sh\n[Install]\nWantedBy=multi-user.target\n' >"$1/kdcheck.service"
}

hooks=()
include=""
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
  service)
    deb="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    include=systemd,systemd-sysv,dbus,curl,procps,avahi-daemon   # avahi-daemon: what apt installs as recommended
    write_service_check "$work"
    hooks+=(--customize-hook="copy-in $deb /tmp")
    hooks+=(--customize-hook="chroot \"\$1\" apt-get install -y -qq /tmp/$(basename "$deb")")
    hooks+=(--customize-hook="copy-in $work/check.sh /root" --customize-hook="copy-in $work/kdcheck.service /etc/systemd/system")
    hooks+=(--customize-hook="chroot \"\$1\" systemctl enable kdcheck.service")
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
  mmdebstrap --variant=minbase ${include:+--include=$include} bookworm "$root" "${hooks[@]}" >"$work/mmdebstrap.log" 2>&1 ||
  { tail -30 "$work/mmdebstrap.log" >&2; exit 1; }
grep -E '^fresh:|^model|^device|^  |^kdscan|^-rw' "$work/mmdebstrap.log" || true
if [ "$mode" = service ]; then
  # nspawn makes its own mount namespace; the outer one keeps anything it leaves from the host
  timeout 300 unshare --mount --propagation private \
    systemd-nspawn -q --keep-unit --register=no -D "$root" -b --console=pipe >"$work/boot.log" 2>&1 || true
  cat "$root/root/result.txt" 2>/dev/null || { tail -30 "$work/boot.log" >&2; exit 1; }
fi
echo "fresh: the whole run took $(( $(date +%s) - start )) s"
