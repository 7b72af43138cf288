/*
 * The limits of kdscan serve in one place: what a request may be, how long
 * the server waits, how long a job may lie idle.  Everything a client sends
 * is bounded by one of these before the server acts on it.
 */
#ifndef HOST_SERVE_SERVE_LIMITS_H
#define HOST_SERVE_SERVE_LIMITS_H

#include <cstddef>

namespace serve {

constexpr size_t MaxBodyBytes = 64 * 1024;   // a ScanSettings document is a few hundred bytes
constexpr size_t MaxHeaderCount = 48;        // request header fields
// Request line, headers and the line of a chunk, each held whole by the HTTP
// library: room enough that an over-long one is refused as malformed (4xx)
// rather than running the library out of buffer (its own 500).
constexpr size_t ConnectionMemoryBytes = 96 * 1024;
// A thread each: room for many slow clients while others are still answered,
// and one address can hold only a small share of it.
constexpr unsigned MaxConnections = 128;
constexpr unsigned MaxConnectionsPerAddress = 16;
constexpr unsigned IdleConnectionSeconds = 30;    // a silent connection is closed
constexpr unsigned RequestDeadlineSeconds = 10;   // a request's line, headers and body arrive within this, however sent
constexpr size_t MaxXmlDepth = 16;                // element nesting in a client's document
constexpr size_t MaxXmlElements = 256;
constexpr unsigned DefaultJobTimeoutSeconds = 120;   // an untouched job is ended after this
constexpr unsigned CancelWaitSeconds = 30;           // DELETE waits this long for a page to stop
constexpr unsigned SendSettleSeconds = 10;           // NextDocument waits this long for the last transfer's end
constexpr unsigned FaultShownSeconds = 300;          // a scanner fault stays in the status this long
constexpr unsigned RetryAfterSeconds = 2;            // a busy answer's Retry-After
constexpr size_t MaxLoggedPathChars = 160;
constexpr unsigned RememberedJobs = 8;   // ended jobs still listed in the status

}   // namespace serve

#endif
