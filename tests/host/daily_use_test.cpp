/*
 * kdscan in daily use: the traps of the command line that cost a person
 * their file, their time or their trust, each through the built kdscan.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "kdscan_run.h"

namespace {

// Drives the built kdscan through whole command lines and checks what a person is left with: the
// exit status, the wording on each stream and the files in the directory. Helpers join argument
// lists, pick files by prefix and reduce a PNM to its header. Tests share only constants, since
// each makes its own ScratchDirectory, but the runs inside a test build on one another, often from
// a page.scan or a saved parameter block made first. Runs that are to be interrupted pass -p,
// because the signal is tied to a text in the progress display.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Appends to a copy of the first list, so neither argument changes; nested calls keep their order,
// which puts file names after the options.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Unlike the list of the same name in conventions_test.cpp, this one also sets the type, so a test
// that adds it gets a monochrome page without saying so.
const std::vector<std::string> Small = {"--type", "mono", "--area", "0,0,64,8"};

// The files of a directory whose names start with prefix.
std::vector<std::string> namesStarting(const ScratchDirectory& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : dir.names())
        if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
    return found;
}

// "P4 64 8" and the like from a PNM's header.
std::string pnmHeader(const std::string& bytes) {
    // Reads the first three fields split at white space, so "P4\n64 8\n" becomes "P4 64 8", and
    // stops before the pixels. Input that is empty or has no numbers there gives an empty string,
    // which fails the comparison without throwing.
    std::istringstream in(bytes);
    std::string magic;
    unsigned width = 0, height = 0;
    if (!(in >> magic >> width >> height)) return "";
    return magic + " " + std::to_string(width) + " " + std::to_string(height);
}

// kdscan with TMPDIR set, as env(1) runs it.
RunResult kdscanWithTmp(const std::string& dir, const std::string& tmp, const std::vector<std::string>& args) {
    // The variable is set for the child alone; the test process and the runs started by
    // runKdscan() keep their own TMPDIR.
    return runProgram("/usr/bin/env", dir, with({"TMPDIR=" + tmp, kdscanPath()}, args));
}

}   // namespace

TEST(DailyUse, AWriteProtectedFileIsKeptForAnOrdinaryUserUnlessForced) {
    ScratchDirectory dir;
    // The commands may run as user 65534 below, who needs write permission on a directory owned by
    // whoever runs the tests.
    chmod(dir.path().c_str(), 0777);
    ASSERT_EQ(runKdscan(dir.path(), with({"scan"}, with(Small, {"page.scan"}))).status, 0);
    // As root every file is writable, as for cp; the person is an ordinary user.
    std::vector<std::string> asUser = {kdscanPath()};
    std::string program = kdscanPath();
    // Root passes permission checks that stop other users, so the refusal could not be seen.
    // setpriv changes the user and group and drops the supplementary groups before it starts
    // kdscan; otherwise kdscan is started directly.
    if (geteuid() == 0) {
        program = "/usr/bin/setpriv";
        asUser = {"--reuid=65534", "--regid=65534", "--clear-groups", kdscanPath()};
    }
    struct Case {
        std::vector<std::string> refused, forced;
        const char* file;
    } cases[] = {
        {with({"scan"}, with(Small, {"old.png"})), with({"scan", "--force"}, with(Small, {"old.png"})), "old.png"},
        {{"convert", "page.scan", "old.bmp"}, {"convert", "--force", "page.scan", "old.bmp"}, "old.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the mode changes. Creating the file as 0444 first would stop an ordinary user from
        // opening it.
        std::ofstream(dir / c.file) << "the old page";
        chmod((dir / c.file).c_str(), 0444);
        RunResult refused = runProgram(program, dir.path(), with(asUser, c.refused));
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_TRUE(has(refused.err, std::string("not replacing ") + c.file + ": it is write-protected (mode 0444)"))
            << refused.err;
        EXPECT_TRUE(has(refused.err, "--force")) << refused.err;
        // A refusal must come before the file is touched: the status and message alone would not
        // show that the old content survived.
        EXPECT_EQ(readFile(dir / c.file), "the old page");
        RunResult forced = runProgram(program, dir.path(), with(asUser, c.forced));
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_NE(readFile(dir / c.file), "the old page");
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"old.bmp", "old.png", "page.scan"})) << "no scratch left";
}

TEST(DailyUse, ConvertWritesABitmapOnlyUnderANameThatSaysSo) {
    ScratchDirectory dir;
    ASSERT_EQ(runKdscan(dir.path(), with({"scan"}, with(Small, {"page.scan"}))).status, 0);
    // The upper-case .TIF shows that case does not hide a known extension, and again.scan that
    // even the source's own format is refused as a destination.
    for (const char* name : {"page.png", "page.TIF", "page.pdf", "again.scan"}) {
        RunResult r = runKdscan(dir.path(), {"convert", "page.scan", name});
        EXPECT_EQ(r.status, 2) << name << "\n" << r.err;
        EXPECT_TRUE(has(r.err, std::string(name) + " names a ")) << r.err;
        EXPECT_TRUE(has(r.err, "convert writes a plain bitmap file: name it .bmp")) << r.err;
    }
    // A name without an extension claims no other format, so convert accepts it, whereas scan
    // refuses one in the next test.
    for (const char* name : {"page.bmp", "page.dib", "plain"})
        EXPECT_EQ(runKdscan(dir.path(), {"convert", "page.scan", name}).status, 0) << name;
    // The listing also proves that none of the four refused names was created.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"page.bmp", "page.dib", "page.scan", "plain"}));
    RunResult help = runKdscan(dir.path(), {"convert", "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(has(help.out, "usage: kdscan convert [--force] SOURCE DESTINATION")) << help.out;
    RunResult unknown = runKdscan(dir.path(), {"convert", "--forse", "page.scan", "x.bmp"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(has(unknown.err, "unknown option --forse")) << unknown.err;
}

TEST(DailyUse, DashIsStandardOutputAndAnUnknownExtensionIsRefused) {
    ScratchDirectory dir;
    // Both spellings, with -o and as a plain operand, must send the page to standard output. The
    // summary line then goes to standard error, so the image bytes stay unmixed.
    for (const std::vector<std::string>& line : {with({"scan", "-o", "-"}, Small), with({"scan", "-"}, Small)}) {
        RunResult r = runKdscan(dir.path(), line);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(pnmHeader(r.out), "P4 64 8");
        EXPECT_TRUE(has(r.err, "standard output: 64 x 8")) << r.err;
    }
    ASSERT_EQ(runKdscan(dir.path(), with({"scan"}, with(Small, {"page.scan"}))).status, 0);
    RunResult converted = runKdscan(dir.path(), {"convert", "page.scan", "-"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    // A bitmap file starts with the letters BM.
    EXPECT_EQ(converted.out.substr(0, 2), "BM");
    for (const char* name : {"page.gif", "a.jpe", "noextension"}) {
        RunResult r = runKdscan(dir.path(), with({"scan"}, with(Small, {name})));
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_TRUE(has(r.err, std::string("does not know the format of ") + name)) << r.err;
        EXPECT_TRUE(has(r.err, ".bmp .scan, or choose with --format")) << r.err;
    }
    // With --format given, the extension no longer has to tell the format, so page.dib is accepted
    // here.
    RunResult chosen = runKdscan(dir.path(), with({"scan", "--format", "scan"}, with(Small, {"page.dib"})));
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"page.dib", "page.scan"})) << "no file named - or page.gif";
}

TEST(DailyUse, AStoppedDocumentKeepsThePagesFinishedBeforeTheStop) {
    // While page 3 is scanned, and while it is being written into the TIFF.
    const std::string writing = "page 3 [" + std::string(30, '#') + "] 100% writing tiff";
    // The first trigger appears as soon as page 3 has a progress bar; the second needs the full
    // bar of 30 marks with the writing label, so it falls in the later phase.
    for (const std::string& trigger : {std::string("page 3 ["), writing}) {
        SCOPED_TRACE(trigger);
        ScratchDirectory dir;
        RunResult r = runKdscanInterrupted(
            dir.path(), {"scan", "-p", "-d", "sim:sheets=5", "--source", "adf", "--resolution", "300", "t.tiff"},
            trigger, SIGTERM);
        EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
        RunResult read = runChecker({"info", dir / "t.tiff"});
        ASSERT_EQ(read.status, 0) << r.err << read.err;
        // The checker's line ends with the page count, so the character after the last space is
        // the number. One character is enough, as there are at most five pages.
        const std::string pages = read.out.substr(read.out.rfind(' ') + 1, 1);
        // Either count is right: the signal may land just before or just after page 3 is complete
        // in the file. The message must then name the same count the outside reader found.
        EXPECT_TRUE(pages == "2" || pages == "3") << read.out;
        EXPECT_TRUE(has(r.err, "t.tiff holds the " + pages + " pages")) << r.err;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"t.tiff"});
    }
}

TEST(DailyUse, ScratchOfAKilledRunIsSweptByTheNextAndALiveRunsIsNot) {
    ScratchDirectory dir;
    const std::string tmp = dir / "tmp";
    mkdir(tmp.c_str(), 0700);
    // The delay fault keeps the scan running long enough to be caught at its first percentage.
    // SIGKILL cannot be handled, so the run has no chance to remove its scratch. env replaces
    // itself with kdscan, so the signal reaches kdscan itself.
    auto killed = [&](std::vector<std::string> args) {
        RunResult r = runProgramInterrupted(
            "/usr/bin/env", dir.path(),
            with({"TMPDIR=" + tmp, kdscanPath(), "scan", "-p", "-d", "sim:fault=delay:20"}, args), "%", SIGKILL);
        EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
    };
    killed({"page.png"});          // its scratch beside page.png
    killed({"--format", "pnm"});   // its scratch in a private directory under TMPDIR
    // Makes sure there is something to sweep; without leftovers the emptiness checked below would
    // prove nothing. Only one of the two killed runs left its scratch here, the other used TMPDIR.
    ASSERT_EQ(namesStarting(dir, ".kdscan-").size(), 1u);
    // The next run needs the same directory and the same TMPDIR, since scratch was left in both
    // places.
    RunResult next = kdscanWithTmp(dir.path(), tmp, with({"scan"}, with(Small, {"next.pbm"})));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(namesStarting(dir, ".kdscan-").empty()) << "the scratch pair beside the output is gone";
    // ls -A lists hidden names too, so empty output means that the directory holds nothing at all.
    RunResult left = runProgram("/bin/ls", dir.path(), {"-A", tmp});
    EXPECT_EQ(left.out, "") << "the private directory under TMPDIR is gone";

    // A run that is alive keeps what it holds while another scans beside it.
    pid_t live = fork();
    // The child changes only its own environment, directory and descriptors. If execl() fails,
    // _exit() ends it at once; returning would run the rest of the tests a second time in the
    // child.
    if (live == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        chdir(dir.path().c_str());
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(kdscanPath().c_str(), "kdscan", "scan", "-d", "sim:fault=delay:20", "live.png", (char*)nullptr);
        _exit(127);
    }
    // Waits up to 2000 * 5 ms = 10 s for the live run to create its scratch file, and goes on as
    // soon as one is there.
    for (int i = 0; i < 2000 && namesStarting(dir, ".kdscan-").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<std::string> held = namesStarting(dir, ".kdscan-");
    // Stops the test here because front() on an empty vector is undefined.
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(kdscanWithTmp(dir.path(), tmp, with({"scan"}, with(Small, {"beside.pbm"}))).status, 0);
    EXPECT_TRUE(fileExists(dir / held.front())) << "a live run's scratch file is not swept";
    // The live run is ended and then reaped with waitpid(), so no child is left using the
    // directory when it goes out of scope.
    kill(live, SIGTERM);
    int status = 0;
    waitpid(live, &status, 0);
}

TEST(DailyUse, AFifoWithNoReaderIsGivenUpAtTheFirstSignal) {
    ScratchDirectory dir;
    const std::string fifo = dir / "pipe";
    // Opening a FIFO for writing normally blocks until somebody opens it for reading, and nobody
    // does here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string tmp = dir / "tmp";
    mkdir(tmp.c_str(), 0700);
    for (const std::vector<std::string>& line :
         {with({"scan", "-p"}, Small),
          with({"scan", "-p", "-d", "sim:sheets=2", "--source", "adf", "--format", "pdf"}, Small)}) {
        // The text "writing" shows that scanning is over and output has begun, which is where a
        // missing reader holds kdscan up. A single SIGTERM has to be enough to end that wait.
        RunResult r = runProgramInterrupted(
            "/usr/bin/env", dir.path(), with(with({"TMPDIR=" + tmp, kdscanPath()}, line), {fifo}), "writing", SIGTERM);
        EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
        RunResult left = runProgram("/bin/ls", dir.path(), {"-A", tmp});
        EXPECT_EQ(left.out, "") << "no scratch pair waits in TMPDIR";
    }
}

TEST(DailyUse, ASavedBlockAtAnotherResolutionKeepsItsPlaceItsEdgesAndTheModelsLimits) {
    ScratchDirectory dir;
    // With -n nothing is scanned, yet the parameter block is still saved; the cases below load
    // these three blocks.
    ASSERT_EQ(runKdscan(dir.path(), {"scan", "--type", "mono", "--save-params", "whole", "-n", "x.pbm"}).status, 0);
    ASSERT_EQ(runKdscan(dir.path(),
                        {"scan", "--type", "mono", "--area", "96,100,200,300", "--save-params", "block", "-n", "x.pbm"})
                  .status,
              0);
    ASSERT_EQ(runKdscan(dir.path(),
                        {"scan", "--model", "KD-5210", "--type", "mono", "--save-params", "whole5210", "-n", "x.pbm"})
                  .status,
              0);
    struct Case {
        std::vector<std::string> args;
        const char* area;   // as -n prints it
        const char* note;
    } cases[] = {
        {{"--params", "whole", "--resolution", "50"}, "left 0, top 0, 424 x 584", "rescaled"},
        {{"--params", "whole", "--resolution", "300"}, "left 0, top 0, 2552 x 3508", "rescaled"},
        {{"--params", "whole", "--zoom", "200"}, "left 0, top 0, 1696 x 2338", "rescaled"},
        {{"--params", "block", "--resolution", "300"}, "left 288, top 300, 600 x 900", "same place on the glass"},
        {{"--model", "KD-5210", "--params", "whole5210", "--resolution", "600"},
         "left 0, top 0, 4096 x 7016",
         "cut to the model's output limit"},
    };
    for (const Case& c : cases) {
        // The block saved from 96,100,200,300 triples from 100 to 300 dpi: left 288, top 300, 600
        // x 900. The area saved without --area is not simply multiplied: it is 424 wide at 50 dpi,
        // six times that is 2544, but 2552 is expected at 300.
        RunResult r = runKdscan(dir.path(), with(with({"scan", "-n"}, c.args), {"x.pbm"}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, std::string("Area (output pixels)  ") + c.area)) << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.note)) << r.err;
    }
    // The other cases only print the area; this one scans, to show that the page really has the
    // size that -n announces.
    RunResult scanned = runKdscan(dir.path(), {"scan", "--params", "whole", "--resolution", "50", "low.pbm"});
    EXPECT_EQ(scanned.status, 0) << scanned.err;
    EXPECT_EQ(pnmHeader(readFile(dir / "low.pbm")), "P4 424 584");
}

TEST(DailyUse, MessagesNameTheRealCause) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;
    } cases[] = {
        {{"-d", "/etc/passwd"}, 1, "/etc/passwd is not a character device but a regular file"},
        {{"-d", "/dev/kdscan-none"}, 1, "/dev/kdscan-none: no such file or directory"},
        {{"-d", "unix:/nonexistent-kdscan/s"}, 1, "/nonexistent-kdscan: no such file or directory"},
        {{"-d", "sim:fault=bogus"}, 2, "unknown fault: bogus; the faults are:\n  refuse:X"},
        {{"-d", "sim:fault=oversized-block"}, 1, "broke off at image block 1 (the last the scanner sent)"},
        {{"-d", "sim:fault=zero-length"}, 1, "or announced no data at all"},
        {{"--model", "KD-5210", "-d", "sim:fault=short-unit:3"}, 1, "broke off at image line 3"},
    };
    for (const Case& c : cases) {
        RunResult r = runKdscan(dir.path(), with(with({"scan"}, c.args), with(Small, {"page.pbm"})));
        EXPECT_EQ(r.status, c.status) << c.said << "\n" << r.err;
        EXPECT_TRUE(has(r.err, c.said)) << r.err;
        // These faults have a known cause, so general advice about cables and power must not be
        // given.
        EXPECT_FALSE(has(r.err, "check the cable")) << r.err;
        EXPECT_FALSE(has(r.err, "switched on")) << r.err;
    }
    // A document damaged after its header: the built-in scanner says which
    // and where; over a socket kdscan-sim logs it and kdscan sees a scanner
    // that stopped answering.
    ASSERT_EQ(runKdscan(dir.path(), {"scan", "--resolution", "300", "whole.png"}).status, 0);
    const std::string whole = readFile(dir / "whole.png");
    // Keeps the first quarter of the file, so the header stays readable and the picture data stops
    // part way. The temporary stream closes at the end of the statement, before kdscan opens the
    // file.
    std::ofstream(dir / "cut.png", std::ios::binary) << whole.substr(0, whole.size() / 4);
    RunResult damaged = runKdscan(dir.path(), {"scan", "-d", "sim:image=cut.png", "page.pbm"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(has(damaged.err, "the built-in scanner stopped: the document cut.png breaks off at row "))
        << damaged.err;
    {
        // The inner block ends this simulator's life before its log is read below, and before the
        // second simulator starts with the same directory.
        SimulatorProcess remote(dir.path(), {"--document", dir / "cut.png"});
        ASSERT_TRUE(remote.listening());
        RunResult silent = runKdscan(dir.path(), {"scan", "-d", remote.device(), "page.pbm"});
        EXPECT_EQ(silent.status, 1);
        EXPECT_TRUE(has(silent.err, "the scanner stopped answering: nothing came for 5 s")) << silent.err;
    }
    // The log lies beside the scratch directory, not in it, so it would not show up in a listing
    // of dir.
    EXPECT_TRUE(
        has(readFile(dir.path() + ".sim"), "kdscan-sim: the document " + dir / "cut.png" + " breaks off at row "));

    // kdscan-sim names the option units as kdscan does.
    SimulatorProcess feeder(dir.path(), {"--option-unit", "adf", "--sheets", "2"});
    ASSERT_TRUE(feeder.listening());
    RunResult fed =
        runKdscan(dir.path(), with({"scan", "-d", feeder.device(), "--source", "adf", "--batch=f%d.pbm"}, Small));
    EXPECT_EQ(fed.status, 0) << fed.err;
    EXPECT_TRUE(has(fed.err, "the feeder is empty after 2 pages")) << fed.err;
    // The word "feeder" is what kdscan prints for this unit, but the option takes only the short
    // name adf, so this line is refused with status 2.
    RunResult old = runProgram(std::string(KD_BINARY_DIR) + "/bin/kdscan-sim", dir.path(),
                               {"--listen", dir / "s", "--option-unit", "feeder"});
    EXPECT_EQ(old.status, 2);
    EXPECT_TRUE(has(old.err, "--option-unit is none, adf or tpu")) << old.err;
}

TEST(DailyUse, OneRuleForExitCodes) {
    ScratchDirectory dir;
    // Status 2 means the command line asks for something that cannot be done, be it a wrong
    // option, a value, or a type the format cannot hold. Status 1 means the line was fine and the
    // scan failed, as with the dropped connection in the last row.
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"scan", "--bogus"}, 2},
        {{"scan", "--resolution", "310", "x.pbm"}, 2},
        {{"scan", "--brightness", "5", "x.pbm"}, 2},
        {{"scan", "--model", "KD-5220", "--sharpness", "1", "x.pbm"}, 2},
        {{"scan", "-d", "sim:fault=bogus", "x.pbm"}, 2},
        {{"scan", "--type", "mono", "x.jpg"}, 2},
        {{"scan", "-n", "--type", "256", "--format", "jpeg", "x.jpg"}, 2},
        {{"scan", "--ocr", "eng", "x.png"}, 2},
        {{"scan", "-d", "sim:fault=drop-in-unit:1", "x.pbm"}, 1},
    };
    for (const Case& c : cases) {
        RunResult r = runKdscan(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
    }
    // The expected values are 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP. The delay fault
    // keeps the scan going until the signal arrives.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        RunResult r =
            runKdscanInterrupted(dir.path(), {"scan", "-p", "-d", "sim:fault=delay:20", "x.pbm"}, "%", signal);
        EXPECT_EQ(r.status, 128 + signal);
    }
    // A reader that goes away after 100 bytes: 141 whatever the format, one page or many.
    for (const char* format : {"pnm", "png", "tiff", "pdf", "scan"}) {
        for (const char* device : {"sim", "sim:sheets=2"}) {
            // PIPESTATUS holds the status of each command in the pipeline, and entry 0 is kdscan;
            // the plain status would be that of head. It is a bash array, so the line needs bash
            // and not sh. The 141 is 128 + 13, the number of SIGPIPE.
            const std::string line = "'" + kdscanPath() + "' scan -d " + device + " --source adf --type grey256 " +
                                     "--resolution 200 --format " + format + " 2>/dev/null | head -c 100 >/dev/null;" +
                                     " exit ${PIPESTATUS[0]}";
            RunResult r = runProgram("/bin/bash", dir.path(), {"-c", line});
            EXPECT_EQ(r.status, 141) << format << " " << device;
        }
    }
}

TEST(DailyUse, ShortOptionsAsGetoptReadsThem) {
    ScratchDirectory dir;
    RunResult joined = runKdscan(dir.path(), {"-dsim:unit=adf", "info"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_TRUE(has(joined.out, "installed: feeder")) << joined.out;
    RunResult inScan = runKdscan(dir.path(), with({"scan", "-dsim:unit=tpu", "-n", "--source", "tpu"}, {"x.pbm"}));
    EXPECT_EQ(inScan.status, 0) << inScan.err;
    // Two flags share one dash. The page line and the "starting from" note both come from -v,
    // which shows that the group was taken apart.
    RunResult grouped = runKdscan(dir.path(), with({"scan", "-vp"}, with(Small, {"g.pbm"})));
    EXPECT_EQ(grouped.status, 0) << grouped.err;
    EXPECT_TRUE(has(grouped.out, "page 1: g.pbm, 64 x 8")) << "-v" << grouped.out;
    EXPECT_TRUE(has(grouped.err, "starting from")) << grouped.err;
    // The last letter of a group may take a value, here the next word, so v.pbm becomes the output
    // file.
    RunResult groupWithValue = runKdscan(dir.path(), with({"scan", "-vo", "v.pbm"}, Small));
    EXPECT_EQ(groupWithValue.status, 0) << groupWithValue.err;
    EXPECT_TRUE(fileExists(dir / "v.pbm"));
    RunResult unknown = runKdscan(dir.path(), {"scan", "-vq"});
    EXPECT_EQ(unknown.status, 2);
    // The message has to name the one bad letter as well as the group it was found in.
    EXPECT_TRUE(has(unknown.err, "unknown option -q in -vq")) << unknown.err;
    RunResult all = runKdscan(dir.path(), {"-A", "--model", "KD-5220"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(has(all.out, "Options of KD-5220")) << all.out;
}

TEST(DailyUse, TheManualAndTheCompletionCoverEveryCommandAndOption) {
    ScratchDirectory dir;
    const std::string manual = std::string(KD_SOURCE_DIR) + "/host/doc/kdscan.1";
    // The order of the redirections matters: standard error is first sent to the captured output,
    // then the rendered page is thrown away. What remains is the warnings alone, and there must be
    // none.
    RunResult rendered =
        runProgram("/bin/sh", dir.path(), {"-c", "MANWIDTH=80 man --warnings -l '" + manual + "' 2>&1 >/dev/null"});
    EXPECT_EQ(rendered.out, "") << "man --warnings";
    // Here the page is kept and the warnings dropped. The width of 200 leaves fewer line breaks
    // that could split a word being looked for.
    RunResult text = runProgram("/bin/sh", dir.path(), {"-c", "MANWIDTH=200 man -l '" + manual + "' 2>/dev/null"});
    for (const char* word :
         {"scan",      "info",   "params",        "setup",    "convert", "gui",           "serve",   "-L",
          "-V",        "-A",     "--force",       "--listen", "--tls",   "--job-timeout", "--scale", "--language",
          "--preview", "--live", "--save-params", "141",      ".png",    "--keep-limit",  "--ocr"})
        EXPECT_TRUE(has(text.out, word)) << word;
    const std::string completion = std::string(KD_SOURCE_DIR) + "/host/doc/kdscan.bash-completion";
    // Acts as bash does when Tab is pressed: it fills COMP_WORDS, points COMP_CWORD at the last
    // word, calls _kdscan and prints the candidates. The words go into the script as shell text,
    // so '' stands for an empty word under the cursor. With "serve --l" there are three words and
    // the index is 2. As echo ends its line, no candidates give a lone newline.
    auto complete = [&](const std::string& words) {
        const std::string script = "source '" + completion + "'; COMP_WORDS=('" + kdscanPath() + "' " + words +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _kdscan; echo \"${COMPREPLY[*]}\"";
        return runProgram("/bin/bash", dir.path(), {"-c", script}).out;
    };
    // An unfinished command name is not taken for a command, so no options are offered after it.
    EXPECT_EQ(complete("se ''").find("--"), std::string::npos);
    EXPECT_TRUE(has(complete("ser"), "serve"));
    EXPECT_TRUE(has(complete("serve --l"), "--listen"));
    EXPECT_TRUE(has(complete("serve --k"), "--keep-limit"));
    EXPECT_EQ(complete("serve --keep-limit ''"), "\n") << "a number of megabytes: no file names";
    EXPECT_TRUE(has(complete("setup --sa"), "--save-params"));
    // The values depend on the model named earlier on the line: 800 is offered here, while the
    // KD-5220 below ends at 400. The second call uses -m, so the short option must be understood
    // too.
    const std::string resolutions7320 = complete("scan --model KD-7320 --resolution ''");
    EXPECT_TRUE(has(resolutions7320, "600 800")) << resolutions7320;
    EXPECT_FALSE(has(resolutions7320, "--")) << "values, not option names";
    const std::string resolutions5220 = complete("scan -m KD-5220 --resolution ''");
    EXPECT_TRUE(has(resolutions5220, "360 400")) << resolutions5220;
    EXPECT_FALSE(has(resolutions5220, "600")) << resolutions5220;
    // Compares the whole output, newline included, so one source too many would fail as surely as
    // a missing one.
    EXPECT_EQ(complete("scan --model KD-5210 --source ''"), "flatbed\n");
    EXPECT_EQ(complete("scan --model KD-5210 --halftone ''"), "a b c none\n");
}

TEST(DailyUse, KdTestClosesWithEachBuildsPassedAndSkipped) {
    ScratchDirectory dir;
    // A sample of ctest's closing report, in which "out of 3" includes the two skipped tests.
    // Those must be taken off, so 3 - 2 = 1 passed.
    std::ofstream(dir / "log") << "1/3 Test #1: a ....   Passed    0.01 sec\n"
                                  "100% tests passed, 0 tests failed out of 3\n\n"
                                  "The following tests did not run:\n\t  2 - b (Skipped)\n\t  3 - c (Skipped)\n\n";
    // The function of ./kd itself, read out of the script.
    const std::string script = "eval \"$(sed -n '/^tests_counted()/,/^}/p' '" + std::string(KD_SOURCE_DIR) +
                               "/kd')\"; set -euo pipefail; tests_counted 'plain build' log";
    // sed copies from the line that begins with the function's name to the first line that begins
    // with a closing brace, so the function must keep that brace in the first column. eval defines
    // it without running the rest of the script. With set -euo pipefail, an unhandled failing
    // command inside it ends the run before the expected line is printed.
    RunResult r = runProgram("/bin/bash", dir.path(), {"-c", script});
    EXPECT_EQ(r.out, "plain build: 1 passed, 2 skipped, 0 failed\n") << r.err;
}
