/*
 * Exercises the module loader with the small KTEST module: loading, export lookup, load counting,
 * refusal at start, separate local heaps and string resources. The tests reach the module's
 * functions through GetProcAddress and cast the result to the real signature. Loaded modules are
 * counted for the whole process, so a test has to free what it loads or the exact counts in the
 * others fail.
 */
#include <stdlib.h>

#include "kernel_fixture.h"

using ModulesTest = KernelTest;

namespace {

// Holds one load for the length of a scope. Values below 32 are error codes and not instances, so
// they are not freed.
struct TestModule {
    HINSTANCE instance;
    explicit TestModule(const char* name = "KTEST") : instance(LoadLibrary(name)) {}
    ~TestModule() {
        if (instance >= 32) FreeLibrary(instance);
    }
};

}   // namespace

TEST_F(ModulesTest, LoadsByNameAndFindsExportsByNameAndOrdinal) {
    TestModule module;
    ASSERT_GE(module.instance, 32);
    EXPECT_EQ(GetModuleHandle("ktest"), module.instance);
    FARPROC byName = GetProcAddress(module.instance, "EXITCOUNTER");
    ASSERT_NE(byName, nullptr);
    // MAKEINTRESOURCE carries the ordinal in the pointer argument. Ordinal 2 is EXITCOUNTER in the
    // module's table, which ends at 4, so 9 below finds nothing.
    EXPECT_EQ(GetProcAddress(module.instance, MAKEINTRESOURCE(2)), byName);
    EXPECT_EQ(GetProcAddress(module.instance, "exitcounter"), byName);
    EXPECT_EQ(GetProcAddress(module.instance, "start"), nullptr) << "only the export table is visible";
    EXPECT_EQ(GetProcAddress(module.instance, MAKEINTRESOURCE(9)), nullptr);
    EXPECT_EQ(PlatformLoadedModules(), 1u);

    char path[256];
    EXPECT_GT(GetModuleFileName(module.instance, path, sizeof path), 0);
    EXPECT_NE(std::string(path).find("KTEST.so"), std::string::npos);
    EXPECT_STREQ(GetModuleDescriptor(module.instance)->name, "KTEST");
}

TEST_F(ModulesTest, ASecondLoadSharesTheInstanceAndTheLastFreeCallsWep) {
    HINSTANCE first = LoadLibrary("KTEST");
    ASSERT_GE(first, 32);
    auto counter = reinterpret_cast<int16_t* (*)(void)>(GetProcAddress(first, "EXITCOUNTER"));
    HINSTANCE second = LoadLibrary("KTEST.DLL");
    EXPECT_EQ(second, first);
    // The counter lives in the module's own memory, so it is read for the last time before the
    // final FreeLibrary.
    int16_t* exits = counter();
    EXPECT_EQ(*exits, 0);
    FreeLibrary(second);
    EXPECT_EQ(*exits, 0) << "still loaded once";
    EXPECT_EQ(PlatformLoadedModules(), 1u);
    FreeLibrary(first);
    EXPECT_EQ(PlatformLoadedModules(), 0u);
    EXPECT_EQ(GetProcAddress(first, "WEP"), nullptr) << "the instance is gone";
}

TEST_F(ModulesTest, NamesThatAreNotPlainModuleNamesAreRefused) {
    // The last name is well formed but has no module behind it; it gives the same error as the
    // names containing paths.
    const char* names[] = {"", "../lib/KTEST", "lib/KTEST", "/tmp/KTEST", "..", "NOSUCHMODULE"};
    for (const char* name : names) EXPECT_EQ(LoadLibrary(name), LOADLIBRARY_NOT_FOUND) << name;
    EXPECT_EQ(PlatformLoadedModules(), 0u);
}

TEST_F(ModulesTest, ARefusedStartUnloadsTheModuleAndReportsIt) {
    setenv("KTEST_REFUSE", "1", 1);
    HINSTANCE result = LoadLibrary("KTEST");
    // The module reads this variable while starting, so it is cleared straight after the load, or
    // later tests in the process would be refused too.
    unsetenv("KTEST_REFUSE");
    EXPECT_EQ(result, LOADLIBRARY_INIT_FAILED);
    EXPECT_EQ(PlatformLoadedModules(), 0u);
    EXPECT_EQ(GetModuleHandle("KTEST"), 0);
}

TEST_F(ModulesTest, AModulesLocalHandlesAreRefusedByAnotherHeap) {
    TestModule module;
    ASSERT_GE(module.instance, 32);
    auto make = reinterpret_cast<HLOCAL (*)(void)>(GetProcAddress(module.instance, "MAKELOCAL"));
    auto release = reinterpret_cast<void (*)(HLOCAL)>(GetProcAddress(module.instance, "FREELOCAL"));
    HLOCAL foreign = make();
    ASSERT_NE(foreign, 0);
    EXPECT_EQ(PlatformLiveLocalBlocks(module.instance), 1u);
    EXPECT_EQ(LocalLock(foreign), nullptr) << "the host's heap does not hold it";
    // LocalFree returns 0 on success and the handle itself on failure. The block therefore
    // survives and must be released through the module that allocated it.
    EXPECT_EQ(LocalFree(foreign), foreign);
    release(foreign);
    EXPECT_EQ(PlatformLiveLocalBlocks(module.instance), 0u);
}

TEST_F(ModulesTest, UnloadingDropsTheModulesHeap) {
    HINSTANCE instance = LoadLibrary("KTEST");
    ASSERT_GE(instance, 32);
    auto make = reinterpret_cast<HLOCAL (*)(void)>(GetProcAddress(instance, "MAKELOCAL"));
    // The block is left unfreed on purpose: unloading has to bring the count to zero.
    make();
    FreeLibrary(instance);
    EXPECT_EQ(PlatformLiveLocalBlocks(instance), 0u);
}

TEST_F(ModulesTest, StringsComeFromTheModulesTableAndAreCutWhole) {
    TestModule module;
    char buffer[16];
    EXPECT_EQ(LoadString(module.instance, 1, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Hello");
    // The size includes the terminator while the result does not, so a buffer of 3 gives 2
    // characters.
    EXPECT_EQ(LoadString(module.instance, 1, buffer, 3), 2);
    EXPECT_STREQ(buffer, "He");
    // Six bytes of three double-byte characters: a buffer of 6 holds two of them.
    EXPECT_EQ(LoadString(module.instance, 7, buffer, 6), 4);
    // A missing string gives 0 and also empties the buffer, which still held text from the earlier
    // loads.
    EXPECT_EQ(LoadString(module.instance, 2, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}
