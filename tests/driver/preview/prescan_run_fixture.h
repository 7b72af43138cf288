/*
 * What the prescan run tests share: the busy setup dialog, the virtual
 * scanner with its transcript and sent lines, and the preview parameters of
 * the whole document table.
 */
#ifndef TESTS_DRIVER_PREVIEW_PRESCAN_RUN_FIXTURE_H
#define TESTS_DRIVER_PREVIEW_PRESCAN_RUN_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "link/messages.h"
#include "preview/prescan.h"
#include "preview_fixture.h"
#include "simulator/virtual_scanner.h"

class Prescan : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        dialog = createBusyDialog();
    }
    void TearDown() override {
        if (picture) GlobalFree(picture);
        DestroyWindow(dialog);
        if (scanner) DosRemoveDevice("KDSCAN$$");
        PreviewTest::TearDown();
    }

    void installScanner(simulator::OptionUnit unit = simulator::OptionUnit::None) {
        simulator::ScannerConfig config;
        config.model = modelProfile.moduleName;
        config.optionUnit = unit;
        config.recordSentLines = true;
        scanner = std::make_unique<simulator::VirtualScanner>(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner));
    }

    // The whole document table at 50 dpi and 50 %, as the Preview button asks.
    std::vector<BYTE> tableParams(WORD dataType, BYTE sequence = LineSequential) {
        return previewBlock(dataType, modelProfile.previewArea.width, modelProfile.previewArea.height, sequence);
    }

    // Transcript lines from the driver that begin with these bytes.
    std::vector<size_t> sent(const std::string& prefix) const {
        std::vector<size_t> at;
        std::vector<std::string> lines = scanner->transcript().lines();
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].rfind("> " + prefix, 0) == 0) at.push_back(i);
        return at;
    }
    // The driver's next bytes after that line (the scanner's answers skipped).
    std::string lineAfter(size_t index) const {
        std::vector<std::string> lines = scanner->transcript().lines();
        for (size_t i = index + 1; i < lines.size(); i++)
            if (lines[i].rfind("> ", 0) == 0) return lines[i];
        return "";
    }

    HWND dialog = 0;
    HGLOBAL picture = 0;
    std::unique_ptr<simulator::VirtualScanner> scanner;
};

// Input for the pumps of reception (one message a line), so that what is
// scripted next arrives after it.
inline void idleInput(DWORD messages) {
    for (DWORD i = 0; i < messages; i++) PlatformScriptMouse(PLATFORM_MOUSE_MOVE, busyDialogTitle(), 0, 5, 5);
}

// The component levels of pixel x of a scanner line.
inline int levelAt(const std::vector<uint8_t>& line, int bits, int x) {
    const int bit = x * bits;
    return (line[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

#endif
