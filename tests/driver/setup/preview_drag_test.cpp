/*
 * Dragging in the preview control: a new selection, its clamping at the
 * control's edges and at the widest selection the output limit allows, a
 * moved frame that stops at the border, and a plain click; each reported
 * into the output-size edits and stored as the area on OK.
 */
#include "setup_fixture.h"

namespace {

struct Area {
    WORD left, top, width, height;
};

/* A block with a small area, so that the selection leaves room around it. */
std::vector<BYTE> blockWithArea(std::vector<BYTE> block, WORD dpi, BYTE unit, Area a) {
    block[0x02] = unit;
    putWordAt(block, 0x04, dpi);
    putWordAt(block, 0x06, dpi);
    putWordAt(block, 0x0d, a.left);
    putWordAt(block, 0x0f, a.top);
    putWordAt(block, 0x11, a.width);
    putWordAt(block, 0x13, a.height);
    return block;
}

Area areaOf(const std::vector<BYTE>& p) { return {wordAt(p, 0x0d), wordAt(p, 0x0f), wordAt(p, 0x11), wordAt(p, 0x13)}; }

class PreviewDrag : public SetupFixture {
protected:
    void drag(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t steps = 4) {
        PlatformScriptDrag(SetupTitle, ids_.preview, x0, y0, x1, y1, steps);
    }
    void expectSizes(const char* width, const char* height) {
        const Ids& ids = ids_;
        std::string w = width, h = height;
        call([ids, w, h] {
            EXPECT_EQ(setupText(ids.outputWidth), w);
            EXPECT_EQ(setupText(ids.outputHeight), h);
        });
    }
    Area okAndOpen(const std::vector<BYTE>& block) {
        ok();
        EXPECT_EQ(open(block), 0);
        return areaOf(current());
    }
};

void expectArea(const Area& got, const Area& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

}   // namespace

TEST_F(PreviewDrag, ANewSelectionBecomesTheAreaAndTheSizesInCentimetres) {
    start("KD-7310");
    // At 100 dpi and the preview's 25 pixels per inch, one preview pixel is 4 output pixels.
    std::vector<BYTE> block = blockWithArea(defaults(), 100, 0, {400, 400, 200, 200});
    drag(10, 20, 50, 80);
    expectSizes("4.06", "6.09");
    expectArea(okAndOpen(block), {40, 80, 160, 240});
}

TEST_F(PreviewDrag, ASelectionAcrossTheWholeControlIsTheWholeTable) {
    start("KD-7310");
    std::vector<BYTE> block = blockWithArea(defaults(), 600, 2, {2400, 2400, 800, 800});
    struct Case {
        int16_t x, y;
        const char* width;
        const char* height;
    } cases[] = {
        {212, 292, "5104", "7016"},   // not Out(292) = 7008
        {211, 292, "5064", "7016"},
        {400, 500, "5104", "7016"},   // beyond the control: stopped at its edges
    };
    for (const Case& c : cases) {
        drag(0, 0, c.x, c.y);
        expectSizes(c.width, c.height);
        cancel();
        EXPECT_EQ(open(block), 129);
    }
    drag(0, 0, 212, 292);
    expectArea(okAndOpen(block), {0, 0, 5104, 7016});
}

TEST_F(PreviewDrag, TheOutputLimitBoundsTheDraggedWidth) {
    // 4096 output pixels at 600 dpi are Prev(4096) = 170 preview pixels.
    for (const char* model : {"KD-5210", "KD-7310"}) {
        SCOPED_TRACE(model);
        start(model);
        std::vector<BYTE> block = blockWithArea(defaults(), 600, 2, {2400, 2400, 800, 800});
        putWordAt(block, 0x00, 0x0001);   // monochrome: limited on the KD-7310 too
        drag(0, 0, 212, 100);
        expectSizes("4080", "2400");
        cancel();
        EXPECT_EQ(open(block), 129);
        TearDown();
    }
}

TEST_F(PreviewDrag, AMovedFrameStopsAtTheBorderAndFollowsThePointerBack) {
    start("KD-7310");
    std::vector<BYTE> block = blockWithArea(defaults(), 100, 2, {400, 400, 200, 200});   // selection 100..150
    drag(125, 125, 105, 125, 1);                                                         // left by 20
    drag(90, 125, -100, 125, 1);   // would pass the left border: refused
    expectArea(okAndOpen(block), {320, 400, 200, 200});
    // The same block again (selection 100..150): refused, then 10 back at once.
    PlatformScriptMouse(PLATFORM_MOUSE_DOWN, SetupTitle, ids_.preview, 120, 110);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids_.preview, -100, 110);
    PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids_.preview, -110, 110);
    PlatformScriptMouse(PLATFORM_MOUSE_UP, SetupTitle, ids_.preview, -110, 110);
    expectArea(okAndOpen(block), {360, 400, 200, 200});
}

TEST_F(PreviewDrag, AClickOutsideTheSelectionKeepsTheArea) {
    start("KD-7310");
    std::vector<BYTE> block = blockWithArea(defaults(), 100, 2, {400, 400, 200, 200});
    PlatformScriptMouse(PLATFORM_MOUSE_CLICK, SetupTitle, ids_.preview, 20, 30);
    expectSizes("200", "200");
    expectArea(okAndOpen(block), {400, 400, 200, 200});
}

TEST_F(PreviewDrag, ATypedWidthBeyondThePreviewsEdgeIsCutThere) {
    start("KD-7310");
    std::vector<BYTE> block = blockWithArea(defaults(), 100, 2, {400, 400, 200, 200});
    // Left edge at preview pixel 101: 404 output pixels, 400 after rounding to 8.
    drag(101, 20, 150, 80);
    type(ids_.outputWidth, "2000");
    leave();
    // 448 would end at 101 + 112 = 213: cut at 212, Floor8(Out(111)) = 440.
    expectSizes("440", "240");
    expectArea(okAndOpen(block), {400, 80, 440, 240});
}

TEST_F(PreviewDrag, TheSetupDialogAsSeen) {
    for (const char* model : {"KD-7310", "KD-5220"}) {
        start(model);
        std::string path = std::string(KD_BINARY_DIR) + "/setup_dialog_" + std::string(model).erase(2, 1) + ".png";
        call([path] { EXPECT_TRUE(PlatformSaveScreenshot(path.c_str(), PlatformFindItem(SetupTitle, 0))); });
        cancel();
        EXPECT_EQ(openDefaults(), 129);
        TearDown();
    }
}

TEST_F(PreviewDrag, TheCursorShowsWhatAPressWouldDo) {
    start("KD-7310");
    std::vector<BYTE> block = blockWithArea(defaults(), 100, 2, {400, 400, 200, 200});   // selection 100..150
    struct Case {
        int16_t x, y;
        WORD systemId;   // 0: the library's own hand
    } cases[] = {{125, 125, 0},     {100, 100, 32642}, {150, 100, 32643},
                 {100, 125, 32644}, {125, 150, 32645}, {20, 20, 32515}};
    for (const Case& c : cases) {
        PlatformScriptMouse(PLATFORM_MOUSE_MOVE, SetupTitle, ids_.preview, c.x, c.y);
        Case expected = c;
        call([expected] {
            WORD id = 0;
            LPCSTR name = nullptr;
            ASSERT_TRUE(PlatformDescribeCursor(GetCursor(), &id, &name));
            if (expected.systemId == 0) {
                ASSERT_NE(name, nullptr);
                EXPECT_STREQ(name, "HandCursor") << expected.x << "," << expected.y;
            } else {
                EXPECT_EQ(id, expected.systemId) << expected.x << "," << expected.y;
            }
        });
    }
    cancel();
    EXPECT_EQ(open(block), 129);
}

TEST_F(PreviewDrag, OnTheTransparencyUnitTheKd7320StopsTheDragAtTheLargestSelection) {
    // The window is 3000 (4000) base pixels: 500 output pixels at 100 dpi,
    // 200 preview pixels at the preview's 40 pixels per inch.  The KD-7310
    // stops an edge at the control's border (212), the KD-7320 at 200.
    struct Case {
        const char* model;
        const char* width;
    } cases[] = {{"KD-7310", "496"}, {"KD-7320", "472"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        start(c.model, simulator::OptionUnit::TransparencyUnit);
        std::vector<BYTE> block = defaults();
        block[0x02] = 2;
        press(ids_.optionsButton);
        click(113, OptionsTitle);
        click(IDOK, OptionsTitle);
        drag(10, 250, 250, 0);   // right edge limited to 10 + 200, then stopped at the bound
        expectSizes(c.width, "500");
        cancel();
        EXPECT_EQ(open(block), 129);
        TearDown();
    }
}

TEST_F(PreviewDrag, OnlyTheEarlierGenerationReportsASliverAsTheMinimumSize) {
    // One preview pixel at 100 dpi is 4 output pixels: 0 after rounding to 8.
    struct Case {
        const char* model;
        const char* width;
    } cases[] = {{"KD-7310", "0"}, {"KD-5210", "8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        start(c.model);
        std::vector<BYTE> block = blockWithArea(defaults(), 100, 2, {400, 400, 200, 200});
        drag(10, 10, 11, 30);
        expectSizes(c.width, "80");
        cancel();
        EXPECT_EQ(open(block), 129);
        TearDown();
    }
}
