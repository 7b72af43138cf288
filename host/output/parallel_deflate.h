/*
 * A zlib stream made on several threads, as pigz makes one: the bytes fed
 * in are cut into blocks of a fixed size, each block is deflated on a
 * worker with the 32 KB before it as its dictionary and ends on a byte
 * boundary (a sync flush, the last block a finish), and the blocks' output
 * is handed on in order between the zlib header and the Adler-32 of the
 * whole.  The block size, not the number of workers, decides the bytes, so
 * every machine writes the same stream; a block's matches reach back into
 * the block before it, so the stream is hardly larger than one deflate's.
 *
 * Memory stays bounded: a fixed number of blocks is in flight, and feeding
 * waits for the oldest to be handed on.  Workers are started as blocks
 * queue up, as many as the machine has cores and at most MaxWorkers; with
 * none (one core, or no thread to be had) the blocks are deflated inline.
 *
 * The first failure, of the zlib calls or of the sink, is kept: every
 * later call returns false with it.  The destructor stops the workers and
 * joins them on every path.
 */
#ifndef HOST_OUTPUT_PARALLEL_DEFLATE_H
#define HOST_OUTPUT_PARALLEL_DEFLATE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host::output {

class ParallelDeflate {
public:
    // Takes the stream's bytes in order; false with why stops the stream.
    using Sink = std::function<bool(const uint8_t* data, size_t count, std::string& why)>;

    static constexpr size_t DefaultBlockBytes = 128 * 1024;
    static constexpr unsigned MaxWorkers = 8;

    struct Settings {
        int level = 9;
        int strategy = 0;   // Z_DEFAULT_STRATEGY
        int memLevel = 8;
        size_t blockBytes = DefaultBlockBytes;   // at least the 32 KB window
        unsigned workers = 0;                    // 0: the machine's cores, at most MaxWorkers; 1: inline
    };

    ParallelDeflate(const Settings& settings, Sink sink);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    bool write(const uint8_t* data, size_t count, std::string& why);
    // The last block, then the Adler-32; the stream is complete once this
    // returns true.
    bool finish(std::string& why);

    // The workers started so far (for the tests).
    unsigned workersStarted() const { return workersStarted_; }

private:
    struct Block;
    struct Compressor;

    bool submit(bool last, std::string& why);
    bool handOnDone(bool wait, std::string& why);
    bool handOn(std::unique_ptr<Block> block, std::string& why);
    void startWorkerIfNeeded();
    void work();
    void stopWorkers();
    bool failWith(const std::string& cause, std::string& why);
    std::unique_ptr<Block> freshBlock();

    Settings settings_;
    Sink sink_;
    size_t inFlightLimit_;
    unsigned workerLimit_;
    std::unique_ptr<Block> filling_;                 // the block being fed; the caller's thread's alone
    std::unique_ptr<Compressor> inlineCompressor_;   // when there are no workers
    std::vector<std::unique_ptr<Block>> spare_;      // handed-on blocks kept for their buffers
    bool headerWritten_ = false;
    bool finished_ = false;
    unsigned workersStarted_ = 0;
    std::string failure_;
    unsigned long adler_ = 1;   // of the bytes handed on so far

    // Shared with the workers, under mutex_.
    std::mutex mutex_;
    std::condition_variable queued_;                // a block to deflate, or stopping
    std::condition_variable done_;                  // a block deflated
    std::deque<std::unique_ptr<Block>> inFlight_;   // in stream order
    size_t idleWorkers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}   // namespace host::output

#endif
