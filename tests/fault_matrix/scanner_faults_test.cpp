/*
 * The fault matrix, virtual scanner side: every fault the virtual scanner
 * can show (and a missing device), on both generations and every image
 * type and colour sequence, through a whole page scan.  Each case must give
 * its code, leave no file and nothing else behind, keep the host window
 * usable, and the next scan from a sound scanner must work.
 */
#include "matrix_fixture.h"

namespace matrix {

namespace {

enum Generations { OptionUnitOnly = 1, EarlierOnly = 2, Both = 3 };

struct Row {
    const char* fault;   // in kdscan-sim's words; "" none, "no-device" no device at all
    Unit unit;
    bool cancel;   // Cancel is pressed once the first image unit has gone out
    WORD code;
    int generations;
    bool tall = false;           // a page of several image units (255 lines at most each)
    unsigned timeoutMs = 5000;   // the device's read time-out
};

// The codes are those of the link: a refusal or a bad lead byte 2,
// anything short or missing 17 (a refused status command too: its one
// byte is a short header), no device 33, no raw mode 34, a unit not ready
// 81/97, a cancel 129; a long status reply is read in full and its excess
// dropped, so the page succeeds.  A reply held back beyond the device's
// read time-out is a link failure; one within it is no fault at all.  A link down from the start fails the
// first write: the status command's (2) on the option-unit generation, the
// settings' (17) on the earlier one.
const Row Rows[] = {
    {"no-device", Unit::None, false, 33, Both},
    {"refuse-raw", Unit::None, false, 34, Both},
    {"refuse:C", Unit::None, false, 2, Both},
    {"refuse:D", Unit::None, false, 2, Both},
    {"refuse:R", Unit::None, false, 2, Both},
    {"refuse:H", Unit::None, false, 2, Both},
    {"refuse:A", Unit::None, false, 2, Both},
    {"refuse:B", Unit::None, false, 2, Both},
    {"refuse:L", Unit::None, false, 2, Both},
    {"refuse:Z", Unit::None, false, 2, Both},
    {"refuse:M", Unit::None, false, 2, Both},
    {"refuse:Q", Unit::None, false, 2, OptionUnitOnly},
    {"refuse:g", Unit::None, false, 2, OptionUnitOnly},
    {"refuse:f", Unit::None, false, 17, OptionUnitOnly},
    {"refuse:d", Unit::None, false, 2, OptionUnitOnly},
    {"refuse:G", Unit::None, false, 17, Both},
    {"refuse:e", Unit::Feeder, false, 2, OptionUnitOnly},
    {"refuse:FF", Unit::Feeder, false, 2, OptionUnitOnly},
    {"silent:C", Unit::None, false, 17, Both},
    {"silent:M", Unit::None, false, 17, Both},
    {"silent:f", Unit::None, false, 17, OptionUnitOnly},
    {"silent:d", Unit::None, false, 17, OptionUnitOnly},
    {"silent:G", Unit::None, false, 17, Both},
    {"silent:e", Unit::TransparencyUnit, false, 17, OptionUnitOnly},
    {"silent:FF", Unit::Feeder, false, 17, OptionUnitOnly},
    {"short:f", Unit::None, false, 17, OptionUnitOnly},
    {"short:A", Unit::None, false, 17, Both},
    {"short:G", Unit::None, false, 17, Both},
    {"bad-lead:status", Unit::None, false, 2, OptionUnitOnly},
    {"bad-lead:data", Unit::None, false, 2, Both},
    {"oversized-block", Unit::None, false, 17, Both},
    {"long-status:40", Unit::None, false, 0, OptionUnitOnly},
    {"long-status:600", Unit::Feeder, false, 0, OptionUnitOnly},
    {"drop-after:0", Unit::None, false, 2, OptionUnitOnly},
    {"drop-after:0", Unit::None, false, 17, EarlierOnly},
    {"drop-after:1", Unit::None, false, 17, Both},
    {"drop-after:12", Unit::None, false, 17, Both},
    {"drop-after:20", Unit::None, false, 17, Both},
    {"delay:4999", Unit::None, false, 0, Both},
    {"delay:5001", Unit::None, false, 17, Both},
    {"delay:200", Unit::None, false, 17, Both, false, 40},
    {"unit:not-ready", Unit::Feeder, false, 81, OptionUnitOnly},
    {"unit:error", Unit::Feeder, false, 81, OptionUnitOnly},
    {"unit:not-ready", Unit::TransparencyUnit, false, 97, OptionUnitOnly},
    {"unit:error", Unit::TransparencyUnit, false, 97, OptionUnitOnly},
    {"jam:1", Unit::Feeder, false, 81, OptionUnitOnly},
    {"", Unit::None, true, 129, Both, true},
    {"", Unit::Feeder, true, 129, OptionUnitOnly, true},
    {"cancel-reply:15", Unit::None, true, 2, Both, true},
    {"zero-length", Unit::None, false, 17, Both},
    {"short-unit:1", Unit::None, false, 17, Both},
    {"short-unit:2", Unit::None, false, 17, Both, true},
    {"drop-in-unit:1", Unit::None, false, 17, Both},
    {"drop-in-unit:2", Unit::None, false, 17, Both, true},
};

const char* unitName(Unit u) {
    return u == Unit::Feeder ? " with the feeder" : u == Unit::TransparencyUnit ? " through the transparency unit" : "";
}

class ScannerFaults : public ModelMatrix {};

INSTANTIATE_TEST_SUITE_P(Generations, ScannerFaults, ::testing::Values("KD-7310", "KD-5210"),
                         [](const auto& info) { return info.param.substr(3); });

}   // namespace

TEST_P(ScannerFaults, EveryFaultGivesItsCodeAndLeavesNothing) {
    const int generation = optionUnits() ? OptionUnitOnly : EarlierOnly;
    size_t cases = 0;
    for (const Row& row : Rows) {
        if (!(row.generations & generation)) continue;
        simulator::Faults faults;
        const std::string fault = row.fault;
        if (!fault.empty() && fault != "no-device") {
            std::string error;
            ASSERT_TRUE(simulator::parseFault(fault, faults, &error)) << error;
        }
        for (const Variant& v : variants()) {
            SCOPED_TRACE(fault + unitName(row.unit) + (row.cancel ? ", Cancel pressed" : "") + ", " + variantName(v));
            const WORD height = row.tall ? 300 : 3;
            std::vector<BYTE> block = blockFor(v, row.unit, 16, height);
            if (fault == "no-device")
                removeScanner();
            else
                installScanner(row.unit, faults, row.timeoutMs);
            if (row.cancel) scanner_->onUnitSent(1, [] { PlatformScriptClickItem(ScanDialogTitle, 2); });
            Outcome o = scanPage(block);
            cases++;
            EXPECT_EQ(o.code, row.code) << describe(o);
            EXPECT_EQ(o.file, row.code == 0 ? "complete" : "") << describe(o);
            EXPECT_EQ(o.left, "") << describe(o);
            EXPECT_TRUE(o.hostEnabled);
            if (row.cancel && row.unit == Unit::Feeder) {
                EXPECT_EQ(scanner_->feederSheetsLeft(), 0u) << "the cancelled sheet was ejected";
            }

            installScanner(row.unit);
            Outcome next = scanPage(blockFor(v, row.unit));
            EXPECT_EQ(next.code, 0) << "the next scan: " << describe(next);
            EXPECT_EQ(next.file, "complete") << "the next scan: " << describe(next);
        }
    }
    printf("fault matrix: %zu scanner-fault cases on %s, each followed by a sound scan\n", cases, model().c_str());
}

}   // namespace matrix
