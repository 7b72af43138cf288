/*
 * The setup dialog as a host opens it: the driver loaded through the
 * platform, the virtual scanner as its device, a host window as owner, and
 * the dialog driven by a script of focus changes, keys, typing, clicks and
 * checks that run inside the dialog's own modal loop.
 */
#ifndef TESTS_DRIVER_SETUP_SETUP_FIXTURE_H
#define TESTS_DRIVER_SETUP_SETUP_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "simulator/virtual_scanner.h"
#include "test_window.h"

const char* const SetupTitle = "\x90\xdd\x92\xe8";                               // "設定"
const char* const OptionsTitle = "\x90\xdd\x92\xe8[\xb5\xcc\xdf\xbc\xae\xdd]";   // "設定[ｵﾌﾟｼｮﾝ]"

/* Control ids of the two templates. */
struct Ids {
    int16_t colourType, halftone, dropout, colourCorrection, lineSequential, pageSequential;
    int16_t brightnessEdit, resolutionLink, resolutionX, resolutionXEdit, resolutionY, resolutionYEdit;
    int16_t zoomLink, zoomX, zoomXEdit, zoomY, zoomYEdit, outputWidth, outputHeight, pageCount;
    int16_t preview, previewButton, optionsButton;
};

inline Ids idsFor(const std::string& model) {
    if (isOptionUnitModel(model))
        return {150, 151, 152, 154, 156, 157, 161, 162, 163, 164, 165, 166,
                167, 168, 169, 170, 171, 172, 173, 174, 177, 3,   4};
    return {150, 151, 152, 154, 201, 200, 156, 157, 158, 159, 160, 161,
            162, 163, 164, 165, 166, 167, 168, 170, 174, 171, 0};
}

inline HWND setupItem(int16_t id) { return PlatformFindItem(SetupTitle, id); }

inline std::string itemText(const char* title, int16_t id) {
    char text[128] = "";
    GetWindowText(PlatformFindItem(title, id), text, sizeof text);
    return text;
}
inline std::string setupText(int16_t id) { return itemText(SetupTitle, id); }

inline void putWordAt(std::vector<BYTE>& b, size_t at, WORD v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
inline WORD wordAt(const std::vector<BYTE>& b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }

class SetupFixture : public ::testing::Test {
protected:
    void start(const std::string& model, simulator::OptionUnit unit = simulator::OptionUnit::None) {
        model_ = model;
        ids_ = idsFor(model);
        startTestHost();
        PlatformClearFaults();
        before_ = LiveResources::now();
        driver_ = std::make_unique<LoadedDriver>(model);
        ASSERT_TRUE(driver_->loaded());
        host_ = createHost();
        installScanner(unit);
    }

    void installScanner(simulator::OptionUnit unit) {
        if (scanner_) DosRemoveDevice("KDSCAN$$");
        simulator::ScannerConfig config;
        config.model = model_;
        config.optionUnit = unit;
        scanner_ = std::make_unique<simulator::VirtualScanner>(config);
        ASSERT_TRUE(simulator::installVirtualScanner("KDSCAN$$", *scanner_));
    }

    void TearDown() override {
        if (!driver_) return;
        PlatformScriptClear();
        DestroyWindow(host_);
        driver_.reset();
        if (scanner_) DosRemoveDevice("KDSCAN$$");
        before_.expectAgain();
        PlatformClearFaults();
    }

    static HWND createHost() {
        return createTestWindow("KdSetupHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
    }

    std::vector<BYTE> defaults() { return blockBytes(driver_->entry().getScannerParms(0), 64); }
    std::vector<BYTE> current() { return blockBytes(driver_->entry().getScannerParms(1), 64); }
    std::vector<BYTE> info() { return blockBytes(driver_->entry().getScannerInfo(), 256); }

    /* SETSCANNERPARMS with a block and the host window: runs the script queued before. */
    WORD open(const std::vector<BYTE>& block) {
        HGLOBAL handle = blockWith(block);
        WORD result = driver_->entry().setScannerParms(handle, host_);
        GlobalFree(handle);
        EXPECT_EQ(PlatformScriptPending(), 0u) << "the dialog ended before the script did";
        return result;
    }
    WORD openDefaults() { return open(defaults()); }

    // ---- script steps ------------------------------------------------------

    /* Runs a check (or any action) inside the dialog's loop. */
    void call(std::function<void()> step) {
        steps_.push_back(std::make_unique<std::function<void()>>(std::move(step)));
        PlatformScriptCall([](void* f) { (*static_cast<std::function<void()>*>(f))(); }, steps_.back().get());
    }
    /* Runs `then` once a preview has ended (the prescan pumps the script
       while it runs): until then the step queues itself again. */
    void whenIdle(std::function<void()> then) {
        // The step is owned by the fixture, like every other, and refers to itself by address.
        steps_.push_back(std::make_unique<std::function<void()>>());
        std::function<void()>* step = steps_.back().get();
        *step = [step, then] {
            if (IsWindowEnabled(setupItem(IDOK))) {
                then();
                return;
            }
            // Something for the pump to take, so that it goes on with its work
            // before the script comes back here.
            PostMessage(GetParent(setupItem(IDOK)), WM_NULL, 0, 0);
            PlatformScriptCall([](void* f) { (*static_cast<std::function<void()>*>(f))(); }, step);
        };
        PlatformScriptCall([](void* f) { (*static_cast<std::function<void()>*>(f))(); }, step);
    }
    /* Focus on a control as the user gives it (an edit's text selected, so typing replaces it). */
    void focus(int16_t id, const char* title = SetupTitle) {
        std::string t = title;
        call([id, t] {
            HWND control = PlatformFindItem(t.c_str(), id);
            ASSERT_NE(control, 0) << "control " << id;
            SetFocus(control);
            if (lstrcmpi(PlatformWindowClass(control), "edit") == 0)
                SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        });
    }
    /* Home, then the arrow down to the entry: every entry passed notifies the dialog. */
    void choose(int16_t list, int entry) {
        focus(list);
        PlatformScriptKey(VK_HOME, FALSE);
        for (int i = 0; i < entry; i++) PlatformScriptKey(VK_DOWN, FALSE);
    }
    /* Straight to the last entry. */
    void chooseLast(int16_t list) {
        focus(list);
        PlatformScriptKey(VK_END, FALSE);
    }
    void type(int16_t edit, const char* text) {
        focus(edit);
        PlatformScriptType(text);
    }
    /* Moves the focus away from an edit, to a control with no side effects. */
    void leave() { focus(IDCANCEL); }
    /* Sets a text as the program would (no focus, so the dialog ignores it). */
    void preset(int16_t id, const char* text) {
        std::string t = text;
        call([id, t] { SetWindowText(setupItem(id), t.c_str()); });
    }
    void leaveTo(int16_t id) { focus(id); }
    void click(int16_t id, const char* title = SetupTitle) { PlatformScriptClickItem(title, id); }
    /* A button pressed from the keyboard: focus and the space bar. */
    void press(int16_t id) {
        focus(id);
        PlatformScriptKey(VK_SPACE, FALSE);
    }
    void ok() { click(IDOK); }
    void cancel() { click(IDCANCEL); }
    /* A slider notice as the bar sends it. */
    void scroll(int16_t slider, WORD code, int16_t position = 0) {
        call([slider, code, position] {
            HWND bar = setupItem(slider);
            SendMessage(GetParent(bar), WM_HSCROLL, code, MAKELPARAM(position, bar));
        });
    }

    std::string model_;
    Ids ids_ = {};
    std::unique_ptr<LoadedDriver> driver_;
    std::unique_ptr<simulator::VirtualScanner> scanner_;
    HWND host_ = 0;

private:
    std::vector<std::unique_ptr<std::function<void()>>> steps_;
    LiveResources before_{};
};

/* Runs for each of the four models. */
class SetupDialogTest : public SetupFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { start(GetParam()); }
};

#endif
