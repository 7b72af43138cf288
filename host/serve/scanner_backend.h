/*
 * What the network server needs of a scanner: its blocks, its state, a
 * parameter block installed (and so validated by the driver), one page
 * scanned into a finished file of the chosen format, and a way to stop a
 * page in progress.  The server's handlers and job rules are written
 * against this alone; the real scanner and the tests' fake implement it.
 */
#ifndef HOST_SERVE_SCANNER_BACKEND_H
#define HOST_SERVE_SCANNER_BACKEND_H

#include <cstdint>
#include <functional>
#include <string>

#include "format.h"
#include "host_blocks.h"

namespace serve {

using host::Bytes;

enum class Source { Platen, Feeder, Transparency };
// ScanFile is the driver's own file, for pages the server keeps (not offered to eSCL clients).
enum class PageFormat { Pdf, Jpeg, Png, ScanFile };

const char* mediaTypeOf(PageFormat format);   // "application/pdf", ...
bool formatFromMediaType(const std::string& type, PageFormat& format);
host::output::Format outputFormatOf(PageFormat format);

// One job's settings, as installed in the driver.
struct JobSettings {
    Bytes params;   // the 64-byte block
    PageFormat format = PageFormat::Png;
    Source source = Source::Platen;
};

// A finished page: an open file that is no longer linked anywhere, so that
// nothing remains on disk whatever happens to the transfer.
struct ScannedPage {
    int fd = -1;
    uint64_t size = 0;
    unsigned width = 0, height = 0, bytesPerLine = 0;
};

enum class PageOutcome { Scanned, NoMorePages, Cancelled, Failed };

struct PageResult {
    PageOutcome outcome = PageOutcome::Failed;
    ScannedPage page;
    unsigned resultCode = 0;   // the driver's code when it failed
    std::string error;         // in words, when it failed
};

struct ScannerState {
    bool feederInstalled = false;
    bool transparencyInstalled = false;
    bool feederEmpty = false;    // no sheet in the feeder
    bool feederJammed = false;   // the feeder reports an error
};

class ScannerBackend {
public:
    virtual ~ScannerBackend() = default;
    virtual Bytes info() const = 0;       // ScannerInfo as the driver gives it
    virtual Bytes defaults() const = 0;   // the default ScanParams block
    virtual std::string description() const = 0;
    virtual ScannerState state() = 0;
    // SETSCANNERPARMS; "" when the driver accepts the block, else why not.
    virtual std::string install(const Bytes& params) = 0;
    // Scans page `index` (0 = first of the job) with the installed block;
    // `stop` is asked while the page runs and true cancels it through the
    // driver's Cancel.  Blocks until the page is done.
    virtual PageResult scanPage(const JobSettings& job, unsigned index, const std::function<bool()>& stop) = 0;
    // Percent of the page in progress, 0 when none.
    virtual unsigned pagePercent() const = 0;
    // The job is over (its pages done, deleted, abandoned); whatever the
    // scanner keeps for it may go.  Does not wait.
    virtual void endJob() {}
};

}   // namespace serve

#endif
