/*
 * Loading and unloading the libraries: what a refused load leaves, what
 * FreeLibrary leaves, and two libraries side by side.
 */
#include "driver_fixture.h"

namespace {

// Loads the drivers through the platform, makes loads fail or unloads them, and checks that the
// platform's counts return to where they were. Each test takes a Baseline first, as its members
// read the counters on construction, and hands it to expectBackTo at the end. Drivers live in an
// inner scope, so their destructors have freed the libraries before that comparison.
struct Baseline {
    DWORD globals = PlatformLiveGlobalBlocks();
    DWORD locks = PlatformHeldGlobalLocks();
    DWORD dosHandles = PlatformOpenDosHandles();
    DWORD modules = PlatformLoadedModules();
};

// Asks for equality, so a block or lock released once too often fails just as a leaked one does.
void expectBackTo(const Baseline& before) {
    EXPECT_EQ(PlatformLiveGlobalBlocks(), before.globals);
    EXPECT_EQ(PlatformHeldGlobalLocks(), before.locks);
    EXPECT_EQ(PlatformOpenDosHandles(), before.dosHandles);
    EXPECT_EQ(PlatformLoadedModules(), before.modules);
}

class Lifecycle : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { startTestHost(); }
    // Runs even when an assertion ends the test early, so no injected fault reaches the next test.
    void TearDown() override { PlatformClearFaults(); }
};

TEST_P(Lifecycle, FreeLibraryLeavesNothingBehind) {
    Baseline before;
    {
        LoadedDriver driver(GetParam());
        ASSERT_TRUE(driver.loaded());
        EXPECT_EQ(PlatformLiveGlobalBlocks(), before.globals + 3) << "information, default and current blocks";
        WNDCLASS wc;
        EXPECT_TRUE(GetClassInfo(driver.instance(), "image", &wc));
        EXPECT_EQ(wc.cbWndExtra, 8);
        EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW);
        EXPECT_EQ(wc.hbrBackground, 1);
        EXPECT_TRUE(GetClassInfo(driver.instance(), "HRULER", &wc));
        EXPECT_EQ(wc.hbrBackground, 6);
        EXPECT_TRUE(GetClassInfo(driver.instance(), "vRuler", &wc));
    }
    expectBackTo(before);
}

// The skip count picks the step that fails: FAULT_GLOBAL_ALLOC with skip 1 lets the information
// block through and refuses the default parameter block.
TEST_P(Lifecycle, RefusedLoadLeavesNothingBehind) {
    struct Failure {
        PlatformFault fault;
        int skip;
        const char* step;
    };
    const Failure failures[] = {
        {FAULT_GLOBAL_ALLOC, 0, "information block"},        {FAULT_GLOBAL_LOCK, 0, "copying the information image"},
        {FAULT_GLOBAL_ALLOC, 1, "default parameter block"},  {FAULT_GLOBAL_ALLOC, 2, "current parameter block"},
        {FAULT_GLOBAL_LOCK, 1, "locking the default block"}, {FAULT_GLOBAL_LOCK, 2, "locking the current block"},
        {FAULT_LOCAL_ALLOC, 0, "class description"},         {FAULT_LOCAL_LOCK, 0, "locking the class description"},
    };
    for (const Failure& f : failures) {
        Baseline before;
        PlatformInjectFault(f.fault, f.skip, 1);
        HINSTANCE instance = LoadLibrary(GetParam().c_str());
        PlatformClearFaults();
        EXPECT_LT(instance, 32) << f.step;
        // Should a load succeed against expectation, it is released here, so the next row still
        // starts from a clean count.
        if (instance >= 32) FreeLibrary(instance);
        expectBackTo(before);
    }
}

TEST_P(Lifecycle, WepFreesTheBlocksOnlyForExitCodesZeroAndOne) {
    LoadedDriver driver(GetParam());
    ASSERT_TRUE(driver.loaded());
    HGLOBAL info = driver.entry().getScannerInfo();
    const std::vector<BYTE> original = blockBytes(info, 256);
    const DWORD blocks = PlatformLiveGlobalBlocks();
    EXPECT_EQ(driver.entry().wep(2), 1);
    EXPECT_EQ(PlatformLiveGlobalBlocks(), blocks);
    EXPECT_EQ(GlobalSize(info), 256u);
    driver.entry().wep(1);
    EXPECT_EQ(PlatformLiveGlobalBlocks(), blocks - 3);
    EXPECT_EQ(GlobalSize(info), 0u);
    // Every call makes sure the blocks exist again.
    HGLOBAL again = driver.entry().getScannerInfo();
    // Asking for the information block alone brings all three back, as the block count below
    // shows.
    ASSERT_NE(again, 0);
    EXPECT_EQ(blockBytes(again, 256), original);
    EXPECT_EQ(PlatformLiveGlobalBlocks(), blocks);
}

// Cuts "KD-" from the name, giving "7310": test names may not contain a hyphen.
INSTANTIATE_TEST_SUITE_P(Models, Lifecycle, ::testing::ValuesIn(allModels()),
                         [](const auto& info) { return info.param.substr(3); });

TEST(Libraries, AllFourLoadAtOnceEachWithItsOwnClassesAndBlocks) {
    Baseline before;
    {
        std::vector<std::unique_ptr<LoadedDriver>> drivers;
        for (const std::string& model : allModels()) {
            drivers.push_back(std::make_unique<LoadedDriver>(model));
            ASSERT_TRUE(drivers.back()->loaded()) << model;
        }
        for (size_t i = 0; i < drivers.size(); ++i) {
            WNDCLASS wc;
            EXPECT_TRUE(GetClassInfo(drivers[i]->instance(), "Image", &wc)) << allModels()[i];
            std::vector<BYTE> info = blockBytes(drivers[i]->entry().getScannerInfo(), 256);
            // The model name sits at offset 2 of the information block and is 7 characters long,
            // as in "KD-7310".
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[2]), 7), allModels()[i]);
        }
        // Unloading one of the four in the middle shows that a neighbour's window classes survive
        // it.
        drivers[1]->unload();
        WNDCLASS wc;
        EXPECT_FALSE(GetClassInfo(drivers[1]->instance(), "Image", &wc));
        EXPECT_TRUE(GetClassInfo(drivers[2]->instance(), "Image", &wc)) << "the others keep theirs";
    }
    expectBackTo(before);
}

TEST(Libraries, UnknownModuleIsNotFound) {
    startTestHost();
    EXPECT_LT(LoadLibrary("KD-9999"), 32);
    // Ends in a real model name, yet must be refused because of the folder in front. Results below
    // 32 are error codes, not instances.
    EXPECT_LT(LoadLibrary("../lib/KD-7310"), 32);
}

}   // namespace
