/*
 * The convert command.  FILECONVERT reports nothing but its progress
 * messages, so the command first checks what it can tell the user plainly (a
 * missing or unreadable source, a file that is not a scan file, the
 * destination being the source, a missing directory), then runs the module
 * into a scratch file beside the destination and puts that in place only
 * when the module reported completion and the file is whole.
 */
#include "convert_command.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "format.h"
#include "front_options.h"
#include "hdrtrim_module.h"
#include "page_placement.h"
#include "platform.h"
#include "scan_file_reader.h"

namespace host {

namespace {

constexpr int BarWidth = 40;
constexpr const char* ConvertUsage = "kdscan convert [--force] SOURCE DESTINATION";

// Returns false in every case, so a bool function can report and return in one statement; the
// command itself appends ", 1" to turn the same call into its exit status.
bool fail(FILE* err, const std::string& message) {
    std::fprintf(err, "kdscan: convert: %s\n", message.c_str());
    return false;
}

bool checkSource(const std::string& source, FILE* err) {
    struct stat info;
    if (stat(source.c_str(), &info) != 0) return fail(err, "cannot open " + source + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail(err, source + " is not a regular file");
    output::ScanFileReader reader;
    std::string why;
    if (!reader.open(source, why)) return fail(err, source + " is not a scan file: " + why);
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return lstrcmpi(a.c_str(), b.c_str()) == 0 || (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
                                                   first.st_dev == second.st_dev && first.st_ino == second.st_ino);
}

// Used after a failure to guess at its cause, by comparing the space open to ordinary users with
// the size of the source. The casts come before the multiplication so that the product is formed
// in 64 bits. If either query fails, the answer is false and no cause is named.
bool lowOnSpace(const std::string& directory, const std::string& source) {
    struct statvfs fs;
    struct stat info;
    return statvfs(directory.c_str(), &fs) == 0 && stat(source.c_str(), &info) == 0 &&
           static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < static_cast<uint64_t>(info.st_size);
}

// A destination named for another format (.png, .tif, .scan, ...) would
// hold a bitmap file under a name that promises something else.
bool namesAnotherFormat(const std::string& path, output::Format& format) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    return output::formatFromName(path.substr(dot + 1), format) && format != output::Format::Bmp;
}

void printConvertHelp(FILE* out) {
    std::fprintf(out,
                 "usage: %s\n"
                 "Turns a scan file (kdscan scan --format scan, or a driver's) into a plain bitmap file by\n"
                 "leaving out its parameter block (HDRTRIM).  DESTINATION is placed when complete; - is\n"
                 "standard output.  A name of another format's extension (.png, .tif, .scan, ...) is refused.\n"
                 "  --force   replace a write-protected DESTINATION\n",
                 ConvertUsage);
}

}   // namespace

std::string convertProgressLine(int32_t percent) {
    int32_t shown = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // Rounds down: 37 percent gives 37 * 40 / 100 = 14 marks and 26 dots, and the bar is full at
    // 100 and not before.
    int filled = static_cast<int>(shown * BarWidth / 100);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(BarWidth - filled), '.');
    char percentText[8];
    std::snprintf(percentText, sizeof percentText, "%3d%%", static_cast<int>(shown));
    return "converting [" + bar + "] " + percentText;
}

int runConvertCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    ParsedOptions parsed;
    int exitCode = 0;
    if (!readFrontOptions("convert", args, OptionTable({}, {"--force", "--help", "-h"}), printConvertHelp, out, err,
                          parsed, exitCode, true))
        return exitCode;
    const std::vector<std::string>& operands = parsed.operands;
    const bool force = parsed.has("--force");   // a write-protected DESTINATION is replaced, as for kdscan scan
    if (operands.size() != 2)
        return usageError("convert", "give a scan file and the bitmap file to make (" + std::string(ConvertUsage) + ")",
                          err);
    const std::string& source = operands[0];
    // "-" is standard output, as for kdscan scan.
    const bool toStandardOutput = operands[1] == "-";
    const std::string destination = toStandardOutput ? "standard output" : operands[1];
    output::Format named;
    if (!toStandardOutput && namesAnotherFormat(destination, named))
        return usageError("convert",
                          destination + " names a " + output::nameOf(named) +
                              " file, but convert writes a plain bitmap file: name it .bmp" +
                              (named == output::Format::Scan
                                   ? std::string()
                                   : ", or scan to " + std::string(output::nameOf(named)) + " with kdscan scan"),
                          err);
    if (!checkSource(source, err)) return ExitFailure;
    if (!toStandardOutput && sameFile(source, destination))
        return fail(err, destination + " is the source file itself"), ExitFailure;
    PrivateDirectory privateDirectory;
    Destination place;
    ScratchFile scratch;
    std::string error;
    if (!planDestination(toStandardOutput ? "" : destination, fileno(out), privateDirectory, place, error, force) ||
        !scratch.create(place.scratchDirectory, error))
        return fail(err, error), ExitFailure;
    scratch.closeDescriptor();
    // What a killed run left beside the destination or under TMPDIR goes now.
    if (place.by == Destination::By::Rename) sweepAbandonedScratch(place.scratchDirectory);
    sweepAbandonedPrivateDirectories();
    const bool drawBar = isatty(fileno(err)) != 0;
    bool lineOpen = false;
    ConvertProgress progress = [&](int32_t percent) {
        if (!drawBar) return;
        std::fprintf(err, "\r%s", convertProgressLine(percent).c_str());
        std::fflush(err);
        lineOpen = true;
    };
    const bool converted = convertWithHdrtrim(source, scratch.path(), progress, error);
    if (lineOpen) std::fputc('\n', err);
    if (!converted) {
        const std::string why =
            lowOnSpace(place.scratchDirectory, source) ? ": " + fileErrorText(ENOSPC, place.scratchDirectory) : "";
        return fail(err, "the conversion of " + source + " failed" + why + "; " + destination + " was not written"),
               ExitFailure;
    }
    struct stat info;
    const long long length = stat(scratch.path().c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    if (!scratch.reopen(error) || !placeScratch(scratch, place, nullptr, error)) return fail(err, error), ExitFailure;
    std::fprintf(toStandardOutput ? err : out, "%s: %lld bytes\n", destination.c_str(), length);
    return 0;
}

}   // namespace host
