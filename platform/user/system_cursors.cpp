/*
 * The pictures of the system cursors (IDC_ values) and the conversion of a
 * cursor, system or resource, into the shape the screen shows.  Each system
 * cursor is drawn as a small picture on a transparent 32 x 32 ground: '#'
 * black, 'o' white, '.' transparent; the first row of a picture is the top
 * row of the cursor.
 */
#include "system_cursors.h"

#include <cstring>

namespace platform {
namespace user {
namespace {

constexpr int CursorSize = 32;
// Used by setPixel as the row stride, so it has to agree with what transparentShape works out for
// a 32-pixel width: (32 + 15) / 16 * 2 = 4 bytes.
constexpr int RowBytes = CursorSize / 8;   // 32 bits: already a multiple of 16

// Ties an id to a picture and its hot spot. The hot spot counts columns and rows from the
// picture's top left, which is also the top left of the 32 x 32 cell, because pictures are drawn
// without an offset. The rows are pointed to, not copied, so they must outlive the entry.
struct CursorPicture {
    WORD id;
    int hotX, hotY;
    const char* const* rows;
    int rowCount;
};

const char* const arrowRows[] = {
    "#",         "##",        "#o#",        "#oo#",        "#ooo#",     "#oooo#",   "#ooooo#",
    "#oooooo#",  "#ooooooo#", "#oooooooo#", "#ooooo#####", "#oo#oo#",   "#o#.#oo#", "##..#oo#",
    "#....#oo#", ".....#oo#", "......#oo#", "......#oo#",  ".......##",
};

// Rows may differ in length: dots before the first drawn pixel are needed to place it, while those
// after the last can be left out because the ground is already transparent.
const char* const ibeamRows[] = {
    "###.###", "...#", "...#", "...#", "...#", "...#", "...#", "...#",
    "...#",    "...#", "...#", "...#", "...#", "...#", "...#", "###.###",
};

const char* const waitRows[] = {
    "###############", "#ooooooooooooo#", "###############", ".#ooooooooooo#", ".#ooooooooooo#", ".#o#o#o#o#o#o#",
    "..#o#o#o#o#o#",   "...#o#o#o#o#",    "....#o#o#o#",     ".....#o#o#",     "......#o#",      ".....#ooo#",
    "....#oo#oo#",     "...#ooooooo#",    "..#oooo#oooo#",   ".#ooooooooooo#", ".#ooo#o#o#ooo#", ".#o#o#o#o#o#o#",
    "###############", "#ooooooooooooo#", "###############",
};

const char* const crossRows[] = {
    ".......ooo", ".......o#o",        ".......o#o",        ".......o#o",        ".......o#o", ".......o#o",
    ".......o#o", "oooooooo#oooooooo", "#################", "oooooooo#oooooooo", ".......o#o", ".......o#o",
    ".......o#o", ".......o#o",        ".......o#o",        ".......o#o",        ".......ooo",
};

const char* const upArrowRows[] = {
    "....#",   "...#o#",  "..#ooo#", ".#ooooo#", "#ooooooo#", "###ooo###", "..#ooo#",
    "..#ooo#", "..#ooo#", "..#ooo#", "..#ooo#",  "..#ooo#",   "..#####",
};

const char* const sizeRows[] = {
    ".......#",      "......#o#",      ".....#ooo#",      "....###o###",    ".......o",      "...#...o...#",
    "..##...o...##", ".#o#########o#", "#ooooooooooooo#", ".#o#########o#", "..##...o...##", "...#...o...#",
    ".......o",      "....###o###",    ".....#ooo#",      "......#o#",      ".......#",
};

const char* const iconRows[] = {
    "################", "#oooooooooooooo#", "#o############o#", "#o#oooooooooo#o#",
    "#o#oooooooooo#o#", "#o#oooooooooo#o#", "#o#oooooooooo#o#", "#o#oooooooooo#o#",
    "#o#oooooooooo#o#", "#o#oooooooooo#o#", "#o#oooooooooo#o#", "#o#oooooooooo#o#",
    "#o#oooooooooo#o#", "#o############o#", "#oooooooooooooo#", "################",
};

const char* const sizeNwseRows[] = {
    "#######",           "#ooooo#",           "#oooo#",
    "#ooooo#",           "#oo#ooo#",          "#o#.#ooo#",
    "##...#ooo#",        "......#ooo#",       ".......#ooo#...##",
    "........#ooo#.#o#", ".........#ooo#oo#", "..........#ooooo#",
    "...........#oooo#", "..........#ooooo#", "..........#######",
};

const char* const sizeNeswRows[] = {
    "..........#######",
    "..........#ooooo#",
    "...........#oooo#",
    "..........#ooooo#",
    ".........#ooo#oo#",
    "........#ooo#.#o#",
    ".......#ooo#...##",
    "......#ooo#",
    "##...#ooo#",
    "#o#.#ooo#",
    "#oo#ooo#",
    "#ooooo#",
    "#oooo#",
    "#ooooo#",
    "#######",
};

const char* const sizeWeRows[] = {
    "....#...........#",    "...##...........##",    "..#o#############o#",
    ".#ooooooooooooooooo#", "#ooooooooooooooooooo#", ".#ooooooooooooooooo#",
    "..#o#############o#",  "...##...........##",    "....#...........#",
};

const char* const sizeNsRows[] = {
    "....#",  "...#o#", "..#ooo#", ".#ooooo#", "####o####", "...#o#",    "...#o#",   "...#o#",  "...#o#", "...#o#",
    "...#o#", "...#o#", "...#o#",  "...#o#",   "...#o#",    "####o####", ".#ooooo#", "..#ooo#", "...#o#", "....#",
};

// Takes the array by reference so that its length is deduced; a plain pointer would not compile.
// Adding or removing a row therefore updates rowCount by itself: arrowRows gives 19.
template <int N>
constexpr int countOf(const char* const (&)[N]) {
    return N;
}

// The arrow must stay first, since systemCursorShape falls back to entry 0. A hot spot has to move
// with its picture when rows or columns are added before it: the cross has its centre at column 8
// of row 8, hence 8, 8.
const CursorPicture pictures[] = {
    {32512 /* IDC_ARROW */, 0, 0, arrowRows, countOf(arrowRows)},
    {32513 /* IDC_IBEAM */, 3, 8, ibeamRows, countOf(ibeamRows)},
    {32514 /* IDC_WAIT */, 7, 10, waitRows, countOf(waitRows)},
    {32515 /* IDC_CROSS */, 8, 8, crossRows, countOf(crossRows)},
    {32516 /* IDC_UPARROW */, 4, 0, upArrowRows, countOf(upArrowRows)},
    {32640 /* IDC_SIZE */, 7, 8, sizeRows, countOf(sizeRows)},
    {32641 /* IDC_ICON */, 7, 7, iconRows, countOf(iconRows)},
    {32642 /* IDC_SIZENWSE */, 8, 7, sizeNwseRows, countOf(sizeNwseRows)},
    {32643 /* IDC_SIZENESW */, 8, 7, sizeNeswRows, countOf(sizeNeswRows)},
    {32644 /* IDC_SIZEWE */, 10, 4, sizeWeRows, countOf(sizeWeRows)},
    {32645 /* IDC_SIZENS */, 4, 10, sizeNsRows, countOf(sizeNsRows)},
};

// Builds the ground that both kinds of cursor start from, with the hot spot at 0, 0 until the
// caller sets it.
display::CursorShape transparentShape(int width, int height) {
    // Each row is padded to whole 16-bit words: a width of 32 takes 4 bytes, a width of 33 takes
    // 6.
    int rowBytes = (width + 15) / 16 * 2;
    display::CursorShape shape{width, height, 0, 0, {}, {}};
    // An AND bit of 1 with an XOR bit of 0 leaves the screen pixel as it is, so these fills make
    // every pixel transparent.
    shape.andMask.assign(static_cast<size_t>(rowBytes) * height, 0xFF);
    shape.xorMask.assign(static_cast<size_t>(rowBytes) * height, 0x00);
    return shape;
}

// Works only on shapes 32 pixels wide, because the stride is fixed at RowBytes, and checks no
// bounds; the caller keeps x and y below CursorSize.
void setPixel(display::CursorShape& shape, int x, int y, bool andBit, bool xorBit) {
    size_t index = static_cast<size_t>(y) * RowBytes + x / 8;
    // The leftmost pixel is the highest bit of its byte. For x = 10, y = 2 the index is 2 * 4 + 1
    // = 9 and the bit is 0x80 >> 2 = 0x20.
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    shape.andMask[index] = static_cast<uint8_t>(andBit ? shape.andMask[index] | bit : shape.andMask[index] & ~bit);
    shape.xorMask[index] = static_cast<uint8_t>(xorBit ? shape.xorMask[index] | bit : shape.xorMask[index] & ~bit);
}

display::CursorShape shapeOfPicture(const CursorPicture& picture) {
    display::CursorShape shape = transparentShape(CursorSize, CursorSize);
    shape.hotX = picture.hotX;
    shape.hotY = picture.hotY;
    // Rows beyond the picture's last stay transparent, and a picture taller than the cell is cut
    // off at the bottom.
    for (int y = 0; y < picture.rowCount && y < CursorSize; ++y) {
        const char* row = picture.rows[y];
        for (int x = 0; row[x] && x < CursorSize; ++x) {
            // Clearing the AND bit blanks the screen pixel, and the XOR bit then picks the colour:
            // 0 gives black, 1 gives white. A character other than these two leaves the ground
            // showing.
            if (row[x] == '#')
                setPixel(shape, x, y, false, false);
            else if (row[x] == 'o')
                setPixel(shape, x, y, false, true);
        }
    }
    return shape;
}

}   // namespace

display::CursorShape systemCursorShape(WORD id) {
    for (const CursorPicture& picture : pictures)
        if (picture.id == id) return shapeOfPicture(picture);
    // An unknown id still yields a usable shape, so a caller that must tell the two cases apart
    // has to ask isSystemCursorId.
    return shapeOfPicture(pictures[0]);
}

// Takes size, hot spot and both masks from the resource, without the 32 x 32 limit of the
// pictures.
display::CursorShape resourceCursorShape(const CursorResource& resource) {
    display::CursorShape shape = transparentShape(resource.width, resource.height);
    shape.hotX = resource.hotX;
    shape.hotY = resource.hotY;
    // The byte count comes from the shape, not the resource, so each resource mask must hold at
    // least that much, with rows padded to 16 bits: 128 bytes for 32 x 32. Rows keep their order.
    std::memcpy(shape.andMask.data(), resource.andMask, shape.andMask.size());
    std::memcpy(shape.xorMask.data(), resource.xorMask, shape.xorMask.size());
    return shape;
}

bool isSystemCursorId(WORD id) {
    for (const CursorPicture& picture : pictures)
        if (picture.id == id) return true;
    return false;
}

}   // namespace user
}   // namespace platform
