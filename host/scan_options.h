/*
 * The scan command's line: which file or batch, which format, and the scan
 * options, turned into a ScanParams block for the chosen model.
 */
#ifndef HOST_SCAN_OPTIONS_H
#define HOST_SCAN_OPTIONS_H

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "host_blocks.h"

namespace host {

enum class OutputFormat { Scan, Bmp, Png };

struct ScanRequest {
    std::string model;
    std::string deviceOption;      // -d, "" when not given
    std::string file;              // a single page's destination
    std::string batchPattern;      // "" for a single page
    long batchStart = 1;
    int pageCount = 1;             // pages the run may take (the block's pageCount)
    bool countGiven = false;       // --batch-count was given
    OutputFormat format = OutputFormat::Scan;
    bool forceProgress = false;    // -p
    bool help = false;
    std::string saveParams;
    std::string paramsFile;
    int source = 0;                // 0 document table, 1 feeder, 2 transparency unit
};

const OptionTable& scanOptionTable();

// Reads what does not need the driver; false with a usage error.
bool readScanRequest(const ParsedOptions& options, ScanRequest& request, std::string& error);

// Builds the block from the defaults (or --params) and the options, with the
// area defaulting to the whole source; false with a usage error.
bool buildScanParams(const ParsedOptions& options, const ScanRequest& request, const Bytes& defaults,
                     const Bytes& info, Bytes& params, std::string& error);

// Millimetres to output pixels at a resolution and zoom, rounded to nearest.
unsigned millimetresToPixels(double mm, unsigned resolution, unsigned zoom);

// kdscan scan --help for the model whose information block is given.
void printScanHelp(FILE* out, const Bytes& info);

}  // namespace host

#endif
