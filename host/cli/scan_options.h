/*
 * The scan command's line: where the pages go and in which format, how
 * many, and the scan options, turned into a ScanParams block for the chosen
 * model.
 */
#ifndef HOST_CLI_SCAN_OPTIONS_H
#define HOST_CLI_SCAN_OPTIONS_H

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "document_writer.h"
#include "format.h"
#include "host_blocks.h"

namespace host {

struct ScanRequest {
    std::string model;
    std::string deviceOption;   // -d / --device-name, "" when not given
    std::string file;           // the destination; "" = standard output
    std::string batchPattern;   // one file per page when not ""
    long batchStart = 1;
    long batchIncrement = 1;
    long pageLimit = 1;        // 0: until the feeder is empty or the person stops
    bool countGiven = false;   // --batch-count
    output::Format format = output::Format::Pnm;
    bool forceProgress = false;   // -p
    bool verbose = false;         // -v
    bool help = false;
    bool allOptions = false;    // -A
    bool dontScan = false;      // -n
    bool batchPrompt = false;   // ask before the first page too
    bool useDefaults = false;   // --defaults: not the saved settings
    bool force = false;         // --force: replace a write-protected FILE
    std::string saveParams;
    std::string paramsFile;
    std::string script;         // --script: run on each finished page
    std::string typeName;       // --type, or what --mode/--depth map onto; "" when neither
    int source = SourceTable;   // a ScanSource
    bool sourceGiven = false;   // --source; else the starting block's
    output::WriteOptions writeOptions;
};

const OptionTable& scanOptionTable();

// Reads what does not need the driver; false with a usage error.
bool readScanRequest(const ParsedOptions& options, ScanRequest& request, std::string& error);

// How many pages, once the source is known: a count given, else a run until
// the feeder is empty or the person stops, when the pages have somewhere to
// go; false with a usage error.
bool decidePageCount(ScanRequest& request, std::string& error);

// What the model offers that the line asks for; false with the refusal.
bool checkModelHasOptions(const ParsedOptions& options, const ScanRequest& request, const Bytes& info,
                          std::string& error);

// Builds the block from `start` (the defaults, the saved settings or
// --params) and the options.  A block of its own (startIsBlock) keeps its
// area as the same place on the glass when the resolution or zoom changes;
// `notes` says when it was rescaled.  False with a usage error.
bool buildScanParams(const ParsedOptions& options, const ScanRequest& request, const Bytes& start, bool startIsBlock,
                     const Bytes& info, Bytes& params, std::string& notes, std::string& error);

// Millimetres to output pixels at a resolution and zoom, rounded to nearest.
unsigned millimetresToPixels(double mm, unsigned resolution, unsigned zoom);

// kdscan scan --help for the model whose information block is given.
void printScanHelp(FILE* out, const Bytes& info);
// kdscan scan -A: every option of the model with its values and the value in force.
void printAllOptions(FILE* out, const Bytes& info, const Bytes& params, const std::string& startedFrom);

}   // namespace host

#endif
