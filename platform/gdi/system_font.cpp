/*
 * Loading of the Unifont ".hex" format: one glyph per line, "XXXX:" with the
 * code point in hex, then 32 hex digits (8 x 16) or 64 (16 x 16), row by row.
 * The file (nearly 4 MB, sorted by code point) is mapped, not read, and
 * searched by bisection over its lines; a glyph is decoded the first time
 * it is asked for, so that a program that draws a few dialogs pays neither
 * for reading nor for parsing the whole font: only the pages the searches
 * touch are ever brought in.
 * A missing file is reported on stderr once; text then shows as boxes.
 */
#include "system_font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {
namespace gdi {
namespace {

const char* const DefaultFontFile = "/usr/share/unifont/unifont_jp.hex";

struct GlyphLine {
    uint32_t codePoint;
    size_t digits;   // offset of the glyph's hex digits in the text
    size_t length;   // how many digits
};

struct SystemFont {
    bool loaded = false;
    std::string path = DefaultFontFile;
    std::string_view text;                        // the mapped file, kept until another font file is chosen
    std::unordered_map<uint32_t, Glyph> glyphs;   // decoded so far
};

SystemFont& systemFont() {
    static SystemFont font;
    return font;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The code point and digit span of the line [start, end); false when it is not a glyph line.
bool indexLine(std::string_view text, size_t start, size_t end, GlyphLine* line) {
    const char* colon = static_cast<const char*>(memchr(text.data() + start, ':', end - start));
    if (colon == nullptr) return false;
    size_t colonAt = static_cast<size_t>(colon - text.data());
    if (colonAt == start || colonAt - start > 8) return false;
    uint32_t value = 0;
    for (size_t i = start; i < colonAt; ++i) {
        int d = hexDigit(text[i]);
        if (d < 0) return false;
        value = value * 16 + uint32_t(d);
    }
    size_t last = end;
    while (last > colonAt + 1 && (text[last - 1] == '\r' || text[last - 1] == ' ')) --last;
    size_t length = last - colonAt - 1;
    if (length != 32 && length != 64) return false;
    *line = GlyphLine{value, colonAt + 1, length};
    return true;
}

bool decode(std::string_view text, const GlyphLine& line, Glyph* glyph) {
    glyph->width = line.length == 32 ? 8 : 16;
    for (size_t i = 0; i < line.length / 2; ++i) {
        int high = hexDigit(text[line.digits + 2 * i]), low = hexDigit(text[line.digits + 2 * i + 1]);
        if (high < 0 || low < 0) return false;
        glyph->bits[i] = uint8_t(high * 16 + low);
    }
    return true;
}

void load(SystemFont& font) {
    font.loaded = true;
    const int fd = open(font.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0) {
        if (fd >= 0) close(fd);
        std::fprintf(stderr, "platform: system font %s not found; text is drawn as boxes\n", font.path.c_str());
        return;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "platform: system font %s cannot be mapped; text is drawn as boxes\n", font.path.c_str());
        return;
    }
    font.text = std::string_view(static_cast<const char*>(mapped), size);
}

// The line that starts at or after offset: [*start, *end).
void lineFrom(std::string_view text, size_t offset, size_t* start, size_t* end) {
    if (offset > 0) {
        const char* newline =
            static_cast<const char*>(memchr(text.data() + offset - 1, '\n', text.size() - offset + 1));
        offset = newline ? static_cast<size_t>(newline - text.data()) + 1 : text.size();
    }
    const char* newline = static_cast<const char*>(memchr(text.data() + offset, '\n', text.size() - offset));
    *start = offset;
    *end = newline ? static_cast<size_t>(newline - text.data()) : text.size();
}

// Bisection over byte offsets: the glyph line of a code point, if the file has one.
bool lineOf(std::string_view text, uint32_t codePoint, GlyphLine* found) {
    size_t low = 0, high = text.size();
    while (low < high) {
        size_t start = 0, end = 0;
        lineFrom(text, low + (high - low) / 2, &start, &end);
        if (start >= high) {
            lineFrom(text, low, &start, &end);   // no line begins in the upper half: look at the first
            if (start >= high) return false;
        }
        GlyphLine line;
        if (!indexLine(text, start, end, &line)) {
            low = end + 1;   // not a glyph line (a comment, a blank): step over it
            continue;
        }
        if (line.codePoint == codePoint) {
            *found = line;
            return true;
        }
        if (line.codePoint < codePoint)
            low = end + 1;
        else
            high = start;
    }
    return false;
}

}   // namespace

const Glyph* findGlyph(uint32_t codePoint) {
    SystemFont& font = systemFont();
    if (!font.loaded) load(font);
    auto decoded = font.glyphs.find(codePoint);
    if (decoded != font.glyphs.end()) return &decoded->second;
    GlyphLine line;
    Glyph glyph;
    if (!lineOf(font.text, codePoint, &line) || !decode(font.text, line, &glyph)) return nullptr;
    return &font.glyphs.emplace(codePoint, glyph).first->second;
}

void useSystemFontFile(const char* path) {
    SystemFont& font = systemFont();
    // decoded glyphs are copies: nothing points into the old mapping
    if (!font.text.empty()) munmap(const_cast<char*>(font.text.data()), font.text.size());
    font = SystemFont{};
    font.path = path ? path : DefaultFontFile;
}

}   // namespace gdi
}   // namespace platform
