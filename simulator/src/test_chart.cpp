// The built-in test chart: its features, each a box of the page that paints
// its own columns of a row in integer arithmetic (the positions are those of
// test_chart.h), the keys that tell a scan which rows paint alike, and the
// pixel arithmetic that tells a test where a feature lands.
#include "simulator/test_chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "chart_font.h"
#include "simulator/scan_pass.h"

namespace simulator {
namespace chart {

namespace {

// Millimetres to position units, rounded to the nearest (constexpr, so that
// constants of the hot paths are worked out at compile time).
constexpr int64_t units(double mm) {
    return mm >= 0 ? int64_t(mm * PositionUnitsPerMm + 0.5) : -int64_t(-mm * PositionUnitsPerMm + 0.5);
}

constexpr Rgb White = {255, 255, 255};
constexpr Rgb Black = {0, 0, 0};

Rgb grey(int level) { return Rgb{uint8_t(level), uint8_t(level), uint8_t(level)}; }

void put(uint8_t* rgb, Rgb c) { rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b; }

// Hue h of [0, HueSteps) at full saturation and value.
constexpr int HueSteps = 1536;
Rgb computeHue(int h) {
    const int sector = h / 256, f = h % 256;
    const uint8_t up = uint8_t(f), down = uint8_t(255 - f);
    switch (sector) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
    }
}

// The tables of the hues and of the angles, made at their first use (not
// at every start of the program).  The round features look them up once a
// row and hand them to the per-pixel functions below, which inline.
constexpr int AngleSteps = 4096, AtanSteps = 1024;
struct Tables {
    Rgb hue[HueSteps];
    // the arctangent of i / AtanSteps in AngleSteps to the turn
    int atan[AtanSteps + 1];
};

const Tables& tables() {
    static const Tables t = [] {
        Tables made{};
        for (int k = 0; k < HueSteps; ++k) made.hue[k] = computeHue(k);
        for (int i = 0; i <= AtanSteps; ++i)
            made.atan[i] = int(std::lround(std::atan(double(i) / AtanSteps) * AngleSteps / (2 * M_PI)));
        return made;
    }();
    return t;
}

Rgb hueColour(int h) { return tables().hue[size_t(h)]; }

// The angle of (dx, dy) in AngleSteps to the turn, clockwise on the page
// from the right: an octant and an arctangent table of the smaller
// component over the larger.  The quotient is taken in 32 bits where it
// fits (every round feature's), which is the same quotient, sooner.
inline int angleOf(const Tables& t, int64_t dx, int64_t dy) {
    const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    if (ax == 0 && ay == 0) return 0;
    const int64_t small = std::min(ax, ay), large = std::max(ax, ay);
    constexpr int64_t Fits = int64_t(1) << 22;   // small * AtanSteps < 2^32
    const size_t ratio =
        large < Fits ? size_t(uint32_t(small * AtanSteps) / uint32_t(large)) : size_t(small * AtanSteps / large);
    // angle within the first quadrant
    int a = ax >= ay ? t.atan[ratio] : AngleSteps / 4 - t.atan[ratio];
    if (dx < 0) a = AngleSteps / 2 - a;
    if (dy < 0) a = AngleSteps - a;
    return a % AngleSteps;
}

// A box of the page [left, right) x [top, bottom) in position units that
// paints the columns of its rows; white around it.
class Feature {
public:
    Feature(int64_t left, int64_t top, int64_t right, int64_t bottom, bool varies = false)
        : left(left), top(top), right(right), bottom(bottom), varies(varies) {}
    virtual ~Feature() = default;
    // Paints row y at the positions xs[0..n), all inside the box.
    virtual void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const = 0;
    // Where the feature's rows may change, beyond its top and bottom.
    virtual void edgesDown(std::vector<uint64_t>&) const {}

    const int64_t left, top, right, bottom;
    // every row differs from the next: no band of rows paints alike
    const bool varies;
};

class Solid : public Feature {
public:
    Solid(double l, double t, double r, double b, Rgb c) : Feature(units(l), units(t), units(r), units(b)), c_(c) {}
    void paint(int64_t, const uint64_t*, size_t n, uint8_t* rgb) const override {
        for (size_t i = 0; i < n; ++i) put(rgb + 3 * i, c_);
    }

private:
    Rgb c_;
};

// Cells `width` wide from the left, the colour of each from a table.
class Cells : public Feature {
public:
    Cells(double l, double t, double b, double width, std::vector<Rgb> colours)
        : Feature(units(l), units(t), units(l) + int64_t(colours.size()) * units(width), units(b)),
          width_(units(width)),
          colours_(std::move(colours)) {}
    void paint(int64_t, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        for (size_t i = 0; i < n; ++i) put(rgb + 3 * i, colours_[size_t((int64_t(xs[i]) - left) / width_)]);
    }

private:
    int64_t width_;
    std::vector<Rgb> colours_;
};

// A colour for each position across, from a level (x - left) * levels / width.
class Across : public Feature {
public:
    Across(double l, double t, double r, double b, int levels, Rgb (*colour)(int))
        : Feature(units(l), units(t), units(r), units(b)), levels_(levels), colour_(colour) {}
    void paint(int64_t, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        const int64_t span = right - left;
        for (size_t i = 0; i < n; ++i) put(rgb + 3 * i, colour_(int((int64_t(xs[i]) - left) * levels_ / span)));
    }

private:
    int levels_;
    Rgb (*colour_)(int);
};

constexpr int64_t tickLength(int64_t k) {
    return units(k % 10 == 0 ? ScaleTickLength10Mm : k % 5 == 0 ? ScaleTickLength5Mm : ScaleTickLengthMm);
}

// Ticks across the top (down from the frame) or down the left (across
// from it); tick k of a millimetre covers [k, k + ScaleTickMm).
class Scale : public Feature {
public:
    explicit Scale(bool across)
        : Feature(across ? units(ScaleFirstMm) : units(ScaleBaseMm), across ? units(ScaleBaseMm) : units(ScaleFirstMm),
                  across ? units(ScaleLastAcrossMm + ScaleTickMm) : units(ScaleBaseMm + ScaleTickLength10Mm),
                  across ? units(ScaleBaseMm + ScaleTickLength10Mm) : units(ScaleLastDownMm + ScaleTickMm)),
          across_(across) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        constexpr int64_t mm = units(1), width = units(ScaleTickMm), first = units(ScaleFirstMm);
        if (across_) {
            for (size_t i = 0; i < n; ++i) {
                const int64_t from = int64_t(xs[i]) - first;
                const bool tick = from % mm < width && y - top < tickLength(ScaleFirstMm + from / mm);
                put(rgb + 3 * i, tick ? Black : White);
            }
            return;
        }
        const int64_t from = y - first;
        const bool onTick = from % mm < width;
        const int64_t reach = left + tickLength(ScaleFirstMm + from / mm);
        for (size_t i = 0; i < n; ++i) put(rgb + 3 * i, onTick && int64_t(xs[i]) < reach ? Black : White);
    }
    void edgesDown(std::vector<uint64_t>& e) const override {
        if (across_) {
            for (double length : {ScaleTickLengthMm, ScaleTickLength5Mm})
                e.push_back(uint64_t(units(ScaleBaseMm + length)));
            return;
        }
        for (int k = ScaleFirstMm; k <= ScaleLastDownMm; ++k) {
            e.push_back(uint64_t(units(k)));
            e.push_back(uint64_t(units(k + ScaleTickMm)));
        }
    }

private:
    bool across_;
};

// A cross in a square ring.
class Registration : public Feature {
public:
    Registration(double cx, double cy)
        : Feature(units(cx - RegistrationArmMm), units(cy - RegistrationArmMm), units(cx + RegistrationArmMm),
                  units(cy + RegistrationArmMm)),
          cx_(units(cx)),
          cy_(units(cy)) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        const int64_t dy = y - cy_;
        for (size_t i = 0; i < n; ++i) {
            const int64_t dx = int64_t(xs[i]) - cx_;
            put(rgb + 3 * i, onBar(dx) || onBar(dy) || onRing(dx, dy) ? Black : White);
        }
    }
    void edgesDown(std::vector<uint64_t>& e) const override {
        for (double d : {-RegistrationRingMm, 0.0, RegistrationRingMm}) {
            e.push_back(uint64_t(cy_ + units(d - RegistrationLineMm / 2)));
            e.push_back(uint64_t(cy_ + units(d + RegistrationLineMm / 2)));
        }
    }

private:
    static bool within(int64_t d, int64_t half) { return d >= -half && d < half; }
    static bool onBar(int64_t d) {
        constexpr int64_t half = units(RegistrationLineMm / 2);
        return within(d, half);
    }
    static bool onRing(int64_t dx, int64_t dy) {
        constexpr int64_t outer = units(RegistrationRingMm + RegistrationLineMm / 2);
        constexpr int64_t inner = units(RegistrationRingMm - RegistrationLineMm / 2);
        return within(dx, outer) && within(dy, outer) && !(within(dx, inner) && within(dy, inner));
    }
    int64_t cx_, cy_;
};

// Round features: a box of RoundRadiusMm around a centre; each row varies.
class Round : public Feature {
public:
    explicit Round(double cx)
        : Feature(units(cx - RoundRadiusMm), units(RoundCentreDownMm - RoundRadiusMm), units(cx + RoundRadiusMm),
                  units(RoundCentreDownMm + RoundRadiusMm), true),
          cx_(units(cx)),
          cy_(units(RoundCentreDownMm)),
          r2_(units(RoundRadiusMm) * units(RoundRadiusMm)) {}

protected:
    int64_t cx_, cy_, r2_;
};

class Wheel : public Round {
public:
    Wheel() : Round(WheelCentreMm), inverse_((int64_t(1024) << 32) / r2_) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        static const std::vector<int> saturation = [] {
            // saturation grows with the radius: sqrt of the squared radius's fraction
            std::vector<int> t(1025);
            for (size_t i = 0; i < t.size(); ++i) t[i] = int(std::lround(std::sqrt(double(i) / 1024) * 256));
            return t;
        }();
        const Tables& t = tables();
        const int64_t dy = y - cy_;
        for (size_t i = 0; i < n; ++i) {
            const int64_t dx = int64_t(xs[i]) - cx_, d2 = dx * dx + dy * dy;
            if (d2 >= r2_) {
                put(rgb + 3 * i, White);
                continue;
            }
            const int s = saturation[size_t((d2 * inverse_) >> 32)];
            const Rgb full = t.hue[size_t(angleOf(t, dx, dy) * HueSteps / AngleSteps)];
            auto mix = [s](uint8_t v) { return uint8_t(255 - (255 - v) * s / 256); };
            put(rgb + 3 * i, Rgb{mix(full.r), mix(full.g), mix(full.b)});
        }
    }

private:
    int64_t inverse_;   // 2^42 / r2: the squared radius's fraction without a division per pixel
};

class Star : public Round {
public:
    Star() : Round(StarCentreMm) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        const Tables& t = tables();
        const int64_t dy = y - cy_;
        for (size_t i = 0; i < n; ++i) {
            const int64_t dx = int64_t(xs[i]) - cx_;
            const bool spoke = dx * dx + dy * dy < r2_ && (angleOf(t, dx, dy) * 2 * StarSpokes / AngleSteps) % 2 == 0;
            put(rgb + 3 * i, spoke ? Black : White);
        }
    }
};

// The square turned by atan(1/10): u and v are the position in the square's
// own axes, scaled by sqrt(101).
class Slanted : public Round {
public:
    Slanted() : Round(SlantedCentreMm) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        constexpr int64_t half = units(SlantedHalfMm) * 10;
        const int64_t dy = y - cy_;
        for (size_t i = 0; i < n; ++i) {
            const int64_t dx = int64_t(xs[i]) - cx_;
            const int64_t u = 10 * dx + dy, v = 10 * dy - dx;
            put(rgb + 3 * i, std::llabs(u) < half && std::llabs(v) < half ? grey(SlantedLevel) : White);
        }
    }
};

// A photograph-like scene: a sky from blue at the top to a warm haze at the
// bottom, with soft round shapes blended in by (1 - (d/r)^2)^2.  A row
// blends only the shapes it crosses, each over the columns it covers.
class Photo : public Feature {
public:
    Photo() : Feature(units(PhotoLeftMm), units(PhotoTopMm), units(PhotoRightMm), units(PhotoBottomMm), true) {
        for (const BlobMm& b : BlobsMm) {
            const int64_t r = units(b.rMm);
            blobs_.push_back({units(b.xMm),
                              units(b.yMm),
                              r,
                              r * r,
                              (int64_t(256) << 32) / (r * r),
                              {b.colour[0], b.colour[1], b.colour[2]}});
        }
    }
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        const int64_t down = (y - top) * 256 / (bottom - top);
        auto sky = [down](int a, int b) { return int(a + (b - a) * down / 256); };
        const Rgb base{uint8_t(sky(70, 250)), uint8_t(sky(120, 200)), uint8_t(sky(220, 150))};
        for (size_t i = 0; i < n; ++i) put(rgb + 3 * i, base);
        for (const Blob& b : blobs_) {
            const int64_t dy = y - b.y;
            if (dy <= -b.r || dy >= b.r) continue;
            const uint64_t* from = std::lower_bound(xs, xs + n, uint64_t(std::max<int64_t>(0, b.x - b.r)));
            const uint64_t* to = std::lower_bound(from, xs + n, uint64_t(b.x + b.r));
            for (const uint64_t* x = from; x < to; ++x) {
                const int64_t dx = int64_t(*x) - b.x, d2 = dx * dx + dy * dy;
                if (d2 >= b.r2) continue;
                const int64_t t = 256 - ((d2 * b.inverse) >> 32), w = t * t / 256;
                uint8_t* p = rgb + 3 * (x - xs);
                for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] + (b.colour[k] - p[k]) * w / 256);
            }
        }
    }

private:
    struct BlobMm {
        double xMm, yMm, rMm;
        int colour[3];
    };
    static constexpr BlobMm BlobsMm[] = {{40, 160, 12, {255, 236, 160}},
                                         {70, 210, 40, {60, 130, 50}},
                                         {120, 215, 35, {90, 110, 40}},
                                         {95, 178, 9, {200, 40, 50}},
                                         {110, 172, 6, {240, 190, 150}}};
    struct Blob {
        int64_t x, y, r, r2;
        int64_t inverse;   // 2^40 / r2: the weight without a division per pixel
        int colour[3];
    };
    std::vector<Blob> blobs_;
};

// Group g of line pairs, across (vertical lines) or down (horizontal ones).
class LinePairGroup : public Feature {
public:
    LinePairGroup(int g, bool vertical)
        : Feature(vertical ? units(VerticalPairsLeftMm) : units(HorizontalPairsLeftMm),
                  units(LinePairsTopMm + g * LinePairGroupPitchMm),
                  vertical ? units(VerticalPairsLeftMm) + (2 * LinePairs - 1) * units(LinePairWidthsMm[g])
                           : units(HorizontalPairsRightMm),
                  vertical ? units(LinePairsTopMm + g * LinePairGroupPitchMm + LinePairGroupHeightMm)
                           : units(LinePairsTopMm + g * LinePairGroupPitchMm) +
                                 (2 * LinePairs - 1) * units(LinePairWidthsMm[g])),
          width_(units(LinePairWidthsMm[g])),
          vertical_(vertical) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        if (!vertical_) {
            const Rgb c = (y - top) % (2 * width_) < width_ ? Black : White;
            for (size_t i = 0; i < n; ++i) put(rgb + 3 * i, c);
            return;
        }
        for (size_t i = 0; i < n; ++i)
            put(rgb + 3 * i, (int64_t(xs[i]) - left) % (2 * width_) < width_ ? Black : White);
    }
    void edgesDown(std::vector<uint64_t>& e) const override {
        if (vertical_) return;
        for (int64_t at = top; at < bottom; at += width_) e.push_back(uint64_t(at));
    }

private:
    int64_t width_;
    bool vertical_;
};

// One line of text: the dot columns of its characters, bit r for row r.
std::vector<uint16_t> dotColumns(const char* utf8) {
    std::vector<uint16_t> columns;
    for (char32_t c : codePoints(utf8)) {
        const Glyph* g = findGlyph(c);
        if (!g) continue;
        for (int column = 0; column < g->columns; ++column) {
            uint16_t bits = 0;
            for (int row = 0; row < GlyphRows; ++row)
                if ((g->rows[row] >> (g->columns - 1 - column)) & 1) bits = uint16_t(bits | 1u << row);
            columns.push_back(bits);
        }
    }
    return columns;
}

class Text : public Feature {
public:
    Text(const TextLine& line, std::vector<uint16_t> columns)
        : Feature(units(line.leftMm), units(line.topMm),
                  units(line.leftMm) + int64_t(columns.size()) * units(line.dotMm),
                  units(line.topMm) + GlyphRows * units(line.dotMm)),
          dot_(units(line.dotMm)),
          columns_(std::move(columns)) {}
    void paint(int64_t y, const uint64_t* xs, size_t n, uint8_t* rgb) const override {
        const unsigned row = unsigned((y - top) / dot_);
        for (size_t i = 0; i < n; ++i)
            put(rgb + 3 * i, (columns_[size_t((int64_t(xs[i]) - left) / dot_)] >> row) & 1 ? Black : White);
    }
    void edgesDown(std::vector<uint64_t>& e) const override {
        for (int row = 1; row < GlyphRows; ++row) e.push_back(uint64_t(top + row * dot_));
    }
    bool dot(int column, int row) const {
        return column >= 0 && size_t(column) < columns_.size() && row >= 0 && row < GlyphRows &&
               ((columns_[size_t(column)] >> row) & 1);
    }

private:
    int64_t dot_;
    std::vector<uint16_t> columns_;
};

std::vector<Rgb> levels(int count, int from, int step) {
    std::vector<Rgb> colours;
    for (int k = 0; k < count; ++k) colours.push_back(grey(from + k * step));
    return colours;
}

struct Chart {
    std::vector<std::unique_ptr<Feature>> features;
    std::vector<const Text*> text;
    // the edges of the bands down the page, and whether each band's rows vary
    std::vector<uint64_t> down;
    std::vector<bool> bandVaries;
};

template <typename T, typename... Args>
T* add(Chart& chart, Args&&... args) {
    chart.features.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return static_cast<T*>(chart.features.back().get());
}

void addFeatures(Chart& c) {
    const double inTop = FrameTopMm + FrameLineMm, inBottom = FrameBottomMm - FrameLineMm;
    add<Solid>(c, FrameLeftMm, FrameTopMm, FrameRightMm, inTop, Black);
    add<Solid>(c, FrameLeftMm, inBottom, FrameRightMm, FrameBottomMm, Black);
    add<Solid>(c, FrameLeftMm, inTop, FrameLeftMm + FrameLineMm, inBottom, Black);
    add<Solid>(c, FrameRightMm - FrameLineMm, inTop, FrameRightMm, inBottom, Black);
    add<Scale>(c, true);
    add<Scale>(c, false);
    for (const auto& centre : RegistrationCentresMm) add<Registration>(c, centre[0], centre[1]);
    add<Cells>(c, PatchesLeftMm, PatchesTopMm, PatchesBottomMm, PatchWidthMm,
               std::vector<Rgb>(std::begin(PatchColours), std::end(PatchColours)));
    add<Cells>(c, StepsLeftMm, StepsTopMm, StepsBottomMm, StepWidthMm, levels(StepCount, 0, StepLevel));
    add<Across>(c, RampLeftMm, RampTopMm, RampRightMm, RampBottomMm, 255, grey);
    add<Across>(c, RampLeftMm, SpectrumTopMm, RampRightMm, SpectrumBottomMm, HueSteps, hueColour);
    add<Wheel>(c);
    add<Star>(c);
    add<Slanted>(c);
    add<Photo>(c);
    for (int g = 0; g < LinePairGroups; ++g) {
        add<LinePairGroup>(c, g, true);
        add<LinePairGroup>(c, g, false);
    }
    add<Cells>(c, ShadowsLeftMm, ToneStepsTopMm, ToneStepsBottomMm, ToneStepWidthMm,
               levels(ToneSteps, 0, ToneStepLevel));
    add<Cells>(c, HighlightsLeftMm, ToneStepsTopMm, ToneStepsBottomMm, ToneStepWidthMm,
               levels(ToneSteps, 255 - (ToneSteps - 1) * ToneStepLevel, ToneStepLevel));
    for (const TextLine& line : TextLines) c.text.push_back(add<Text>(c, line, dotColumns(line.utf8)));
}

void addBands(Chart& c) {
    for (const auto& f : c.features) {
        c.down.push_back(uint64_t(f->top));
        c.down.push_back(uint64_t(f->bottom));
        f->edgesDown(c.down);
    }
    std::sort(c.down.begin(), c.down.end());
    c.down.erase(std::unique(c.down.begin(), c.down.end()), c.down.end());
    // band i runs from down[i - 1] (or 0) to down[i]
    c.bandVaries.assign(c.down.size() + 1, false);
    for (size_t i = 1; i < c.down.size(); ++i)
        for (const auto& f : c.features)
            if (f->varies && int64_t(c.down[i - 1]) >= f->top && int64_t(c.down[i]) <= f->bottom)
                c.bandVaries[i] = true;
}

const Chart& theChart() {
    static const Chart chart = [] {
        Chart c;
        addFeatures(c);
        addBands(c);
        return c;
    }();
    return chart;
}

}   // namespace

std::vector<char32_t> codePoints(const char* utf8) {
    std::vector<char32_t> out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        const int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        char32_t c = extra ? char32_t(*p & (0x3F >> extra)) : *p;
        ++p;
        for (int k = 0; k < extra && (*p & 0xC0) == 0x80; ++k, ++p) c = c << 6 | (*p & 0x3F);
        out.push_back(c);
    }
    return out;
}

int glyphColumns(char32_t c) {
    const Glyph* g = findGlyph(c);
    return g ? g->columns : 0;
}

bool textDot(int line, int column, int row) {
    const Chart& c = theChart();
    return line >= 0 && line < TextLineCount && c.text[size_t(line)]->dot(column, row);
}

void paintRow(uint64_t y, const std::vector<uint64_t>& columns, uint8_t* rgb) {
    std::memset(rgb, 255, columns.size() * 3);
    for (const auto& f : theChart().features) {
        if (int64_t(y) < f->top || int64_t(y) >= f->bottom) continue;
        const size_t from =
            size_t(std::lower_bound(columns.begin(), columns.end(), uint64_t(f->left)) - columns.begin());
        const size_t to =
            size_t(std::lower_bound(columns.begin(), columns.end(), uint64_t(f->right)) - columns.begin());
        if (from < to) f->paint(int64_t(y), &columns[from], to - from, rgb + 3 * from);
    }
}

uint64_t rowKey(uint64_t y) {
    const Chart& c = theChart();
    const size_t band = size_t(std::upper_bound(c.down.begin(), c.down.end(), y) - c.down.begin());
    // rows of a varying band each paint alike only to themselves; their
    // keys lie beyond every band's
    return c.bandVaries[band] ? (uint64_t(1) << 40) + y : band;
}

Rgb colourAtMm(double xMm, double yMm) { return testChartColour(uint64_t(units(xMm)), uint64_t(units(yMm))); }

uint32_t firstPixelFrom(double mm, uint32_t sampling) {
    const uint64_t position = uint64_t(std::max<int64_t>(0, units(mm)));
    uint32_t pixel = pixelHolding(mm, sampling);
    while (pixel > 0 && samplePosition(pixel - 1, sampling) >= position) --pixel;
    while (samplePosition(pixel, sampling) < position) ++pixel;
    return pixel;
}

uint32_t pixelHolding(double mm, uint32_t sampling) {
    const uint64_t position = uint64_t(std::max<int64_t>(0, units(mm)));
    return uint32_t(position * sampling / (uint64_t(PositionUnitsPerInch) * 100));
}

}   // namespace chart

Rgb testChartColour(uint64_t x, uint64_t y) {
    uint8_t rgb[3];
    chart::paintRow(y, {x}, rgb);
    return Rgb{rgb[0], rgb[1], rgb[2]};
}

}   // namespace simulator
