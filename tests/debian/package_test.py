#!/usr/bin/python3
"""./kd package builds the Debian package; then the package is judged as
Debian and systemd would judge it: lintian finds no error and no warning
that is not explained below, the package holds exactly the files it should
(the defaults file a conffile, the version the project's own), the service
unit passes systemd-analyze verify and its exposure is at most 2.0, and the
packaged kdscan, unpacked, finds its packaged modules and scans.

  package_test.py SOURCE_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

failures = []

# Files of the package (directories left out), each with its mode.
EXPECTED_FILES = {
    "etc/default/kdscan-serve": 0o644,
    "lib/systemd/system/kdscan-serve.service": 0o644,
    "usr/bin/kdscan": 0o755,
    "usr/bin/kdscan-sim": 0o755,
    "usr/lib/kdscan/HDRTRIM.so": 0o644,
    "usr/lib/kdscan/KD-5210.so": 0o644,
    "usr/lib/kdscan/KD-5220.so": 0o644,
    "usr/lib/kdscan/KD-7310.so": 0o644,
    "usr/lib/kdscan/KD-7320.so": 0o644,
    "usr/lib/kdscan/kdscan-formats.so": 0o644,
    "usr/lib/kdscan/kdscan-text.so": 0o644,
    "usr/lib/kdscan/kdscan-serve.so": 0o644,
    "usr/lib/kdscan/libplatform.so": 0o644,
    "usr/share/bash-completion/completions/kdscan": 0o644,
    "usr/share/doc/kdscan/changelog.gz": 0o644,
    "usr/share/doc/kdscan/copyright": 0o644,
    "usr/share/kdscan/web/app.js": 0o644,
    "usr/share/kdscan/web/icon.png": 0o644,
    "usr/share/kdscan/web/index.html": 0o644,
    "usr/share/kdscan/web/style.css": 0o644,
    "usr/share/man/man1/kdscan-sim.1.gz": 0o644,
    "usr/share/man/man1/kdscan.1.gz": 0o644,
}

# lintian warnings that are known and explained (tag: why it stands); none now.
EXPLAINED_WARNINGS = {}


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def project_version(source):
    text = open(os.path.join(source, "host/main/CMakeLists.txt")).read()
    return re.search(r'KDSCAN_VERSION="([^"]+)"', text).group(1)


def build(source, work):
    dist = os.path.join(work, "dist")
    env = dict(os.environ, KD_DIST_DIR=dist, KD_JOBS=os.environ.get("KD_JOBS", "4"), TMPDIR=work)
    env.pop("KD_TESTING", None)
    done = run([os.path.join(source, "kd"), "package"], env=env)
    check(done.returncode == 0, "./kd package: " + done.stderr[-3000:])
    deb = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
    check(os.path.isfile(deb), "./kd package names the package it built: " + done.stdout)
    return deb


def lintian_findings(deb):
    done = run(["lintian", "--no-tag-display-limit", deb])
    errors, warnings = [], []
    for line in done.stdout.splitlines():
        if line.startswith("E: "):
            errors.append(line)
        elif line.startswith("W: "):
            tag = line.split(":", 2)[2].split()[0]
            if tag not in EXPLAINED_WARNINGS:
                warnings.append(line)
    print("lintian:\n" + (done.stdout or "(nothing)\n"))
    check(not errors, "lintian finds no error: " + "\n".join(errors))
    check(not warnings, "lintian finds no unexplained warning: " + "\n".join(warnings))


def check_contents(deb, version, root):
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Depends", "Recommends"]).stdout
    check("Version: " + version + "\n" in fields, "the package's version is the project's " + version + ": " + fields)
    check(re.search(r"Depends:.*libpng16-16.*libtiff6", fields) is not None, "Depends comes from the linked libraries")
    check("Recommends: avahi-daemon, tesseract-ocr-eng, tesseract-ocr-jpn" in fields,
          "avahi-daemon and the text recogniser's language data are recommended")
    check(run(["dpkg-deb", "--ctrl-tarfile", deb]).returncode == 0, "the control part reads")
    conffiles = run(["dpkg-deb", "-I", deb, "conffiles"]).stdout.split()
    check(conffiles == ["/etc/default/kdscan-serve"], "the service's settings are a conffile: %s" % conffiles)

    shutil.rmtree(root, ignore_errors=True)
    check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "the package unpacks")
    found = {}
    for directory, _, files in os.walk(root):
        for name in files:
            path = os.path.join(directory, name)
            found[os.path.relpath(path, root)] = os.lstat(path).st_mode & 0o7777
    check(set(found) == set(EXPECTED_FILES),
          "the package holds its files and no others: missing %s, extra %s"
          % (sorted(set(EXPECTED_FILES) - set(found)), sorted(set(found) - set(EXPECTED_FILES))))
    wrong = {p: oct(m) for p, m in found.items() if p in EXPECTED_FILES and m != EXPECTED_FILES[p]}
    check(not wrong, "every file has its mode: %s" % wrong)


def check_unit(root):
    # verify reads the targets the unit names from the root it is given
    units = os.path.join(root, "usr/lib/systemd/system")
    os.makedirs(units, exist_ok=True)
    for name in os.listdir("/lib/systemd/system"):
        if name.endswith(".target"):
            shutil.copy(os.path.join("/lib/systemd/system", name), units)
    unit = os.path.join(root, "lib/systemd/system/kdscan-serve.service")
    verified = run(["systemd-analyze", "verify", "--man=no", "--root=" + root, unit])
    check(verified.returncode == 0 and verified.stdout + verified.stderr == "",
          "systemd-analyze verify is silent: " + verified.stdout + verified.stderr)
    security = run(["systemd-analyze", "security", "--offline=yes", "--no-pager", "--root=" + root,
                    "kdscan-serve.service"])
    level = re.search(r"Overall exposure level for kdscan-serve.service: ([0-9.]+)", security.stdout)
    print("exposure: " + (level.group(1) if level else "?"))
    check(level is not None and float(level.group(1)) <= 2.0,
          "the service's exposure is at most 2.0: " + (level.group(0) if level else security.stdout + security.stderr))
    settings = open(os.path.join(root, "etc/default/kdscan-serve")).read()
    for line in ["DEVICE=sim", "LISTEN=127.0.0.1:8080"]:
        check("\n" + line + "\n" in settings, "the default settings serve the built-in scanner on loopback: " + line)


def check_packaged_tools(root, work):
    env = {k: v for k, v in os.environ.items() if k not in ("KD_TESTING", "KD_MODULE_PATH", "LD_LIBRARY_PATH")}
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    kdscan = os.path.join(root, "usr/bin/kdscan")
    listed = run([kdscan, "-L"], env=env, cwd=work)
    check(listed.returncode == 0 and sum(l.startswith("model KD-") for l in listed.stdout.splitlines()) == 4,
          "the packaged kdscan -L finds the four packaged drivers: " + listed.stdout + listed.stderr)
    page = os.path.join(work, "page.pdf")
    scanned = run([kdscan, "scan", "--type", "grey16", "--area", "0,0,64,8", page], env=env, cwd=work)
    check(scanned.returncode == 0 and open(page, "rb").read(5) == b"%PDF-",
          "the packaged kdscan scans through its packaged formats module: " + scanned.stderr)


def main(source, work):
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    deb = build(source, work)
    if not os.path.isfile(deb):
        return 1
    root = os.path.join(work, "root")
    lintian_findings(deb)
    check_contents(deb, project_version(source), root)
    check_unit(root)
    check_packaged_tools(root, work)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
