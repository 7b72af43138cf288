/*
 * The damage the drawing layer leaves for the live screen: what was written
 * since the last look, in few rectangles that cover every written pixel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/framebuffer.h"
#include "platform.h"
#include "platform_testing.h"

namespace {

using platform::ScreenRect;

// ScreenRect comes from platform, so EXPECT_EQ, comparing inside gtest, would not find this
// operator; the tests use == within EXPECT_TRUE instead.
bool operator==(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Taking also empties the record, so a second call with no write between returns nothing; the
// tests rely on this to see only their own writes.
std::vector<ScreenRect> takeDamage() {
    std::vector<ScreenRect> rects;
    platform::takeFramebufferDamage(rects);
    return rects;
}

// Right and bottom are exclusive: {10, 10, 20, 20} covers x = 19 but not x = 20.
bool covered(const std::vector<ScreenRect>& rects, int x, int y) {
    for (const ScreenRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

class FramebufferDamage : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformStartHost(4096);
        PlatformSetScreenSize(200, 100);
        // A new screen size marks the whole screen as damaged; taking that here lets each test
        // start from none.
        takeDamage();
    }
    // Keeps the small sizes used here from carrying over to later tests in the same process.
    void TearDown() override { PlatformSetScreenSize(800, 600); }
};

TEST_F(FramebufferDamage, WritesJoinWhenTheyTouchAndAreCutToTheScreen) {
    struct Case {
        const char* name;
        std::vector<ScreenRect> writes;
        std::vector<ScreenRect> damage;
    };
    const std::vector<Case> cases = {
        {"nothing written", {}, {}},
        {"one", {{10, 10, 20, 20}}, {{10, 10, 20, 20}}},
        {"rows of a picture, one under the other", {{5, 0, 50, 1}, {5, 1, 50, 2}, {5, 2, 50, 3}}, {{5, 0, 50, 3}}},
        {"overlapping", {{10, 10, 30, 30}, {20, 20, 40, 40}}, {{10, 10, 40, 40}}},
        {"apart", {{0, 0, 10, 10}, {100, 50, 110, 60}}, {{0, 0, 10, 10}, {100, 50, 110, 60}}},
        {"partly off the screen", {{-5, -5, 5, 5}, {195, 95, 250, 250}}, {{0, 0, 5, 5}, {195, 95, 200, 100}}},
        {"wholly off the screen", {{-20, 0, -10, 10}, {300, 0, 310, 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ScreenRect& w : c.writes) platform::markFramebufferDamage(w.left, w.top, w.right, w.bottom);
        std::vector<ScreenRect> damage = takeDamage();
        // A different count stops the test here, since the loop below indexes both lists; order
        // counts too, the rectangle written first coming first.
        ASSERT_EQ(damage.size(), c.damage.size());
        for (size_t i = 0; i < damage.size(); ++i) EXPECT_TRUE(damage[i] == c.damage[i]) << "rectangle " << i;
        EXPECT_TRUE(takeDamage().empty()) << "taken twice";
    }
}

TEST_F(FramebufferDamage, ManyScatteredWritesStayFewRectanglesThatCoverThemAll) {
    std::vector<ScreenRect> writes;
    // The steps scatter the writes yet keep them on the screen: i = 6 gives {32, 48, 35, 50}, and
    // right and bottom never pass 192 and 91. A write cut at the edge would fail the pixel check
    // below.
    for (int i = 0; i < 30; ++i)
        writes.push_back(ScreenRect{(i * 37) % 190, (i * 23) % 90, (i * 37) % 190 + 3, (i * 23) % 90 + 2});
    for (const ScreenRect& w : writes) platform::markFramebufferDamage(w.left, w.top, w.right, w.bottom);
    std::vector<ScreenRect> damage = takeDamage();
    EXPECT_LE(damage.size(), 8u);
    for (const ScreenRect& w : writes)
        for (int y = w.top; y < w.bottom; ++y)
            for (int x = w.left; x < w.right; ++x) ASSERT_TRUE(covered(damage, x, y)) << x << ", " << y;
}

TEST_F(FramebufferDamage, DrawingMarksWhatItTouchedAndANewScreenSizeMarksEverything) {
    HDC dc = GetDC(0);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{30, 40, 60, 45};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(0, dc);
    std::vector<ScreenRect> damage = takeDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_TRUE(damage[0] == (ScreenRect{30, 40, 60, 45}));

    // The fill was already taken, so the one rectangle expected next comes from the resize alone.
    PlatformSetScreenSize(120, 80);
    damage = takeDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_TRUE(damage[0] == (ScreenRect{0, 0, 120, 80}));
}

}   // namespace
