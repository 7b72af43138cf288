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

#include "front_options.h"
#include "hdrtrim_module.h"
#include "page_placement.h"
#include "platform.h"
#include "scan_file_reader.h"

namespace host {

namespace {

constexpr int BarWidth = 40;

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

bool lowOnSpace(const std::string& directory, const std::string& source) {
    struct statvfs fs;
    struct stat info;
    return statvfs(directory.c_str(), &fs) == 0 && stat(source.c_str(), &info) == 0 &&
           static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < static_cast<uint64_t>(info.st_size);
}

}   // namespace

std::string convertProgressLine(int32_t percent) {
    int32_t shown = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    int filled = static_cast<int>(shown * BarWidth / 100);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(BarWidth - filled), '.');
    char percentText[8];
    std::snprintf(percentText, sizeof percentText, "%3d%%", static_cast<int>(shown));
    return "converting [" + bar + "] " + percentText;
}

int runConvertCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    std::vector<std::string> operands;
    bool force = false;   // --force: a write-protected DESTINATION is replaced, as for kdscan scan
    for (const std::string& arg : args) {
        if (arg == "--force")
            force = true;
        else
            operands.push_back(arg);
    }
    if (operands.size() != 2) {
        std::fprintf(err, "usage: kdscan convert [--force] SOURCE DESTINATION\n");
        return ExitUsage;
    }
    const std::string& source = operands[0];
    // "-" is standard output, as for kdscan scan.
    const bool toStandardOutput = operands[1] == "-";
    const std::string destination = toStandardOutput ? "standard output" : operands[1];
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
