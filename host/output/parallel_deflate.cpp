/* A zlib stream deflated block by block on worker threads. */
#include "parallel_deflate.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "failure.h"
#include "signal_free_thread.h"

namespace host::output {

namespace {

// Deflate's window: what a block's matches may reach back into.
constexpr size_t WindowBytes = 32 * 1024;
// A block's output starts in this much room and grows as it needs.
constexpr size_t FirstOutputBytes = 16 * 1024;

// The two bytes before the deflate data, as zlib writes them for the level
// and strategy (a 32 KB window, no preset dictionary).
void zlibHeader(int level, int strategy, uint8_t header[2]) {
    const unsigned levelFlags = strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned word = ((Z_DEFLATED + ((15 - 8) << 4)) << 8) | (levelFlags << 6);
    word += 31 - word % 31;
    header[0] = static_cast<uint8_t>(word >> 8);
    header[1] = static_cast<uint8_t>(word);
}

// The cores this process may run on (taskset and cpusets narrow them).
unsigned machineWorkers() {
    cpu_set_t allowed;
    unsigned cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    if (cores == 0) cores = std::thread::hardware_concurrency();
    return std::min(cores, ParallelDeflate::MaxWorkers);
}

}   // namespace

struct ParallelDeflate::Block {
    enum class State { Queued, Working, Done };

    std::vector<uint8_t> data;   // the dictionary, then the block's own bytes
    size_t dictBytes = 0;
    bool last = false;
    State state = State::Queued;
    // The worker's results, read once the block is Done.
    std::vector<uint8_t> out;
    size_t outBytes = 0;
    unsigned long adler = 1;       // of the block's own bytes
    const char* error = nullptr;   // why the block failed; no allocation where memory ran out

    size_t ownBytes() const { return data.size() - dictBytes; }
};

// One raw deflate stream, reset for every block it deflates.
struct ParallelDeflate::Compressor {
    z_stream stream{};
    bool ready = false;

    ~Compressor() {
        if (ready) deflateEnd(&stream);
    }

    // Never throws: it runs on the workers, where an exception would end
    // the program.
    void deflateBlock(const Settings& settings, Block& block) noexcept {
        block.outBytes = 0;
        block.error = nullptr;
        try {
            if (start(settings, block)) deflateStarted(block);
        } catch (const std::bad_alloc&) {
            block.error = "no memory for the compressor";
        }
    }

private:
    void deflateStarted(Block& block) {
        stream.next_in = block.data.data() + block.dictBytes;
        stream.avail_in = static_cast<uInt>(block.ownBytes());
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        if (block.out.size() < FirstOutputBytes) block.out.resize(FirstOutputBytes);
        for (;;) {
            if (block.outBytes == block.out.size()) block.out.resize(block.out.size() * 2);
            stream.next_out = block.out.data() + block.outBytes;
            stream.avail_out = static_cast<uInt>(block.out.size() - block.outBytes);
            const int result = deflate(&stream, flush);
            block.outBytes = block.out.size() - stream.avail_out;
            if (result == Z_STREAM_ERROR) {
                block.error = "the compressor failed";
                return;
            }
            // A sync flush is complete when deflate left room unused; a
            // finish when it says the stream ended.
            if (block.last ? result == Z_STREAM_END : stream.avail_out != 0) break;
        }
        block.adler =
            adler32(adler32(0, nullptr, 0), block.data.data() + block.dictBytes, static_cast<uInt>(block.ownBytes()));
    }

    bool start(const Settings& settings, Block& block) {
        int result = Z_OK;
        if (!ready) {
            result = deflateInit2(&stream, settings.level, Z_DEFLATED, -15, settings.memLevel, settings.strategy);
            ready = result == Z_OK;
        } else {
            result = deflateReset(&stream);
        }
        if (result == Z_OK && block.dictBytes)
            result = deflateSetDictionary(&stream, block.data.data(), static_cast<uInt>(block.dictBytes));
        if (result == Z_OK) return true;
        block.error = result == Z_MEM_ERROR ? "no memory for the compressor" : "the compressor cannot start";
        return false;
    }
};

ParallelDeflate::ParallelDeflate(const Settings& settings, Sink sink) : settings_(settings), sink_(std::move(sink)) {
    settings_.blockBytes = std::max(settings_.blockBytes, WindowBytes);
    const unsigned asked = settings_.workers ? settings_.workers : machineWorkers();
    workerLimit_ = asked <= 1 ? 0 : asked;   // one thread is the caller's own: no workers
    workers_.reserve(workerLimit_);          // a worker started is never lost to a failed growth
    // Enough blocks that the workers stay busy while the oldest is handed on.
    inFlightLimit_ = workerLimit_ + 2;
}

ParallelDeflate::~ParallelDeflate() { stopWorkers(); }

void ParallelDeflate::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

bool ParallelDeflate::failWith(const std::string& cause, std::string& why) {
    if (failure_.empty()) failure_ = cause;
    stopWorkers();
    return host::fail(why, failure_);
}

std::unique_ptr<ParallelDeflate::Block> ParallelDeflate::freshBlock() {
    std::unique_ptr<Block> block;
    if (spare_.empty()) {
        block = std::make_unique<Block>();
        block->data.reserve(WindowBytes + settings_.blockBytes);
    } else {
        block = std::move(spare_.back());
        spare_.pop_back();
    }
    block->data.clear();
    block->dictBytes = 0;
    block->last = false;
    block->state = Block::State::Queued;
    return block;
}

bool ParallelDeflate::write(const uint8_t* data, size_t count, std::string& why) {
    if (!failure_.empty()) return host::fail(why, failure_);
    if (finished_) return failWith("the stream is already finished", why);
    while (count > 0) {
        if (!filling_) filling_ = freshBlock();
        const size_t room = filling_->dictBytes + settings_.blockBytes - filling_->data.size();
        const size_t take = std::min(room, count);
        filling_->data.insert(filling_->data.end(), data, data + take);
        data += take;
        count -= take;
        if (take == room && !submit(false, why)) return false;
    }
    return true;
}

bool ParallelDeflate::finish(std::string& why) {
    if (!failure_.empty()) return host::fail(why, failure_);
    if (finished_) return true;
    if (!filling_) filling_ = freshBlock();
    if (!submit(true, why)) return false;
    finished_ = true;
    stopWorkers();
    return true;
}

bool ParallelDeflate::submit(bool last, std::string& why) {
    std::unique_ptr<Block> block = std::move(filling_);
    block->last = last;
    if (!last) {
        // The next block's dictionary: the stream's last 32 KB so far.
        filling_ = freshBlock();
        const size_t keep = std::min(WindowBytes, block->data.size());
        filling_->data.assign(block->data.end() - static_cast<std::ptrdiff_t>(keep), block->data.end());
        filling_->dictBytes = keep;
    }
    bool nothingInFlight;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nothingInFlight = inFlight_.empty();
    }
    // A stream of one block, or a machine without workers: no thread is
    // worth starting.  (Blocks queued before threads ran out go first.)
    if ((workerLimit_ == 0 || last) && nothingInFlight) {
        if (!inlineCompressor_) inlineCompressor_ = std::make_unique<Compressor>();
        inlineCompressor_->deflateBlock(settings_, *block);
        return handOn(std::move(block), why);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inFlight_.push_back(std::move(block));
        startWorkerIfNeeded();
    }
    queued_.notify_one();
    return handOnDone(last, why);
}

// Called with mutex_ held, a block just queued.
void ParallelDeflate::startWorkerIfNeeded() {
    if (workers_.size() >= workerLimit_) return;
    size_t queued = 0;
    for (const auto& block : inFlight_) queued += block->state == Block::State::Queued;
    if (queued <= idleWorkers_) return;
    try {
        workers_.push_back(signalFreeThread([this] { work(); }));
        ++workersStarted_;
    } catch (const std::system_error&) {
        // No more threads to be had: those there are do the work, or,
        // with none, the caller does it while it waits.
        workerLimit_ = static_cast<unsigned>(workers_.size());
    }
}

void ParallelDeflate::work() {
    Compressor compressor;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopping_) return;
        Block* next = nullptr;
        for (const auto& block : inFlight_) {
            if (block->state == Block::State::Queued) {
                next = block.get();
                break;
            }
        }
        if (!next) {
            ++idleWorkers_;
            queued_.wait(lock);
            --idleWorkers_;
            continue;
        }
        next->state = Block::State::Working;
        lock.unlock();
        compressor.deflateBlock(settings_, *next);
        lock.lock();
        next->state = Block::State::Done;
        done_.notify_one();
    }
}

// Hands on the blocks done at the head of the stream; waits for the head
// while all (or too many) blocks are in flight.
bool ParallelDeflate::handOnDone(bool all, std::string& why) {
    for (;;) {
        std::unique_ptr<Block> head;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (inFlight_.empty()) return true;
            Block& front = *inFlight_.front();
            if (front.state != Block::State::Done) {
                if (!all && inFlight_.size() < inFlightLimit_) return true;
                if (workers_.empty() && front.state == Block::State::Queued) {
                    front.state = Block::State::Working;
                    lock.unlock();
                    if (!inlineCompressor_) inlineCompressor_ = std::make_unique<Compressor>();
                    inlineCompressor_->deflateBlock(settings_, front);
                    lock.lock();
                    front.state = Block::State::Done;
                }
                done_.wait(lock, [this] { return inFlight_.front()->state == Block::State::Done; });
            }
            head = std::move(inFlight_.front());
            inFlight_.pop_front();
        }
        if (!handOn(std::move(head), why)) return false;
    }
}

bool ParallelDeflate::handOn(std::unique_ptr<Block> block, std::string& why) {
    if (block->error) return failWith(block->error, why);
    std::string cause;
    if (!headerWritten_) {
        uint8_t header[2];
        zlibHeader(settings_.level, settings_.strategy, header);
        if (!sink_(header, sizeof header, cause)) return failWith(cause, why);
        headerWritten_ = true;
    }
    if (block->outBytes && !sink_(block->out.data(), block->outBytes, cause)) return failWith(cause, why);
    adler_ = adler32_combine(adler_, block->adler, static_cast<z_off_t>(block->ownBytes()));
    if (block->last) {
        const uint8_t trailer[4] = {static_cast<uint8_t>(adler_ >> 24), static_cast<uint8_t>(adler_ >> 16),
                                    static_cast<uint8_t>(adler_ >> 8), static_cast<uint8_t>(adler_)};
        if (!sink_(trailer, sizeof trailer, cause)) return failWith(cause, why);
    }
    if (spare_.size() < inFlightLimit_) spare_.push_back(std::move(block));
    return true;
}

}   // namespace host::output
