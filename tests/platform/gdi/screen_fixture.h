// A 16 x 16 screen with a screen-wide device context, and leak checks after
// every test: no context and no drawing object may outlive the test.
#ifndef TESTS_PLATFORM_GDI_SCREEN_FIXTURE_H
#define TESTS_PLATFORM_GDI_SCREEN_FIXTURE_H

#include <gtest/gtest.h>

#include "internal/window_surface.h"
#include "platform_testing.h"

constexpr int ScreenSize = 16;

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resizeFramebuffer(ScreenSize, ScreenSize);
        dc = platform::createWindowDC(0, true);
        ASSERT_NE(dc, 0);
    }
    void TearDown() override {
        if (dc) {
            EXPECT_TRUE(platform::releaseWindowDC(dc));
        }
        EXPECT_EQ(PlatformLiveDeviceContexts(), 0u);
        EXPECT_EQ(PlatformLiveGdiObjects(), 0u);
    }

    static COLORREF pixel(int x, int y) {
        const uint8_t* p = platform::framebufferPixels() + (y * ScreenSize + x) * 3;
        return RGB(p[0], p[1], p[2]);
    }
    // A screen where no two neighbouring pixels are alike, to catch any stray write.
    static void fillPattern() {
        uint8_t* p = platform::framebufferPixels();
        for (int i = 0; i < ScreenSize * ScreenSize * 3; ++i) p[i] = uint8_t(i * 37 + 11);
    }
    static std::vector<uint8_t> snapshot() {
        const uint8_t* p = platform::framebufferPixels();
        return std::vector<uint8_t>(p, p + ScreenSize * ScreenSize * 3);
    }
    void clear(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all = {0, 0, ScreenSize, ScreenSize};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    HDC dc = 0;
};

#endif
