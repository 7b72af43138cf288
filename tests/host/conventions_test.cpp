/*
 * kdscan as people scan on Linux: the device in every command, output to a
 * file or standard output in the format its name asks for, documents of
 * many pages, the usual options of command-line scanning and settings that
 * last.  Every output is opened by an independent reader: Pillow, poppler's
 * pdfinfo and pdfimages, libtiff's tiffinfo.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "kdscan_run.h"

namespace {

// Runs the built kdscan as a child process, mostly on its simulated scanner, and judges it by exit
// status, captured output and the files it leaves. GoogleTest builds a new fixture for each test,
// so each has its own scratch directory, where relative file names land. A call usually goes from
// scan() through kdscan() to runKdscan(), and the result is then checked as text or handed to an
// outside reader by imageInfo() and tool(). Order matters inside a test: later steps read files,
// saved settings and directory listings that earlier runs produced.
class Conventions : public ::testing::Test {
protected:
    RunResult kdscan(const std::vector<std::string>& args, const std::string& input = "") {
        return runKdscan(dir_.path(), args, input);
    }
    RunResult scan(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), "scan");
        return kdscan(args, input);
    }
    // "FORMAT WIDTH HEIGHT MODE XDPI YDPI PAGES" as Pillow reads the file.
    std::string imageInfo(const std::string& name) {
        // The checker is given a full path because, unlike the other runners, it gets no
        // directory. Failure comes back as text starting with "unreadable:", so a comparison fails
        // and shows the reader's own error.
        RunResult r = runChecker({"info", dir_ / name});
        return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "unreadable: " + r.err;
    }
    std::string tool(const std::string& program, const std::vector<std::string>& args) {
        // The exit status is dropped and both streams are joined; a tool that fails shows up as
        // missing text in the checks, with its error message printed beside them.
        RunResult r = runProgram(program, dir_.path(), args);
        return r.out + r.err;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    ScratchDirectory dir_;
};

// Left, top, width and height in output pixels. A width of 64 makes a monochrome row exactly 8
// bytes, so the sizes worked out in the tests need no padding.
const std::vector<std::string> Small = {"--area", "0,0,64,48"};
// Takes the first list by value and appends to that copy, so shared lists such as Small stay
// unchanged. Calls nest, and what is passed last ends up last on the command line, where the tests
// put the file name.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}   // namespace

TEST_F(Conventions, EveryCommandUsesTheChosenDeviceWhereverItIsGiven) {
    struct Case {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"-d", "sim:unit=adf", "info"}, "installed: feeder"},
        {{"info", "--device-name", "sim:unit=tpu"}, "installed: transparency unit"},
        {{"/usr/bin/env", "KDSCAN_DEVICE=sim:unit=adf", kdscanPath(), "info"}, "installed: feeder"},
        {{"--device-name=sim:unit=tpu", "-L"}, "transparency unit attached, ready"},
        {{"-d", "sim:unit=adf", "params", "--default"}, "Image type"},
        {{"-d", "sim", "scan", "-n", "--source", "adf", "none.pnm"}, "Source                feeder"},
    };
    for (const Case& c : cases) {
        // The env case runs its first word as the program and the rest as arguments, so
        // KDSCAN_DEVICE is set for that child alone and the other cases don't inherit it.
        RunResult r =
            c.args[0] == "/usr/bin/env"
                ? runProgram(c.args[0], dir_.path(), std::vector<std::string>(c.args.begin() + 1, c.args.end()))
                : kdscan(c.args);
        EXPECT_EQ(r.status, 0) << c.shown << "\n" << r.err;
        EXPECT_TRUE(has(r.out, c.shown)) << r.out;
    }
    RunResult unknown = kdscan({"-d", "carrier-pigeon", "info"});
    EXPECT_NE(unknown.status, 0);
    EXPECT_TRUE(has(unknown.err, "unknown device 'carrier-pigeon'")) << unknown.err;
}

TEST_F(Conventions, PagesGoToAFileOrToStandardOutputAndNothingHalfWrittenOnFailure) {
    RunResult grey = scan(with({"--type", "grey256"}, Small));
    ASSERT_EQ(grey.status, 0) << grey.err;
    EXPECT_EQ(grey.out.substr(0, 13), "P5\n64 48\n255\n") << "PNM on standard output";
    // The header takes 3 + 6 + 4 = 13 bytes and each grey pixel one byte, 3085 in all. An exact
    // size also proves that no message was mixed into the image on standard output.
    EXPECT_EQ(grey.out.size(), 13u + 64 * 48);
    RunResult stream = scan(with({"-d", "sim:sheets=3", "--source", "adf", "--type", "mono"}, Small));
    EXPECT_EQ(stream.status, 0) << stream.err;
    const size_t page = 9 + 8 * 48;   // "P4\n64 48\n" and 48 rows of 8 bytes
    // A page is 9 + 384 = 393 bytes, so three make 1179. This has to stop the test on failure,
    // because substr() below throws when its start lies past the end.
    ASSERT_EQ(stream.out.size(), 3 * page) << "three pages, one PNM after another";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(stream.out.substr(i * page, 9), "P4\n64 48\n") << "page " << i + 1;
    RunResult png = scan(with({"--format", "png", "--type", "mono"}, Small));
    // A PNG signature has one non-letter byte before its name, hence the offset of 1.
    EXPECT_EQ(png.out.substr(1, 3), "PNG");
    RunResult named = scan(with({"-o", "named.png", "--type", "grey16"}, Small));
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(imageInfo("named.png"), "PNG 64 48 L 100 100 1");
    RunResult failed = scan(with({"-d", "sim:fault=drop-in-unit:1"}, Small));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "") << "a reader of standard output sees nothing of a failed page";
    // The listing is taken after the failed run, so it also shows that no partial or temporary
    // file stayed behind.
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"named.png"});
    // No image is poured onto a terminal.
    RunResult terminal = runProgram("/usr/bin/script", dir_.path(),
                                    {"-qec", kdscanPath() + " scan --type mono --area 0,0,64,8", "/dev/null"});
    // script(1) gives kdscan a pseudo-terminal as standard output, and its -e option passes on the
    // child's exit status, so the 2 is kdscan's. What kdscan writes to that terminal arrives in
    // terminal.out, error messages included.
    EXPECT_EQ(terminal.status, 2);
    EXPECT_TRUE(has(terminal.out, "standard output is a terminal")) << terminal.out;
}

TEST_F(Conventions, TheNameOrFormatChoosesTheFormatAndEachRecordsItsResolution) {
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* read;   // by Pillow
    } cases[] = {
        {{"--type", "mono"}, "page.pbm", "PPM 64 48 1 0 0 1"},
        {{"--type", "grey4"}, "page.pgm", "PPM 64 48 L 0 0 1"},
        {{"--type", "8"}, "page.ppm", "PPM 64 48 RGB 0 0 1"},
        {{"--type", "full", "--resolution", "150"}, "page.png", "PNG 64 48 RGB 150 150 1"},
        {{"--type", "256"}, "palette.png", "PNG 64 48 P 100 100 1"},
        {{"--type", "mono"}, "page.tif", "TIFF 64 48 1 100 100 1"},
        {{"--type", "64", "--resolution", "200"}, "page.tiff", "TIFF 64 48 P 200 200 1"},
        {{"--type", "grey256", "--jpeg-quality", "90"}, "page.jpg", "JPEG 64 48 L 100 100 1"},
        {{"--type", "full", "--format", "jpeg"}, "page.jpeg", "JPEG 64 48 RGB 100 100 1"},
        {{"--type", "grey16"}, "page.bmp", "BMP 64 48 P 100 100 1"},
        {{"--type", "full", "--format", "pnm"}, "pnm.out", "PPM 64 48 RGB 0 0 1"},
    };
    for (const Case& c : cases) {
        // The file name goes after the options. In the rows with a matching extension the name
        // alone picks the format; pnm.out has one that says nothing, so there --format decides.
        // PNM has no field for resolution, which is why those rows expect 0 0.
        RunResult r = scan(with(with(c.args, Small), {c.file}));
        EXPECT_EQ(r.status, 0) << c.file << "\n" << r.err;
        EXPECT_EQ(imageInfo(c.file), c.read) << c.file;
    }
    // Pillow's line tells only that the page is 1 bit deep; the compression has to come from
    // tiffinfo.
    EXPECT_TRUE(has(tool("/usr/bin/tiffinfo", {dir_ / "page.tif"}), "CCITT Group 4"));
    RunResult pdf =
        scan(with({"--type", "full", "--resolution", "150", "--title", "Letter"}, with(Small, {"page.pdf"})));
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    const std::string info = tool("/usr/bin/pdfinfo", {dir_ / "page.pdf"});
    // A point is 1/72 inch: 64 / 150 * 72 = 30.72 and 48 / 150 * 72 = 23.04. A PDF that ignored
    // the scan resolution would show another page size.
    EXPECT_TRUE(has(info, "Page size:       30.72 x 23.04 pts")) << "64 x 48 pixels at 150 dpi\n" << info;
    EXPECT_TRUE(has(info, "Title:           Letter")) << info;
    EXPECT_TRUE(has(info, "CreationDate:")) << info;
    RunResult refused = scan(with({"--type", "mono"}, with(Small, {"page2.jpg"})));
    EXPECT_EQ(refused.status, 2) << "the line asks for what no scan can give";
    EXPECT_TRUE(has(refused.err, "JPEG cannot hold a monochrome page")) << refused.err;
}

TEST_F(Conventions, AFiveSheetFeederRunBecomesOneDocumentWhenTheNameHoldsNoPageNumber) {
    for (const char* name : {"letter.pdf", "letter.tif"}) {
        // No page count is given, so the run ends only when the simulated feeder has no sheet
        // left. The name has no %d, and all five pages must land in that one file.
        RunResult r = scan({"-d", "sim:sheets=5", "--source", "adf", "--type", "mono", "--area", "0,0,256,128", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.err, "the feeder is empty after 5 pages")) << r.err;
        EXPECT_TRUE(has(r.out, std::string(name) + ", page 5: 256 x 128, monochrome")) << r.out;
    }
    const std::string pdf = tool("/usr/bin/pdfinfo", {dir_ / "letter.pdf"});
    EXPECT_TRUE(has(pdf, "Pages:           5")) << pdf;
    // At 100 dpi, 256 / 100 * 72 = 184.32 and 128 / 100 * 72 = 92.16 points.
    EXPECT_TRUE(has(pdf, "Page size:       184.32 x 92.16 pts")) << pdf;
    const std::string images = tool("/usr/bin/pdfimages", {"-list", dir_ / "letter.pdf"});
    // pdfimages -list prints two heading lines and then one line per image, so seven newlines mean
    // exactly one image for each of the five pages.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + 5) << images;
    EXPECT_TRUE(has(images, "ccitt")) << "monochrome pages losslessly as CCITT G4\n" << images;
    EXPECT_EQ(imageInfo("letter.tif"), "TIFF 256 128 1 100 100 5");
    const std::string tiff = tool("/usr/bin/tiffinfo", {dir_ / "letter.tif"});
    size_t directories = 0;
    // tiffinfo starts its report on each page with this heading. Searching again from one past the
    // last hit keeps the loop moving forward until find() fails.
    for (size_t at = tiff.find("TIFF Directory"); at != std::string::npos; at = tiff.find("TIFF Directory", at + 1))
        ++directories;
    EXPECT_EQ(directories, 5u) << tiff;
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"letter.pdf", "letter.tif"}));
}

TEST_F(Conventions, TheUsualOptionsOfCommandLineScanning) {
    RunResult all = scan({"-A", "--model", "KD-5220", "--type", "grey16"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(has(all.out, "Options of KD-5220")) << all.out;
    EXPECT_TRUE(has(all.out, "[grey16]")) << all.out;
    // The list ends at 400 for this model, and the shell completion in daily_use_test.cpp is held
    // to the same end.
    EXPECT_TRUE(has(all.out, "50|72|80|90|100|120|144|150|160|180|200|240|300|320|360|400")) << all.out;
    EXPECT_FALSE(has(all.out, "--sharpness")) << "the earlier generation has none";
    RunResult dry = scan({"-n", "--type", "mono", "--resolution", "300", "dry.pnm"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(has(dry.out, "Resolution (dpi)      300 x 300")) << dry.out;
    RunResult version = kdscan({"-V"});
    EXPECT_TRUE(has(version.out, "kdscan 1.0.0")) << version.out;
    EXPECT_TRUE(has(version.out, "KD-5220.DLL")) << version.out;
    // Depth counts bits: grey with 2 bits gives 4 levels and with 4 bits 16, while colour with 3,
    // 6 and 8 bits gives 8, 64 and 256 colours. Without a depth, grey means 256 levels and colour
    // means full colour. Both spellings of grey and colour are accepted.
    struct Mode {
        std::vector<std::string> args;
        const char* type;
    } modes[] = {
        {{"--mode", "lineart"}, "mono (monochrome"},
        {{"--mode", "grey", "--depth", "2"}, "grey4 (4-level grey"},
        {{"--mode", "gray", "--depth", "4"}, "grey16 (16-level grey"},
        {{"--mode", "grey"}, "grey256 (256-level grey"},
        {{"--mode", "colour", "--depth", "3"}, "8 (8 colours"},
        {{"--mode", "color", "--depth", "6"}, "64 (64 colours"},
        {{"--mode", "colour", "--depth", "8"}, "256 (256 colours"},
        {{"--mode", "colour"}, "full (full colour"},
    };
    for (const Mode& m : modes) {
        RunResult r = scan(with(with({"-n"}, m.args), {"x.pnm"}));
        EXPECT_TRUE(has(r.out, std::string("Image type            ") + m.type)) << m.type << "\n" << r.out << r.err;
    }
    // Grey at 24 bits matches no image type, so the line is refused with status 2 even though -n
    // would scan nothing.
    EXPECT_EQ(scan({"-n", "--mode", "grey", "--depth", "24", "x.pnm"}).status, 2);
    EXPECT_TRUE(dir_.names().empty()) << "-A and -n scan nothing";
}

TEST_F(Conventions, BatchNamesNumbersPromptsAndAScriptPerPage) {
    RunResult defaults = scan(with({"-d", "sim:sheets=2", "--source", "adf", "--type", "mono", "--batch"}, Small));
    EXPECT_EQ(defaults.status, 0) << defaults.err;
    // Numbers start at 9 and step by 3, giving 9, 12 and 15; %03d pads them to p009, p012 and
    // p015.
    RunResult padded = scan(with({"-d", "sim:sheets=3", "--source", "adf", "--type", "mono", "--batch=p%03d.pgm",
                                  "--batch-start", "9", "--batch-increment", "3"},
                                 Small));
    EXPECT_EQ(padded.status, 0) << padded.err;
    // Two sheets with --batch-double take numbers 1 and 3, leaving the even ones free for the
    // other sides.
    RunResult twoSided = scan(with({"-d", "sim:sheets=2", "--source", "adf", "--type", "mono", "--batch=side%d.pbm",
                                    "--batch-double", "--batch-start", "1"},
                                   Small));
    EXPECT_EQ(twoSided.status, 0) << twoSided.err;
    // One listing checks all three runs, so a wrongly numbered, missing or extra file in any of
    // them fails here.
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"out1.pnm", "out2.pnm", "p009.pgm", "p012.pgm", "p015.pgm",
                                                      "side1.pbm", "side3.pbm"}));

    // The "q" on standard input answers the prompt. Quitting there is no error: the status is 0
    // and no file appears.
    RunResult notPlaced = scan(with({"--batch-prompt", "--type", "mono"}, with(Small, {"first.pbm"})), "q\n");
    EXPECT_EQ(notPlaced.status, 0);
    EXPECT_TRUE(has(notPlaced.err, "Place page 1 on the scanner")) << notPlaced.err;
    EXPECT_FALSE(fileExists(dir_ / "first.pbm"));

    // The page's name reaches the script as one argument, however it is spelt.
    std::ofstream(dir_ / "note.sh") << "#!/bin/sh\nprintf '%s|' \"$#\" \"$1\" >> \"$(dirname \"$0\")/log\"\n";
    // Without the execute bit the script could not be started directly. It appends its argument
    // count and first argument, each followed by a bar, to a log beside itself.
    chmod((dir_ / "note.sh").c_str(), 0755);
    RunResult scripted = scan(with({"-d", "sim:sheets=2", "--source", "adf", "--type", "mono", "--script",
                                    dir_ / "note.sh", "--batch=a b;$(touch evil)%d.pbm", "-v"},
                                   Small));
    EXPECT_EQ(scripted.status, 0) << scripted.err;
    // The 1 before each name is the argument count: the space did not split the name. Had a shell
    // expanded it, the file evil would exist as well.
    EXPECT_EQ(readFile(dir_ / "log"), "1|a b;$(touch evil)1.pbm|1|a b;$(touch evil)2.pbm|");
    EXPECT_FALSE(fileExists(dir_ / "evil"));
    EXPECT_TRUE(has(scripted.out, "page 2: a b;$(touch evil)2.pbm, 64 x 48, monochrome, 393 bytes, ")) << scripted.out;
    RunResult document =
        scan(with({"-d", "sim:sheets=2", "--source", "adf", "--type", "mono", "--script", dir_ / "note.sh"},
                  with(Small, {"two.pdf"})));
    EXPECT_EQ(document.status, 0) << document.err;
    // The log still holds the entries of the scripted batch, so the leading bar closes the last of
    // those and the 1 is the whole argument count.
    EXPECT_TRUE(has(readFile(dir_ / "log"), "|1|two.pdf|")) << "a document is handed over once, when complete";
}

TEST_F(Conventions, TheSetupDialogsSettingsLastUntilDefaultsAreAskedFor) {
    // Leaves two files for later steps: mono.par is the block given to setup, and first.pbm is the
    // file that must be refused as a block at the end.
    ASSERT_EQ(scan(with({"--type", "mono", "--save-params", "mono.par"}, {"first.pbm"})).status, 0);
    RunResult setup = kdscan({"setup", "--params", "mono.par", "--ok"});
    ASSERT_EQ(setup.status, 0) << setup.err;
    EXPECT_TRUE(has(setup.out, "its settings are saved in")) << setup.out;
    // No --type is given, so a monochrome result can only come from the saved settings. The note
    // is looked for on standard error because the page itself takes standard output.
    RunResult saved = scan({"-v", "--area", "0,0,64,48"});
    EXPECT_TRUE(has(saved.err, "starting from the settings saved by kdscan setup")) << saved.err;
    EXPECT_EQ(saved.out.substr(0, 2), "P4") << "the saved monochrome";
    RunResult defaults = scan({"--defaults", "--area", "0,0,64,48"});
    EXPECT_EQ(defaults.out.substr(0, 2), "P6") << "the model's full colour";
    RunResult shown = kdscan({"params", "--saved"});
    // Still monochrome after the run with --defaults, which therefore sets the saved settings
    // aside for that run without erasing them.
    EXPECT_TRUE(has(shown.out, "Image type            mono")) << shown.out;
    RunResult file = kdscan({"params", "mono.par"});
    EXPECT_EQ(file.out, shown.out);
    RunResult notABlock = kdscan({"params", "first.pbm"});
    EXPECT_EQ(notABlock.status, 1);
    EXPECT_TRUE(has(notABlock.err, "is not a parameter block")) << notABlock.err;
}
