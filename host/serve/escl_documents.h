/*
 * The XML documents the server writes: ScannerCapabilities, ScannerStatus
 * and ScanImageInfo, in the eSCL and PWG namespaces, from the model's
 * information block and the job list.
 */
#ifndef HOST_SERVE_ESCL_DOCUMENTS_H
#define HOST_SERVE_ESCL_DOCUMENTS_H

#include <string>
#include <vector>

#include "scanner_backend.h"

namespace serve {

constexpr const char* EsclVersion = "2.63";

struct ScannerIdentity {
    std::string makeAndModel;   // "KD KD-7310"
    std::string serialNumber;
    std::string uuid;
    std::string adminUrl;   // the web page
};

struct JobSummary {
    std::string uuid;
    std::string uri;                    // "/eSCL/ScanJobs/<uuid>"
    std::string state;                  // Pending, Processing, Completed, Canceled, Aborted
    std::vector<std::string> reasons;   // JobScanning, JobCompletedSuccessfully, JobCanceledByUser, ...
    unsigned imagesCompleted = 0;
    unsigned imagesToTransfer = 0;
    unsigned ageSeconds = 0;
};

// The source extents in three-hundredths of an inch, as capabilities state them.
struct SourceSize {
    unsigned width, height;
};
SourceSize sourceSizeOf(const Bytes& info, Source source);

std::string capabilitiesDocument(const Bytes& info, const ScannerIdentity& identity, const ScannerState& state);
// fault: why the scanner stopped, "" when it has not.
std::string statusDocument(bool processing, const std::string& fault, const ScannerState& state,
                           const std::vector<JobSummary>& jobs);
std::string imageInfoDocument(const JobSummary& job, const ScannedPage& page);

}   // namespace serve

#endif
