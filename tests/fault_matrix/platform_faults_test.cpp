/*
 * The fault matrix, platform side: every allocation, lock, file, seek and
 * write failure the platform can inject, made to fail one call at a time
 * (that call alone, and that call and every later one of its kind) through
 * a whole page scan, on both generations and every image type and
 * colour sequence; and the disk found too full.  Each case ends with the
 * code of its kind (or, where a call is only a probe the driver may lose,
 * with the complete page), no file, and nothing else left behind.
 *
 * The calls of each kind are counted in a sound scan of the same page.
 * Where there are more than CallsPerKind of them (the buffer probes step
 * their sizes down one allocation at a time), CallsPerKind calls are taken,
 * spread evenly from the first to the last.
 */
#include <algorithm>
#include <set>

#include "matrix_fixture.h"

namespace matrix {

namespace {

constexpr long CallsPerKind = 24;

struct Kind {
    PlatformFault fault;
    const char* name;
    std::set<WORD> codes;   // 0: the page completes
};

// The codes of each kind's failure, from the failure tables: memory 162
// (161 for a dialog that cannot be made); the scan file's creation and the
// opening of reception 65, its writes, reads, seeks and length 66; a failed
// close loses nothing, the handle being released all the same.
const Kind Kinds[] = {
    {FAULT_GLOBAL_ALLOC, "global allocation", {0, 161, 162}},
    {FAULT_GLOBAL_LOCK, "global lock", {0, 161, 162}},
    {FAULT_LOCAL_ALLOC, "local allocation", {0, 161, 162}},
    {FAULT_LOCAL_LOCK, "local lock", {0, 161, 162}},
    {FAULT_FILE_OPEN, "file open", {65, 66}},
    {FAULT_FILE_CREATE, "file creation", {65}},
    {FAULT_FILE_READ, "file read", {66}},
    {FAULT_FILE_READ_SHORT, "short file read", {66}},
    {FAULT_FILE_WRITE, "file write", {66}},
    {FAULT_FILE_WRITE_SHORT, "short file write", {66}},
    {FAULT_FILE_SEEK, "file seek", {65, 66}},
    {FAULT_FILE_SET_LENGTH, "file length", {66}},
    {FAULT_FILE_CLOSE, "file close", {0, 65, 66}},
};

// The calls tried of n: all when few, else CallsPerKind spread from the first to the last.
std::vector<long> callsToFail(long n) {
    std::vector<long> calls;
    if (n <= CallsPerKind) {
        for (long i = 0; i < n; i++) calls.push_back(i);
        return calls;
    }
    for (long k = 0; k < CallsPerKind; k++) calls.push_back(k * (n - 1) / (CallsPerKind - 1));
    return calls;
}

// The driver's estimate of the page's file, as GETIMAGE checks it against the free space.
DWORD estimateFileSize(const std::vector<BYTE>& p, bool earlier) {
    const WORD type = WORD(p[0] | p[1] << 8);
    const DWORD width = DWORD(p[0x11] | p[0x12] << 8), height = DWORD(p[0x13] | p[0x14] << 8);
    DWORD bits = 8, slots = 256;
    if (type == 0x0001)
        bits = 1, slots = 2;
    else if (type == 0x0002 || type == 0x0004 || type == 0x0101)
        bits = 4, slots = 16;
    else if (type == 0x0108)
        bits = 24, slots = 0;
    if (earlier && type == 0x0104) bits = 12;
    DWORD estimate = 4 * slots + bits * width / 8 * height + 118;
    if (type == 0x0104 || ((type & 0xFF00) != 0 && p[0x17] == 1)) estimate += 3 * ((type & 0x0F) * width / 8) * height;
    return estimate;
}

class PlatformFaults : public ModelMatrix {};

INSTANTIATE_TEST_SUITE_P(Generations, PlatformFaults, ::testing::Values("KD-7310", "KD-5210"),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace

TEST_P(PlatformFaults, EachFailingCallGivesItsCodeAndLeavesNothing) {
    size_t cases = 0;
    installScanner(Unit::None);
    for (const Variant& v : variants()) {
        const std::vector<BYTE> block = blockFor(v, Unit::None);
        for (const Kind& kind : Kinds) {
            long calls = 0;
            Outcome sound = scanPage(
                block, [] { PlatformClearFaults(); }, [&] { calls = PlatformFaultCalls(kind.fault); });
            ASSERT_EQ(sound.code, 0) << variantName(v) << ": " << describe(sound);
            for (long call : callsToFail(calls)) {
                for (int count : {1, -1}) {
                    SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(call + 1) + " of " +
                                 std::to_string(calls) + (count == 1 ? " alone" : " and every later one") + ", " +
                                 variantName(v));
                    Outcome o = scanPage(block, [&] {
                        PlatformClearFaults();
                        PlatformInjectFault(kind.fault, int(call), count);
                    });
                    cases++;
                    EXPECT_TRUE(kind.codes.count(o.code)) << describe(o);
                    EXPECT_EQ(o.file, o.code == 0 ? "complete" : "") << describe(o);
                    EXPECT_EQ(o.left, "") << describe(o);
                    EXPECT_TRUE(o.hostEnabled);
                }
            }
        }
    }
    printf("fault matrix: %zu failing platform calls on %s\n", cases, model().c_str());
}

TEST_P(PlatformFaults, AFullDiskStopsThePageBeforeTheScanner) {
    installScanner(Unit::None);
    for (const Variant& v : variants()) {
        SCOPED_TRACE(variantName(v));
        const std::vector<BYTE> block = blockFor(v, Unit::None);
        const DWORD estimate = estimateFileSize(block, !optionUnits());
        ASSERT_LE(estimate, 0xFFFFu);
        // Free space exactly the estimate is not enough; one byte more is.
        Outcome full = scanPage(block, [&] { PlatformSetFreeSpace(TRUE, 1, WORD(estimate), 1); });
        EXPECT_EQ(full.code, 69) << describe(full);
        EXPECT_EQ(full.file, "") << describe(full);
        EXPECT_EQ(full.left, "") << describe(full);
        Outcome room = scanPage(block, [&] { PlatformSetFreeSpace(TRUE, 1, WORD(estimate + 1), 1); });
        EXPECT_EQ(room.code, 0) << describe(room);
        PlatformSetFreeSpace(FALSE, 0, 0, 0);
    }
}

}   // namespace matrix
