/*
 * The text layer's font is a cairo user font whose glyphs draw nothing;
 * cairo embeds it as a Type 3 font with a ToUnicode map.  A glyph's index
 * is its character's code point, so each character has a glyph of its own
 * and the map gives it back one to one.
 *
 * The metrics make a word's text box lie over the printed word: every glyph
 * is half an em wide (the width PDF readers such as poppler take as a plain
 * glyph's when they size a Type 3 font's text), rises 0.95 em and falls
 * 0.35 em (their ascent and descent for such a font).  The words of a line
 * share one size and baseline, so that readers take them as one line: the
 * font is scaled so that its 1.3 em are the line's height, and a word's
 * glyphs, spaced evenly, fill the word's width.
 */
#include "pdf_text.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace host::output {

namespace {

constexpr double Advance = 0.5, Ascent = 0.95, Descent = 0.35;

cairo_status_t initFont(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
    extents->ascent = Ascent;
    extents->descent = Descent;
    extents->height = Ascent + Descent;
    extents->max_x_advance = Advance;
    extents->max_y_advance = 0;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t renderGlyph(cairo_scaled_font_t*, unsigned long, cairo_t*, cairo_text_extents_t* extents) {
    extents->x_bearing = 0;
    extents->y_bearing = -Ascent;
    extents->width = Advance;
    extents->height = Ascent + Descent;
    extents->x_advance = Advance;
    extents->y_advance = 0;
    return CAIRO_STATUS_SUCCESS;   // and no ink
}

// A character of text at `at`: its code point and its length in bytes
// (a malformed byte is U+FFFD, one byte long).
uint32_t nextCharacter(const std::string& text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return length = 1, 0xFFFD;
    if (length == 1) return lead;
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return length = 1, 0xFFFD;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    return code;
}

// Scripts written without spaces between words: Han, kana, full-width forms.
bool writtenWithoutSpaces(uint32_t code) {
    return (code >= 0x3000 && code <= 0x30FF) || (code >= 0x31F0 && code <= 0x31FF) ||
           (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF) ||
           (code >= 0x20000 && code <= 0x3FFFF);
}

std::vector<uint32_t> charactersOf(const std::string& text, std::vector<cairo_text_cluster_t>& clusters) {
    std::vector<uint32_t> codes;
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        codes.push_back(nextCharacter(text, at, length));
        clusters.push_back({static_cast<int>(length), 1});
    }
    return codes;
}

// The line's band of a word in points: its top and height.
void bandOf(const TextWord& word, double pointsPerPixelY, double& top, double& height) {
    const bool line = word.lineBottom > word.lineTop;
    top = (line ? word.lineTop : word.top) * pointsPerPixelY;
    height = (line ? word.lineBottom - word.lineTop : word.bottom - word.top) * pointsPerPixelY;
}

// cairo writes a font of its own for every size and shape of a font it is
// given (a kilobyte or so each), so the height is rounded to steps of 4 %
// and the width to steps of 10 %: a page's text takes a few fonts.  The
// glyphs stay where they are; a glyph's width is off by 5 % at most, which
// readers take for neither a gap between words nor an overlap.
double rounded(double size, double ratio) {
    const double step = std::log(ratio);
    return std::exp(std::round(std::log(size) / step) * step);
}

// The text, its glyphs spread evenly over [left, right) of the band, with a
// space after it when `space`.
void drawRun(cairo_t* cr, std::string text, double left, double right, double top, double height, bool space) {
    std::vector<cairo_text_cluster_t> clusters;
    std::vector<uint32_t> codes = charactersOf(text, clusters);
    if (codes.empty() || right <= left || height <= 0) return;
    const double step = (right - left) / static_cast<double>(codes.size());
    const double em = rounded(height / (Ascent + Descent), 1.04), width = rounded(step / Advance, 1.1);
    // The band's middle stays where it is.
    const double baseline = top + height / 2 + (Ascent - Descent) / 2 * em;
    if (space) {
        text += ' ';
        codes.push_back(' ');
        clusters.push_back({1, 1});
    }
    cairo_matrix_t size;
    cairo_matrix_init(&size, width, 0, 0, em, 0, 0);
    cairo_set_font_matrix(cr, &size);
    std::vector<cairo_glyph_t> glyphs;
    for (size_t i = 0; i < codes.size(); ++i)
        glyphs.push_back({codes[i], left + step * static_cast<double>(i), baseline});
    cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
}

// Whether the two words of a line meet without a space: both sides are of
// a script written without them.
bool joined(const TextWord& word, const TextWord& next) {
    std::vector<cairo_text_cluster_t> unused;
    const std::vector<uint32_t> these = charactersOf(word.text, unused), those = charactersOf(next.text, unused);
    return !these.empty() && !those.empty() && writtenWithoutSpaces(these.back()) &&
           writtenWithoutSpaces(those.front());
}

// A word, and what lies between it and the next word of its line: a space,
// or, where the script has none, nothing, and the word reaches to the next
// so that readers take the two as one word.
void drawWord(cairo_t* cr, const TextWord& word, const TextWord* next, double pointsPerPixelX, double pointsPerPixelY) {
    double top = 0, height = 0;
    bandOf(word, pointsPerPixelY, top, height);
    const double left = word.left * pointsPerPixelX, right = word.right * pointsPerPixelX;
    const double nextLeft = next ? next->left * pointsPerPixelX : right;
    if (next && nextLeft > right && joined(word, *next))
        drawRun(cr, word.text, left, nextLeft, top, height, false);
    else
        drawRun(cr, word.text, left, right, top, height, next != nullptr);
}

}   // namespace

cairo_font_face_t* createInvisibleFont() {
    cairo_font_face_t* font = cairo_user_font_face_create();
    cairo_user_font_face_set_init_func(font, initFont);
    cairo_user_font_face_set_render_glyph_func(font, renderGlyph);
    return font;
}

void drawInvisibleWords(cairo_t* cr, cairo_font_face_t* font, const std::vector<TextWord>& words,
                        double pointsPerPixelX, double pointsPerPixelY) {
    if (words.empty()) return;
    cairo_save(cr);
    cairo_set_font_face(cr, font);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (size_t i = 0; i < words.size(); ++i) {
        const TextWord* next = !words[i].endsLine && i + 1 < words.size() ? &words[i + 1] : nullptr;
        drawWord(cr, words[i], next, pointsPerPixelX, pointsPerPixelY);
    }
    cairo_restore(cr);
}

}   // namespace host::output
