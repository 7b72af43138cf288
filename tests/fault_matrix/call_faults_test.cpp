/*
 * The fault matrix, the exported calls' own rows: a page beyond the run's
 * page count, the next-page prompt cancelled, and SETSCANNERPARMS with
 * each allocation and lock of the call failing in turn, on both
 * generations.  (A dialog that cannot be created, 161, has no fault the
 * platform can inject.)
 */
#include "matrix_fixture.h"

namespace matrix {

namespace {

class CallFaults : public ModelMatrix {};

INSTANTIATE_TEST_SUITE_P(Generations, CallFaults, ::testing::Values("KD-7310", "KD-5210"),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace

TEST_P(CallFaults, APageBeyondTheCountAndACancelledPromptLeaveNothing) {
    simulator::VirtualScanner& scanner = installScanner(Unit::None);
    const std::vector<BYTE> block = blockFor(variants()[0], Unit::None);
    ASSERT_EQ(scanPage(block).code, 0);
    // The block asks for one page: the next one is beyond it, before any device is opened.
    const size_t units = scanner.unitsSent();
    Outcome beyond = scanPage(
        block, [] {}, [] {}, 1);
    EXPECT_EQ(beyond.code, 113) << describe(beyond);
    EXPECT_EQ(beyond.file, "");
    EXPECT_EQ(beyond.left, "") << describe(beyond);
    EXPECT_EQ(scanner.unitsSent(), units);

    // Two pages by hand: the prompt for the second is cancelled.
    std::vector<BYTE> twoPages = block;
    twoPages[0x20] = 2;
    ASSERT_EQ(scanPage(twoPages).code, 0);
    Outcome cancelled = scanPage(
        twoPages, [] { PlatformScriptClickItem(NULL, IDCANCEL); }, [] {}, 1);
    EXPECT_EQ(cancelled.code, 129) << describe(cancelled);
    EXPECT_EQ(cancelled.file, "");
    EXPECT_EQ(cancelled.left, "") << describe(cancelled);
    EXPECT_TRUE(cancelled.hostEnabled);
}

TEST_P(CallFaults, InstallingABlockWithoutMemoryLeavesTheCurrentOne) {
    const DriverEntryPoints& entry = driver_->entry();
    const std::vector<BYTE> current = blockBytes(entry.getScannerParms(1), 64);
    std::vector<BYTE> other = current;
    other[0x00] = 0x01;
    other[0x01] = 0x00;
    HGLOBAL handle = blockWith(other);
    size_t cases = 0;
    for (PlatformFault fault : {FAULT_GLOBAL_ALLOC, FAULT_GLOBAL_LOCK, FAULT_LOCAL_ALLOC, FAULT_LOCAL_LOCK}) {
        PlatformClearFaults();
        ASSERT_EQ(entry.setScannerParms(handle, 0), 0);
        const long calls = PlatformFaultCalls(fault);
        HGLOBAL restore = blockWith(current);
        ASSERT_EQ(entry.setScannerParms(restore, 0), 0);
        GlobalFree(restore);
        for (long call = 0; call < calls; call++) {
            SCOPED_TRACE("fault " + std::to_string(int(fault)) + ", call " + std::to_string(call + 1) + " of " +
                         std::to_string(calls));
            const LiveCounts before = LiveCounts::now();
            PlatformClearFaults();
            PlatformInjectFault(fault, int(call), 1);
            const WORD result = entry.setScannerParms(handle, 0);
            PlatformClearFaults();
            cases++;
            const std::vector<BYTE> after = blockBytes(entry.getScannerParms(1), 64);
            EXPECT_TRUE(result == 0 || result == 1) << result;
            EXPECT_EQ(after, result == 0 ? other : current) << "result " << result;
            EXPECT_EQ(before.changesTo(LiveCounts::now()), "");
            HGLOBAL back = blockWith(current);
            ASSERT_EQ(entry.setScannerParms(back, 0), 0);
            GlobalFree(back);
        }
    }
    GlobalFree(handle);
    printf("fault matrix: %zu failing calls in SETSCANNERPARMS on %s\n", cases, model().c_str());
}

}   // namespace matrix
