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
 * says why; a parameter file is taken exactly when it is 64 bytes long, and
 * as it is; a built block is 64 bytes, survives --save-params and
 * --params unchanged, and the host's explanation of a block agrees with
 * the driver: SETSCANNERPARMS accepts it exactly when kdscan finds no
 * field to complain about.
 */
#include <stdio.h>

#include <algorithm>
#include <exception>

#include "driver_host.h"
#include "front_options.h"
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

// Where kdscan's readers say which model they chose; not for the person here.
FILE* quiet() {
    static FILE* sink = fopen("/dev/null", "w");
    return sink;
}

// The steps of kdscan scan up to the block it installs, as it takes them.
void checkLine(const std::vector<std::string>& args, const std::string& paramsPath,
               const std::vector<uint8_t>& paramsFile) {
    using namespace fuzz;
    const host::ParsedOptions options = host::parseOptions(args, host::scanOptionTable());
    trace("options: " + (options.error.empty() ? std::string("understood") : options.error));
    if (!options.error.empty()) return;

    host::ScanRequest request;
    std::string error;
    request.model = host::chosenModel(options.value("--model", options.value("-m")), quiet());
    if (request.model.empty()) return;
    FUZZ_CHECK(std::find(modelNames().begin(), modelNames().end(), request.model) != modelNames().end(),
               "the request names one of the models, not '" + request.model + "'");
    if (!host::readScanRequest(options, request, error)) {
        trace("request refused: " + error);
        FUZZ_CHECK(!error.empty(), "a refused scan request says why");
        return;
    }
    const DriverExports& driver = driverFor(request.model);
    host::Bytes start = blockBytes(driver.getScannerParms(0), 64);
    const bool startIsBlock = !request.paramsFile.empty();
    if (startIsBlock) {
        const bool read = host::readParamsFile(request.paramsFile, start, error);
        const bool ours = request.paramsFile == paramsPath;
        trace(std::string("parameter file ") + (read ? "taken" : "refused: " + error));
        if (ours)
            FUZZ_CHECK(read == (paramsFile.size() == 64), "a parameter file of " + std::to_string(paramsFile.size()) +
                                                              (read ? " bytes was taken" : " bytes was refused"));
        if (!read) {
            FUZZ_CHECK(!error.empty(), "a refused parameter file says why");
            return;
        }
        if (ours) FUZZ_CHECK(start == paramsFile, "the parameter file is taken as it is");
    }
    if (!host::decidePageCount(request, error)) {
        FUZZ_CHECK(!error.empty(), "a refused page count says why");
        return;
    }
    const host::Bytes info = blockBytes(driver.getScannerInfo(), 256);
    if (request.help) return;
    if (!host::checkModelHasOptions(options, request, info, error)) {
        FUZZ_CHECK(!error.empty(), "an option the model lacks is named");
        return;
    }
    host::Bytes params;
    std::string notes;
    if (!host::buildScanParams(options, request, start, startIsBlock, info, params, notes, error)) {
        trace("block refused: " + error);
        FUZZ_CHECK(!error.empty(), "a refused block says why");
        return;
    }
    FUZZ_CHECK(params.size() == 64, "the block is 64 bytes");

    const std::string saved = scratchDirectory() + "/saved.params";
    host::Bytes reread;
    FUZZ_CHECK(
        host::writeParamsFile(saved, params, error) && host::readParamsFile(saved, reread, error) && reread == params,
        "the block survives --save-params and --params");

    const std::vector<std::string> rejected = host::findRejectedFields(params, info);
    const WORD result = installParams(driver, params);
    std::string fields;
    for (const std::string& f : rejected) fields += "; " + f;
    trace("block for " + request.model + ": driver " + std::to_string(result) + ", host finds " +
          std::to_string(rejected.size()) + fields);
    FUZZ_CHECK((result == 0) == rejected.empty(), "SETSCANNERPARMS on " + request.model + " gave " +
                                                      std::to_string(result) + " but kdscan finds " +
                                                      std::to_string(rejected.size()) + " fields" + fields);
}

}   // namespace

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
