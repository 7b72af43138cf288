/*
 * The prescan and the option units of the option-unit generation: a unit
 * switched on for its preview and off afterwards, also after a cancel, and
 * an installed unit the preview does not use switched off first.
 */
#include "prescan_run_fixture.h"

TEST_F(Prescan, TheTransparencyUnitIsSwitchedOnForItsPreviewAndOffAfterwards) {
    installScanner(simulator::OptionUnit::TransparencyUnit);
    std::vector<BYTE> params = previewBlock(DataTypeGrey256, 200, 200);
    putWord(params.data(), ZoomXOffset, 80);
    putWord(params.data(), ZoomYOffset, 80);
    params[UseTransparencyUnitOffset] = 1;
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    std::vector<size_t> units = sent("1B 65"), download = sent("1B 43");
    ASSERT_EQ(units.size(), 2u);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_LT(units[0], download[0]);
    EXPECT_EQ(lineAfter(units[0]).rfind("> 01", 0), 0u) << "on before the settings";
    EXPECT_EQ(lineAfter(units[1]).rfind("> 00", 0), 0u) << "off after the preview";
    EXPECT_FALSE(scanner->optionUnitOn());
}

TEST_F(Prescan, AnInstalledUnitThePreviewDoesNotUseIsSwitchedOffFirst) {
    installScanner(simulator::OptionUnit::Feeder);
    std::vector<BYTE> params = tableParams(DataTypeMonochrome);
    picture = prescan(params.data(), dialog);
    ASSERT_NE(picture, 0);
    std::vector<size_t> units = sent("1B 65"), download = sent("1B 43");
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_LT(units[0], download[0]);
    EXPECT_EQ(lineAfter(units[0]).rfind("> 00", 0), 0u);
}

TEST_F(Prescan, ACancelledTransparencyPreviewSwitchesTheUnitOff) {
    installScanner(simulator::OptionUnit::TransparencyUnit);
    std::vector<BYTE> params = previewBlock(DataTypeGrey256, 200, 200);
    params[UseTransparencyUnitOffset] = 1;
    PlatformScriptClickItem(busyDialogTitle(), IDCANCEL);
    EXPECT_EQ(prescan(params.data(), dialog), 0);
    EXPECT_FALSE(scanner->optionUnitOn());
    EXPECT_EQ(sent("1B 65").size(), 2u);
}
