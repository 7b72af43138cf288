// Expected screens drawn as text: one character per pixel, one string per row.
#ifndef TESTS_PLATFORM_GDI_PICTURE_H
#define TESTS_PLATFORM_GDI_PICTURE_H

#include <map>
#include <string>
#include <vector>

#include "screen_fixture.h"

// Compares every pixel of the 16 x 16 screen with the picture; reports the
// first few mismatches by position.
inline ::testing::AssertionResult screenShows(const std::vector<std::string>& rows,
                                              const std::map<char, COLORREF>& colours) {
    std::string mismatches;
    int count = 0;
    for (int y = 0; y < ScreenSize; ++y)
        for (int x = 0; x < ScreenSize; ++x) {
            COLORREF expected = colours.at(rows.at(y).at(x));
            const uint8_t* p = platform::framebufferPixels() + (y * ScreenSize + x) * 3;
            COLORREF actual = RGB(p[0], p[1], p[2]);
            if (actual != expected && count++ < 8)
                mismatches += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ, at" << mismatches;
}

#endif
