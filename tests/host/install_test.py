#!/usr/bin/python3
"""cmake --install into a fresh prefix, then the installed tools used as a
person would, away from the build tree: kdscan finds its modules, scans to
standard output and through HDRTRIM, talks to the installed kdscan-sim; the
manual pages and the bash completion are where man and bash look.

  install_test.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def main(build):
    prefix = tempfile.mkdtemp(prefix="kdscan-prefix-")
    work = tempfile.mkdtemp(prefix="kdscan-installed-")
    try:
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        check(done.returncode == 0, "cmake --install: " + done.stderr)
        env = {k: v for k, v in os.environ.items() if k not in ("KD_MODULE_PATH", "LD_LIBRARY_PATH")}
        env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        kdscan = os.path.join(prefix, "bin", "kdscan")
        for path in ["bin/kdscan", "bin/kdscan-sim", "lib/kdscan/KD-7310.so", "lib/kdscan/KD-5220.so",
                     "lib/kdscan/HDRTRIM.so", "lib/kdscan/libplatform.so",
                     "lib/kdscan/kdscan-formats.so", "lib/kdscan/kdscan-text.so", "lib/kdscan/kdscan-serve.so", "share/man/man1/kdscan.1",
                     "share/man/man1/kdscan-sim.1", "share/bash-completion/completions/kdscan"]:
            check(os.path.isfile(os.path.join(prefix, path)), path + " is installed")
        listed = subprocess.run([kdscan, "-L"], cwd=work, env=env, capture_output=True, text=True)
        check(listed.returncode == 0 and sum(line.startswith("model KD-") for line in listed.stdout.splitlines()) == 4, "kdscan -L finds the four modules: "
              + listed.stdout + listed.stderr)
        page = subprocess.run([kdscan, "scan", "--type", "mono", "--area", "0,0,64,8"], cwd=work, env=env,
                              capture_output=True)
        check(page.returncode == 0 and page.stdout.startswith(b"P4\n64 8\n"), "a page to standard output")
        bmp = subprocess.run([kdscan, "scan", "--type", "grey16", "--area", "0,0,64,8", "page.bmp"], cwd=work,
                             env=env, capture_output=True, text=True)
        check(bmp.returncode == 0 and open(os.path.join(work, "page.bmp"), "rb").read(2) == b"BM",
              "a plain bitmap through HDRTRIM: " + bmp.stderr)
        # the formats and the network scanner are modules kdscan loads when they are used
        pdf = subprocess.run([kdscan, "scan", "--type", "grey16", "--area", "0,0,64,8", "page.pdf"], cwd=work,
                             env=env, capture_output=True, text=True)
        check(pdf.returncode == 0 and open(os.path.join(work, "page.pdf"), "rb").read(5) == b"%PDF-",
              "a PDF page through the installed kdscan-formats: " + pdf.stderr)
        serve = subprocess.run([kdscan, "serve", "--help"], cwd=work, env=env, capture_output=True, text=True)
        check(serve.returncode == 0 and serve.stdout.startswith("usage: kdscan serve"),
              "kdscan serve from the installed kdscan-serve: " + serve.stdout + serve.stderr)
        os.remove(os.path.join(prefix, "lib/kdscan/kdscan-formats.so"))
        lost = subprocess.run([kdscan, "scan", "--type", "grey16", "--area", "0,0,64,8", "page.pdf"], cwd=work,
                              env=env, capture_output=True, text=True)
        check(lost.returncode != 0 and "kdscan-formats is not installed" in lost.stderr
              and open(os.path.join(work, "page.pdf"), "rb").read(5) == b"%PDF-",
              "without kdscan-formats a PDF scan says so and leaves the previous file: " + lost.stderr)
        socket = os.path.join(work, "scanner.sock")
        sim = subprocess.Popen([os.path.join(prefix, "bin", "kdscan-sim"), "--listen", socket, "--model", "KD-5220"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(400):
            if os.path.exists(socket):
                break
            time.sleep(0.005)
        over = subprocess.run([kdscan, "-d", "unix:" + socket, "scan", "--model", "KD-5220", "--type", "mono",
                               "--area", "0,0,64,8", "far.pnm"], cwd=work, env=env, capture_output=True, text=True)
        sim.terminate()
        sim.wait()
        check(over.returncode == 0, "a page from the installed kdscan-sim: " + over.stderr)
        if shutil.which("man"):
            manual = subprocess.run(["man", "-l", os.path.join(prefix, "share/man/man1/kdscan.1")], env=dict(env, MANPAGER="cat"),
                                    capture_output=True, text=True)
            check("--batch-increment" in manual.stdout.replace("\u2010", "-"), "man shows the page")
        completion = os.path.join(prefix, "share/bash-completion/completions/kdscan")
        words = subprocess.run(["bash", "-c", "source '%s'; COMP_WORDS=(kdscan scan --fo); COMP_CWORD=2; _kdscan; "
                                "echo ${COMPREPLY[@]}; complete -p kdscan" % completion], capture_output=True, text=True)
        check("--format" in words.stdout and "complete -F _kdscan kdscan" in words.stdout,
              "bash completes kdscan's options: " + words.stdout + words.stderr)
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    print("install test: %s" % ("passed" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
