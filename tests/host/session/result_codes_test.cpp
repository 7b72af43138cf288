/*
 * The host's one table of the drivers' result codes agrees with the codes
 * the driver returns, and gives every front its words in both languages.
 */
#include "core/result_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "result_codes.h"

namespace {

TEST(ResultCodes, TheTableHoldsEveryCodeTheDriverReturnsUnderItsName) {
    // Each pair holds the driver's constant and the host's own for the same result. The host keeps
    // separate numbers, so a change on one side alone shows up here.
    const std::pair<unsigned, unsigned> same[] = {
        {ResultSuccess, host::DriverResult::Success},
        {ResultInvalidParams, host::DriverResult::ParamsRejected},
        {ResultScannerRefused, host::DriverResult::NotAcknowledged},
        {ResultLinkFailure, host::DriverResult::LinkBroken},
        {ResultNoDevice, host::DriverResult::DeviceOpen},
        {ResultNoRawMode, host::DriverResult::RawMode},
        {ResultFileCreate, host::DriverResult::FileCreate},
        {ResultFileIo, host::DriverResult::FileWrite},
        {ResultDiskFull, host::DriverResult::DiskSpace},
        {ResultFeederNotReady, host::DriverResult::FeederNotReady},
        {ResultTransparencyNotReady, host::DriverResult::TransparencyNotReady},
        {ResultPageBeyondCount, host::DriverResult::PageBeyondCount},
        {ResultCancelled, host::DriverResult::Cancelled},
        {ResultNoDialog, host::DriverResult::DialogCreate},
        {ResultNoMemory, host::DriverResult::OutOfMemory},
    };
    size_t count = 0;
    const host::ResultCode* table = host::resultCodes(count);
    // Equal counts catch a table row that has no pair above. The loop below catches a pair that
    // has no row, as its name would come back as "Unknown".
    EXPECT_EQ(count, std::size(same));
    for (const auto& [driver, host] : same) {
        EXPECT_EQ(driver, host);
        EXPECT_STRNE(host::resultCode(driver).name, "Unknown") << driver;
    }
    std::set<unsigned> seen;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].name);
        // insert() reports false in `second` when the code is already in the set, which is how a
        // repeated row is found.
        EXPECT_TRUE(seen.insert(table[i].code).second) << "listed twice";
        if (i > 0) {
            // The codes must rise strictly from row to row. The first row has none before it and
            // is left out.
            EXPECT_LT(table[i - 1].code, table[i].code);
        }
        // Looking at the first character tells an empty text from a filled one; the pointer itself
        // has to be valid in every row.
        EXPECT_NE(*table[i].meaning, '\0');
        EXPECT_NE(*table[i].english, '\0');
        EXPECT_NE(*table[i].japanese, '\0');
        // The std::string makes this compare the letters and not two pointers, so an English text
        // copied into the Japanese column is caught.
        EXPECT_NE(std::string(table[i].japanese), table[i].english);
    }
}

TEST(ResultCodes, EachFrontsWordsComeFromTheTable) {
    // The description is put together from the number, the meaning and the advice on what to do.
    EXPECT_EQ(host::describeResult(81),
              "result 81: the document feeder is needed but is not installed, not ready or reports an error. "
              "Load the sheets into the feeder and check that it is attached.");
    // A cancelled scan needs no advice, so the description ends after the meaning, without a
    // trailing blank.
    EXPECT_EQ(host::describeResult(129), "result 129: the scan was cancelled.");
    // The message for a front carries no number, unlike the description, and its second argument
    // picks the language.
    EXPECT_EQ(host::resultMessage(69, "en"), "The server has not enough free disk space for this scan.");
    EXPECT_EQ(host::resultMessage(129, "ja"), "キャンセルしました。");
    // A code no driver returns is still explained, with its number.
    EXPECT_EQ(host::resultCode(200).code, 200u);
    // 200 is not in the table, so the wording is a general one, but the number asked for still has
    // to appear in it.
    EXPECT_EQ(host::describeResult(200), "result 200: an unknown result. Try again; if it persists, report the code.");
}

}   // namespace
