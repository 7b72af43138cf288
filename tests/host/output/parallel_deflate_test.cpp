/*
 * The parallel deflater against zlib's own inflate: every length around the
 * block size, fed in pieces that cut blocks anywhere, comes back whole with
 * its Adler-32; the bytes do not depend on the number of workers; matches
 * reach across blocks; without threads the caller does the work; and a
 * failing sink stops the stream with its cause, the workers gone.
 */
#include "parallel_deflate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "host/output/output_fixture.h"

namespace outputtest {
namespace {

using host::output::ParallelDeflate;
using Bytes = std::vector<uint8_t>;

constexpr size_t SmallBlock = 32 * 1024;   // the least block: tests cross many

// Text-like bytes: runs of a few words, with noise, so that deflate finds
// matches near and far.
Bytes sample(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    static const char* const words[] = {"scan ", "page ", "colour ", "grey ", "row ", "\x01\x02\x03", "\xff\xfe"};
    Bytes bytes;
    while (bytes.size() < count) {
        if (random() % 8 == 0) {
            bytes.push_back(static_cast<uint8_t>(random()));
            continue;
        }
        for (const char* c = words[random() % 7]; *c && bytes.size() < count; ++c) bytes.push_back(uint8_t(*c));
    }
    return bytes;
}

struct Stream {
    Bytes bytes;
    bool ok = false;
    std::string why;
    unsigned workers = 0;
};

// The input deflated, fed in pieces of `piece` bytes.
Stream deflateAll(const Bytes& input, unsigned workers, size_t piece, size_t blockBytes = SmallBlock) {
    Stream stream;
    ParallelDeflate::Settings settings;
    settings.blockBytes = blockBytes;
    settings.workers = workers;
    ParallelDeflate deflater(settings, [&stream](const uint8_t* data, size_t count, std::string&) {
        stream.bytes.insert(stream.bytes.end(), data, data + count);
        return true;
    });
    stream.ok = true;
    for (size_t at = 0; stream.ok && at < input.size(); at += piece)
        stream.ok = deflater.write(input.data() + at, std::min(piece, input.size() - at), stream.why);
    stream.ok = stream.ok && deflater.finish(stream.why);
    stream.workers = deflater.workersStarted();
    return stream;
}

// zlib's inflate of a whole zlib stream, which checks header and Adler-32.
bool inflateAll(const Bytes& stream, size_t expected, Bytes& out) {
    out.assign(expected + 1, 0);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) return false;
    out.resize(length);
    return true;
}

uint32_t trailer(const Bytes& stream) {
    const size_t n = stream.size();
    return uint32_t(stream[n - 4]) << 24 | uint32_t(stream[n - 3]) << 16 | uint32_t(stream[n - 2]) << 8 | stream[n - 1];
}

TEST(ParallelDeflate, EveryLengthInflatesBackWithItsAdler32) {
    const size_t lengths[] = {0, 1, SmallBlock - 1, SmallBlock, SmallBlock + 1, 3 * SmallBlock, 20 * SmallBlock + 777};
    for (size_t length : lengths) {
        const Bytes input = sample(length, static_cast<unsigned>(length));
        for (size_t piece : {size_t(1), size_t(5003), size_t(1) << 20}) {
            if (piece == 1 && length > 4 * SmallBlock) continue;   // byte by byte only where it is quick
            SCOPED_TRACE("length " + std::to_string(length) + " in pieces of " + std::to_string(piece));
            const Stream stream = deflateAll(input, 4, piece);
            ASSERT_TRUE(stream.ok) << stream.why;
            Bytes back;
            ASSERT_TRUE(inflateAll(stream.bytes, input.size(), back));
            EXPECT_EQ(back, input);
            EXPECT_EQ(stream.bytes[0], 0x78);
            EXPECT_EQ(stream.bytes[1], 0xDA) << "the header of zlib's best level";
            EXPECT_EQ(trailer(stream.bytes), adler32(adler32(0, nullptr, 0), input.data(), uInt(input.size())));
        }
    }
}

// The block size alone decides the bytes; a stream of one block is made
// without starting a thread, a longer one on the workers asked for.
TEST(ParallelDeflate, TheBytesAreTheSameWithAnyNumberOfWorkers) {
    const Bytes input = sample(40 * SmallBlock + 123, 7);
    const Stream inlineOnly = deflateAll(input, 1, 70001);
    ASSERT_TRUE(inlineOnly.ok) << inlineOnly.why;
    EXPECT_EQ(inlineOnly.workers, 0u);
    for (unsigned workers : {2u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const Stream stream = deflateAll(input, workers, 4099);
        ASSERT_TRUE(stream.ok) << stream.why;
        EXPECT_GE(stream.workers, 1u);
        EXPECT_LE(stream.workers, workers);
        EXPECT_EQ(stream.bytes, inlineOnly.bytes);
    }
    EXPECT_EQ(deflateAll(sample(SmallBlock / 2, 3), 8, 1000).workers, 0u);
}

// A stretch of noise repeated: each block's copy of it is a match into the
// block before, so the stream is hardly larger than one deflate of it all.
TEST(ParallelDeflate, MatchesReachIntoTheBlockBefore) {
    Bytes noise(20000);
    std::mt19937 random(11);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    Bytes input;
    for (int i = 0; i < 40; ++i) input.insert(input.end(), noise.begin(), noise.end());
    const Stream stream = deflateAll(input, 4, 65536);
    ASSERT_TRUE(stream.ok) << stream.why;
    uLongf single = compressBound(static_cast<uLong>(input.size()));
    Bytes one(single);
    ASSERT_EQ(compress2(one.data(), &single, input.data(), static_cast<uLong>(input.size()), 9), Z_OK);
    const size_t blocks = input.size() / SmallBlock + 1;
    EXPECT_LT(stream.bytes.size(), single + 64 * blocks) << "one deflate: " << single << " bytes";
}

// In a child process allowed no new threads (RLIMIT_NPROC, which binds
// every user but the superuser, so a superuser's child becomes nobody
// first): the caller deflates every block itself, in order.
TEST(ParallelDeflate, WithoutThreadsTheCallerDeflatesInOrder) {
    const Bytes input = sample(40 * SmallBlock + 5, 13);
    const Stream expected = deflateAll(input, 1, 70001);
    ASSERT_TRUE(expected.ok) << expected.why;
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
        const Stream stream = deflateAll(input, 8, 9999);
        _exit(!stream.ok ? 1 : stream.workers != 0 ? 2 : stream.bytes != expected.bytes ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "the child could not leave the superuser or take the limit";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: failed, 2: a thread was started after all, 3: other bytes";
}

// The sink refuses its third piece: that write (or a later one) fails with
// the sink's words, nothing more reaches the sink, every later call gives
// the same failure, and the workers are gone before the deflater is.
TEST(ParallelDeflate, AFailingSinkStopsTheStreamWithItsCause) {
    const Bytes input = sample(60 * SmallBlock, 5);
    const size_t threadsBefore = threadsOfThisProcess();
    int pieces = 0;
    ParallelDeflate::Settings settings;
    settings.blockBytes = SmallBlock;
    settings.workers = 4;
    ParallelDeflate deflater(settings, [&pieces](const uint8_t*, size_t, std::string& why) {
        if (++pieces < 3) return true;
        why = "No space left on device";
        return false;
    });
    std::string why;
    size_t at = 0;
    bool ok = true;
    for (; ok && at < input.size(); at += 10000)
        ok = deflater.write(input.data() + at, std::min<size_t>(10000, input.size() - at), why);
    EXPECT_FALSE(ok);
    EXPECT_LT(at, input.size()) << "the failure is seen while the stream goes on, not at its end";
    EXPECT_EQ(why, "No space left on device");
    EXPECT_EQ(pieces, 3);
    EXPECT_GE(deflater.workersStarted(), 1u);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    std::string again;
    EXPECT_FALSE(deflater.write(input.data(), 100, again));
    EXPECT_EQ(again, why);
    EXPECT_FALSE(deflater.finish(again));
    EXPECT_EQ(again, why);
    EXPECT_EQ(pieces, 3);
}

// A page given up halfway: the deflater goes without finishing, its
// workers joined, nothing handed on past what was done.
TEST(ParallelDeflate, ADeflaterLeftUnfinishedJoinsItsWorkers) {
    const size_t threadsBefore = threadsOfThisProcess();
    Bytes handedOn;
    {
        ParallelDeflate::Settings settings;
        settings.blockBytes = SmallBlock;
        settings.workers = 8;
        ParallelDeflate deflater(settings, [&handedOn](const uint8_t* data, size_t count, std::string&) {
            handedOn.insert(handedOn.end(), data, data + count);
            return true;
        });
        const Bytes input = sample(30 * SmallBlock, 9);
        std::string why;
        ASSERT_TRUE(deflater.write(input.data(), input.size(), why)) << why;
        EXPECT_GT(threadsOfThisProcess(), threadsBefore);
    }
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    ASSERT_FALSE(handedOn.empty()) << "more blocks were fed than may be in flight";
    Bytes back(1 << 21);
    z_stream inflater{};
    ASSERT_EQ(inflateInit(&inflater), Z_OK);
    inflater.next_in = handedOn.data();
    inflater.avail_in = static_cast<uInt>(handedOn.size());
    inflater.next_out = back.data();
    inflater.avail_out = static_cast<uInt>(back.size());
    EXPECT_EQ(inflate(&inflater, Z_SYNC_FLUSH), Z_OK) << "a clean prefix, not ended";
    EXPECT_GT(inflater.total_out, 0u);
    inflateEnd(&inflater);
}

}   // namespace
}   // namespace outputtest
