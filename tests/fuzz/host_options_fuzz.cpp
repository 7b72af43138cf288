/*
 * Fuzz target: kdscan's reading of a scan command line and of a parameter
 * file (--params), up to the parameter block it builds, and that block
 * against the driver of the chosen model.
 *
 * Input: the length of a parameter file (0: none; otherwise that many of
 * the following bytes are the file, given as --params FILE), then the
 * arguments separated by zero bytes.
 *
 * Oracle: nothing escapes the readers (no exception, no abort); a refusal
 * says why; an accepted parameter file is exactly 64 bytes and becomes the
 * block's start; a built block is 64 bytes, survives --save-params and
 * --params unchanged, and the host's explanation of a block agrees with
 * the driver: SETSCANNERPARMS accepts it exactly when kdscan finds no
 * field to complain about.
 */
#include <stdio.h>

#include <algorithm>
#include <exception>

#include "driver_host.h"
#include "driver_session.h"
#include "fuzz_oracle.h"
#include "param_check.h"
#include "param_file.h"
#include "scan_options.h"

namespace {

// The arguments, split at zero bytes.
std::vector<std::string> splitArguments(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> args;
    std::string current;
    for (uint8_t b : bytes) {
        if (b == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(b);
        }
    }
    if (!current.empty()) args.push_back(current);
    return args;
}

void checkLine(const std::vector<std::string>& args, const std::string& paramsPath, const std::vector<uint8_t>& paramsFile) {
    using namespace fuzz;
    const host::ParsedOptions options = host::parseOptions(args, host::scanOptionTable());
    trace("options: " + (options.error.empty() ? std::string("understood") : options.error));
    if (!options.error.empty()) return;

    host::ScanRequest request;
    std::string error;
    // The model is chosen first, as kdscan scan chooses it; an unknown one is a usage error.
    request.model = host::canonicalModel(options.value("--model", options.value("-m")).empty()
                                             ? host::defaultModel()
                                             : options.value("--model", options.value("-m")));
    if (request.model.empty()) return;
    if (!host::readScanRequest(options, request, error)) {
        trace("request refused: " + error);
        FUZZ_CHECK(!error.empty(), "a refused scan request says why");
        return;
    }
    if (request.help) return;
    FUZZ_CHECK(std::find(modelNames().begin(), modelNames().end(), request.model) != modelNames().end(),
               "the request names one of the models, not '" + request.model + "'");
    const DriverExports& driver = driverFor(request.model);
    const host::Bytes defaults = blockBytes(driver.getScannerParms(0), 64);
    const host::Bytes info = blockBytes(driver.getScannerInfo(), 256);

    // A parameter file is the block the options start from, as kdscan scan takes it.
    host::Bytes start = defaults, params;
    std::string notes;
    const bool startIsBlock = !request.paramsFile.empty();
    if (startIsBlock && !host::readParamsFile(request.paramsFile, start, error)) {
        trace("parameter file refused: " + error);
        FUZZ_CHECK(!error.empty(), "a refused parameter file says why");
        if (request.paramsFile == paramsPath && paramsFile.size() == 64) fail(__FILE__, __LINE__, "a 64-byte parameter file was refused: " + error);
        return;
    }
    if (!host::buildScanParams(options, request, start, startIsBlock, info, params, notes, error)) {
        trace("block refused: " + error);
        FUZZ_CHECK(!error.empty(), "a refused block says why");
        if (request.paramsFile == paramsPath && paramsFile.size() == 64 && args.size() == 2)
            fail(__FILE__, __LINE__, "a 64-byte parameter file alone was refused: " + error);
        return;
    }
    FUZZ_CHECK(params.size() == 64, "the block is 64 bytes");
    if (request.paramsFile == paramsPath) FUZZ_CHECK(paramsFile.size() == 64, "a parameter file of " + std::to_string(paramsFile.size()) + " bytes was taken");

    const std::string saved = scratchDirectory() + "/saved.params";
    host::Bytes reread;
    FUZZ_CHECK(host::writeParamsFile(saved, params, error) && host::readParamsFile(saved, reread, error) && reread == params,
               "the block survives --save-params and --params");

    const std::vector<std::string> rejected = host::findRejectedFields(params, info);
    const WORD result = installParams(driver, params);
    std::string fields;
    for (const std::string& f : rejected) fields += "; " + f;
    trace("block for " + request.model + ": driver " + std::to_string(result) + ", host finds " + std::to_string(rejected.size()) + fields);
    FUZZ_CHECK((result == 0) == rejected.empty(), "SETSCANNERPARMS on " + request.model + " gave " + std::to_string(result) +
                                                      " but kdscan finds " + std::to_string(rejected.size()) + " fields" + fields);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startDriverHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    InputReader input(data, size);
    const size_t fileBytes = input.byte();
    const std::vector<uint8_t> paramsFile = input.bytes(fileBytes);
    std::vector<std::string> args = splitArguments(input.rest());
    const std::string paramsPath = scratchDirectory() + "/given.params";
    if (fileBytes != 0) {
        writeWholeFile(paramsPath, paramsFile);
        args.insert(args.begin(), {"--params", paramsPath});
    }
    // The line names a file unless it gives a batch pattern, as kdscan scan requires.
    if (std::none_of(args.begin(), args.end(), [](const std::string& a) { return a.compare(0, 7, "--batch") == 0; }))
        args.push_back(scratchDirectory() + "/page.dib");
    try {
        checkLine(args, paramsPath, paramsFile);
    } catch (const std::exception& e) {
        fail(__FILE__, __LINE__, std::string("the option readers let out ") + typeid(e).name() + ": " + e.what());
    }
    return 0;
}
