/* Reading the scan options into a ScanParams block. */
#include "scan_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "batch_pattern.h"
#include "driver_session.h"
#include "failure.h"
#include "param_check.h"
#include "text_layer.h"

namespace host {

namespace {

// Turns the parsed options into a ScanRequest and then into a parameter block for the driver.
// readScanRequest and decidePageCount settle what the line alone can tell; checkModelHasOptions
// and buildScanParams also need the model's information block, so they come later. buildScanParams
// lays the options over a copy of the starting block and settles the area last, because its pixels
// depend on resolution, zoom and source. The checks return false with a message in error, and an
// option that was not given leaves the block's value alone. The help and the option list are
// printed from the same blocks.
constexpr long MaxPages = 1000000;
constexpr long PagesPerDriverRun = 99;        // the most a block's pageCount holds
constexpr unsigned MaxDataTypes = 16;         // entries of the information block's type list
constexpr unsigned WidthStep = 8;             // area widths are a multiple of it
const std::string StandardOutputName = "-";   // as FILE or -o: standard output, as everywhere

// The whole text must be one decimal number: "12x" fails because the end pointer stops at the x.
// errno is cleared first because strtol sets it on overflow but does not reset it on success.
// value may be changed even when the result is false.
bool parseLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0;
}

// strtod also reads "inf" and "nan" and turns a number too large into infinity, so the finite
// check is needed besides the end check. Negative distances are refused.
bool parseMillimetres(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value) && value >= 0;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char holds for bytes above 127 where
    // char is signed; hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The separator goes in front of a name once the text is no longer empty, so an empty list gives
// an empty text.
std::string nameList(const std::vector<CodeName>& names, const char* separator = ", ") {
    std::string text;
    for (const CodeName& n : names) text += (text.empty() ? "" : separator) + std::string(n.name);
    return text;
}

std::string millimetreText(double mm) {
    char text[32];
    snprintf(text, sizeof text, "%.1f", mm);
    return text;
}

// A numeric option into a word field; values outside 16 bits are usage errors.
bool setWordOption(const ParsedOptions& o, const char* name, Bytes& p, unsigned offset, std::string& error) {
    // An option not given counts as success and leaves the field as the starting block had it. The
    // callers rely on this to chain the setters with || and stop at the first failure.
    if (!o.has(name)) return true;
    long value = 0;
    // The range is that of the 16-bit field; a larger number would lose its upper bits in the
    // block. Whether the model offers the value is not checked here.
    if (!parseLong(o.value(name), value) || value < 0 || value > 0xFFFF)
        return fail(error, std::string(name) + " needs a whole number, not '" + o.value(name) + "'");
    setWord(p, offset, static_cast<unsigned>(value));
    return true;
}

// A signed step (brightness, sharpness) into its byte.
bool setSignedOption(const ParsedOptions& o, const char* name, Bytes& p, unsigned offset, std::string& error) {
    if (!o.has(name)) return true;
    long value = 0;
    if (!parseLong(o.value(name), value) || value < -128 || value > 127)
        return fail(error, std::string(name) + " needs a small whole number, not '" + o.value(name) + "'");
    // Stored in two's complement: -3 becomes 0xFD, which printAllOptions turns back with
    // signedByteAt. The limits above are those of the byte, not of the model.
    setByte(p, offset, static_cast<unsigned>(value) & 0xFF);
    return true;
}

// `word` must match the width of the field at `offset`: the data type is a word, while the
// halftone, dropout, gamma and colour correction choices are bytes. An unknown name leaves the
// block alone and is refused with the names that exist.
bool setNamedValue(const char* name, const std::string& value, const std::vector<CodeName>& names, Bytes& p,
                   unsigned offset, bool word, std::string& error) {
    const CodeName* found = findByName(names, value);
    if (!found) return fail(error, std::string(name) + " is one of " + nameList(names) + ", not '" + value + "'");
    if (word)
        setWord(p, offset, found->code);
    else
        setByte(p, offset, found->code);
    return true;
}

bool setNamedOption(const ParsedOptions& o, const char* name, const std::vector<CodeName>& names, Bytes& p,
                    unsigned offset, bool word, std::string& error) {
    return !o.has(name) || setNamedValue(name, o.value(name), names, p, offset, word, error);
}

// Both axes from one option, or each from its own.
bool setPair(const ParsedOptions& o, const char* both, const char* x, const char* y, Bytes& p, unsigned linkedOffset,
             unsigned xOffset, unsigned yOffset, std::string& error) {
    // The shared option is written first and the single axes after it, so an axis option wins
    // whatever the order on the line. --resolution 300 with --resolution-y 600 gives 300 x 600.
    if (!setWordOption(o, both, p, xOffset, error) || !setWordOption(o, both, p, yOffset, error)) return false;
    if (!setWordOption(o, x, p, xOffset, error) || !setWordOption(o, y, p, yOffset, error)) return false;
    // The linked flag follows from the two final values, so 300 x 600 clears it, and an axis
    // option that makes both equal sets it. With none of the three options given, the starting
    // block's flag is kept.
    if (o.has(both) || o.has(x) || o.has(y)) setByte(p, linkedOffset, wordAt(p, xOffset) == wordAt(p, yOffset) ? 1 : 0);
    return true;
}

// What is left from start to the end of the source, cut to the model's limit; a limit of 0xFFFF
// means there is none. An extent of 2550 from 550 leaves 2000, and a limit of 1500 makes that
// 1500. A start past the end gives 0 instead of wrapping round.
unsigned cappedExtent(unsigned extent, unsigned start, unsigned limit) {
    unsigned rest = extent > start ? extent - start : 0;
    return limit != 0xFFFF && limit < rest ? limit : rest;
}

bool areaGiven(const ParsedOptions& o) {
    return o.has("--area") || o.has("-l") || o.has("-t") || o.has("-x") || o.has("-y");
}

// The name used in the messages about the area. The order of the tests is that of sourceOf in
// scan_command.cpp, so a block with both flags set is named the same way in both places.
const char* sourceName(const Bytes& p) {
    return byteAt(p, params::UseTransparencyUnit) ? "transparency unit"
           : byteAt(p, params::UseFeeder)         ? "feeder"
                                                  : "document table";
}

bool setPixelArea(const ParsedOptions& o, Bytes& p, std::string& error) {
    std::stringstream items(o.value("--area"));
    std::string item;
    std::vector<long> values;
    bool readable = true;
    while (std::getline(items, item, ',')) {
        long v = 0;
        // Once one item is bad the result stays false, but the items are still counted. An empty
        // item, as in "0,,800,600", is bad because parseLong refuses empty text.
        readable = readable && parseLong(item, v) && v >= 0 && v <= 0xFFFF;
        values.push_back(v);
    }
    if (!readable || values.size() != 4)
        return fail(error, "--area is LEFT,TOP,WIDTH,HEIGHT in output pixels, not '" + o.value("--area") + "'");
    const unsigned offsets[4] = {params::AreaLeft, params::AreaTop, params::AreaWidth, params::AreaHeight};
    // The order of the offsets is the order of the numbers on the line. The values are stored as
    // given: unlike the millimetre form, they are not compared with the source or rounded here.
    for (int i = 0; i < 4; ++i) setWord(p, offsets[i], static_cast<unsigned>(values[i]));
    return true;
}

// The area from millimetres, checked in millimetres so the refusal speaks
// the person's units.
bool setMillimetreArea(const ParsedOptions& o, const Bytes& info, Bytes& p, std::string& error) {
    // Left, top, width, height. A left or top not given stays 0, the corner of the source; a
    // missing width or height is not taken as 0 but filled in further down.
    double mm[4] = {0, 0, 0, 0};
    const char* names[4] = {"-l", "-t", "-x", "-y"};
    for (int i = 0; i < 4; ++i)
        if (o.has(names[i]) && !parseMillimetres(o.value(names[i]), mm[i]))
            return fail(error,
                        std::string(names[i]) + " needs a distance in millimetres, not '" + o.value(names[i]) + "'");
    // Read from the block being built, so resolution, zoom and source must already be set in it;
    // buildScanParams keeps that order.
    const unsigned rx = wordAt(p, params::ResolutionX), ry = wordAt(p, params::ResolutionY);
    const unsigned zx = wordAt(p, params::ZoomX), zy = wordAt(p, params::ZoomY);
    const Extent extent = sourceExtent(p, info);
    // The reverse of millimetresToPixels. Zoom is in per cent, so 25.4 mm per inch times 100 gives
    // 2540: 2550 pixels at 300 dpi and 100 % are 2550 * 2540 / 30000 = 215.9 mm. A zero resolution
    // or zoom gives 0 instead of a division by zero.
    auto toMm = [](unsigned pixels, unsigned r, unsigned z) { return r && z ? pixels * 2540.0 / (r * z) : 0.0; };
    const double sourceW = toMm(extent.width, rx, zx), sourceH = toMm(extent.height, ry, zy);
    const std::string source =
        std::string("the ") + sourceName(p) + "'s " + millimetreText(sourceW) + " x " + millimetreText(sourceH) + " mm";
    const unsigned left = millimetresToPixels(mm[0], rx, zx), top = millimetresToPixels(mm[1], ry, zy);
    const unsigned minW = wordAt(info, info::MinAreaWidth), minH = wordAt(info, info::MinAreaHeight);
    // The start must leave room for the smallest area the model takes, so a start just inside the
    // edge is refused as well.
    if (left + minW > extent.width) return fail(error, "-l " + o.value("-l") + " mm starts beyond " + source);
    if (top + minH > extent.height) return fail(error, "-t " + o.value("-t") + " mm starts beyond " + source);
    const unsigned widthLimit = wordAt(info, info::OutputWidthLimit),
                   heightLimit = wordAt(info, info::OutputHeightLimit);
    // The largest width and height from this start: the rest of the source or the model's output
    // limit, whichever is smaller.
    const unsigned maxW = cappedExtent(extent.width, left, widthLimit),
                   maxH = cappedExtent(extent.height, top, heightLimit);
    // Without -x or -y the area runs to that maximum. With none of the four options given this
    // makes the default area: the whole source as far as the output limit allows.
    unsigned width = o.has("-x") ? millimetresToPixels(mm[2], rx, zx) : maxW;
    unsigned height = o.has("-y") ? millimetresToPixels(mm[3], ry, zy) : maxH;
    // Names the cause of a refused size: the model's output limit, or the room the source has left
    // after the start. The person can cure the first with a lower resolution or zoom, the second
    // with another start.
    auto limitText = [&](bool fixedLimit, const char* axis, double room, const char* from, const std::string& start) {
        return fixedLimit ? std::string("the model's output ") + axis + " limit at this resolution and zoom"
                          : std::string("the ") + sourceName(p) + " (" + millimetreText(sourceW) + " x " +
                                millimetreText(sourceH) + " mm at this resolution and zoom) leaves " +
                                millimetreText(room) + " mm " + from + " " + start + " mm";
    };
    // The minimum is compared with the width rounded down to a multiple of 8, since that is what
    // gets stored. With a minimum of 20, a width of 23 would be stored as 16 and is refused. The
    // range in the message is turned back into millimetres.
    if (o.has("-x") && (width > maxW || width / 8 * 8 < minW))
        return fail(error, "-x " + o.value("-x") + " mm is outside " + millimetreText(toMm(minW, rx, zx)) + ".." +
                               millimetreText(toMm(maxW, rx, zx)) + " mm: " +
                               limitText(widthLimit != 0xFFFF && maxW == widthLimit, "width", toMm(maxW, rx, zx),
                                         "right of -l", o.value("-l", "0")));
    // Heights are stored unrounded, so the value is compared as it is.
    if (o.has("-y") && (height > maxH || height < minH))
        return fail(error, "-y " + o.value("-y") + " mm is outside " + millimetreText(toMm(minH, ry, zy)) + ".." +
                               millimetreText(toMm(maxH, ry, zy)) + " mm: " +
                               limitText(heightLimit != 0xFFFF && maxH == heightLimit, "height", toMm(maxH, ry, zy),
                                         "below -t", o.value("-t", "0")));
    setWord(p, params::AreaLeft, left);
    setWord(p, params::AreaTop, top);
    // Rounding down keeps the right edge inside the source: 1275 becomes 159 * 8 = 1272.
    setWord(p, params::AreaWidth, width / WidthStep * WidthStep);
    setWord(p, params::AreaHeight, height);
    return true;
}

// One axis of a saved block's area at a new scale: the same place on the
// glass, an edge of the glass that it reached still reached, and within
// the source, the model's output limit and its minimum.  `step` rounds the
// extent down (8 for widths); `clamped` says when a limit cut it.
struct Span {
    // In output pixels along one axis; for the width axis these are left and width, for the other
    // top and height.
    unsigned start, extent;
};
Span rescaleSpan(Span before, unsigned sourceBefore, double scale, unsigned source, unsigned limit, unsigned minimum,
                 unsigned step, bool& clamped) {
    // Rounds to the nearest pixel and stops at 65535, the most a word field of the block holds.
    auto scaled = [scale](unsigned v) { return static_cast<unsigned>(std::min(65535.0, std::floor(v * scale + 0.5))); };
    // Within a step of the far edge counts as reaching it: the width was rounded down to a multiple of 8.
    const bool reachedEdge = before.start + before.extent + step > sourceBefore;
    // The start is settled first because the room depends on it. It is pulled back as far as
    // needed to leave the minimum before the far edge, and becomes 0 when the source is no larger
    // than the minimum.
    Span after = {std::min(scaled(before.start), source > minimum ? source - minimum : 0), 0};
    const unsigned room = source - after.start;
    // An area that reached the edge takes the whole room instead of its scaled size. With a source
    // of 2550 and a width of 2544, doubling the scale gives a room of 5100 and, after rounding,
    // 5096; plain scaling would give 5088 and lose a strip.
    after.extent = reachedEdge ? room : std::min(scaled(before.extent), room);
    // The flag is set here but not cleared, so one variable can gather the answer for both axes.
    if (limit != 0xFFFF && after.extent > limit) {
        after.extent = limit;
        clamped = true;
    }
    // The minimum is applied after the rounding, which could otherwise take the extent below it. A
    // step of 1 leaves heights unrounded.
    after.extent = std::max(minimum, after.extent / step * step);
    return after;
}

// A saved block's area kept as the same place on the glass at a new
// resolution or zoom; widths stay a multiple of 8.
bool rescaleArea(const Bytes& before, const Bytes& info, Bytes& p, std::string& notes) {
    // The scale compares resolution times zoom, new against old. Going from 300 dpi at 100 % to
    // 600 dpi at 50 % gives 30000 / 30000 = 1, so the pixels stay as they are. The arithmetic is
    // in double from the first factor on.
    const double sx = static_cast<double>(wordAt(p, params::ResolutionX)) * wordAt(p, params::ZoomX) /
                      (static_cast<double>(wordAt(before, params::ResolutionX)) * wordAt(before, params::ZoomX));
    const double sy = static_cast<double>(wordAt(p, params::ResolutionY)) * wordAt(p, params::ZoomY) /
                      (static_cast<double>(wordAt(before, params::ResolutionY)) * wordAt(before, params::ZoomY));
    // A zero resolution or zoom in the old block makes the scale infinite or not a number; the
    // area is then left alone. It is also left alone, without a note, when neither axis changes
    // scale.
    if (!std::isfinite(sx) || !std::isfinite(sy) || (sx == 1 && sy == 1)) return true;
    // One extent is measured with the old block and one with the new, because the source has a
    // different size in pixels at each scale.
    const Extent sourceBefore = sourceExtent(before, info), source = sourceExtent(p, info);
    bool clamped = false;
    // The minimum width is raised to at least 8 so that rounding down cannot end at 0; for heights
    // the least is 1.
    const Span x = rescaleSpan({wordAt(before, params::AreaLeft), wordAt(before, params::AreaWidth)},
                               sourceBefore.width, sx, source.width, wordAt(info, info::OutputWidthLimit),
                               std::max(WidthStep, wordAt(info, info::MinAreaWidth)), WidthStep, clamped);
    const Span y = rescaleSpan({wordAt(before, params::AreaTop), wordAt(before, params::AreaHeight)},
                               sourceBefore.height, sy, source.height, wordAt(info, info::OutputHeightLimit),
                               std::max(1u, wordAt(info, info::MinAreaHeight)), 1, clamped);
    setWord(p, params::AreaLeft, x.start);
    setWord(p, params::AreaTop, y.start);
    setWord(p, params::AreaWidth, x.extent);
    setWord(p, params::AreaHeight, y.extent);
    // The area changed without being asked for, so the person is told the new numbers. The note is
    // appended, ends its own line and is printed by the caller once the block is built.
    notes += "the block's area was rescaled to the new resolution and zoom, the same place on the glass: left " +
             std::to_string(x.start) + ", top " + std::to_string(y.start) + ", " + std::to_string(x.extent) + " x " +
             std::to_string(y.extent) + " output pixels" +
             (clamped ? ", cut to the model's output limit at this resolution and zoom" : "") +
             " (give --area or -l -t -x -y to choose another)\n";
    return true;
}

// --mode and --depth onto an image type name.
bool typeFromMode(const std::string& modeText, const std::string& depthText, std::string& type, std::string& error) {
    const std::string mode = lower(modeText);
    // Stays 0 while --depth is absent; the mode's default replaces it below.
    long depth = 0;
    if (!depthText.empty() && !parseLong(depthText, depth)) return fail(error, "--depth needs a number of bits");
    struct Row {
        const char* mode;
        long depth;
        const char* type;
    };
    // Depth alone does not fix the type: 8 is grey256 for grey and 256 for colour, so mode and
    // depth are matched together. The order of the rows is also the order in which the refusal
    // lists the depths.
    static const Row rows[] = {
        {"lineart", 1, "mono"}, {"grey", 2, "grey4"}, {"grey", 4, "grey16"}, {"grey", 8, "grey256"},
        {"colour", 3, "8"},     {"colour", 6, "64"},  {"colour", 8, "256"},  {"colour", 24, "full"},
    };
    // The American spellings are turned into the ones the table uses, so that one comparison is
    // enough from here on.
    const std::string canonical = mode == "gray" ? "grey" : mode == "color" ? "colour" : mode;
    if (canonical != "lineart" && canonical != "grey" && canonical != "colour")
        return fail(error, "--mode is lineart, grey or colour, not '" + modeText + "'");
    // The defaults 1, 8 and 24 are the deepest rows of their modes. "Gray" without --depth thus
    // becomes grey with 8 bits and gives grey256.
    if (depthText.empty()) depth = canonical == "lineart" ? 1 : canonical == "grey" ? 8 : 24;
    // The comma expression stores the type name and then returns true.
    for (const Row& row : rows)
        if (canonical == row.mode && depth == row.depth) return type = row.type, true;
    // Lists the depths of this mode alone: --mode grey --depth 3 is refused with "2, 4, 8".
    std::string allowed;
    for (const Row& row : rows)
        if (canonical == row.mode) allowed += (allowed.empty() ? "" : ", ") + std::to_string(row.depth);
    return fail(error, "--depth for --mode " + canonical + " is " + allowed + ", not " + depthText);
}

// The request keeps its own defaults for options that are not given. Numbers may be negative, and
// so may the step, so a pile can be counted backwards.
bool readPageCount(const ParsedOptions& o, ScanRequest& r, std::string& error) {
    long value = 0;
    if (o.has("--batch-start")) {
        if (!parseLong(o.value("--batch-start"), value) || value < -1000000000 || value > 1000000000)
            return fail(error, "--batch-start needs a page number");
        r.batchStart = value;
    }
    if (o.has("--batch-increment")) {
        // A step of 0 would give successive pages the same number, and the next-page prompt in
        // scan_command.cpp divides by the step.
        if (!parseLong(o.value("--batch-increment"), value) || value == 0 || value < -1000000 || value > 1000000)
            return fail(error, "--batch-increment needs a whole number other than 0");
        r.batchIncrement = value;
    }
    // Read after --batch-increment, so it wins when both are given.
    if (o.has("--batch-double")) r.batchIncrement = 2;
    if (o.has("--batch-count")) {
        if (!parseLong(o.value("--batch-count"), value) || value < 1 || value > MaxPages)
            return fail(error, "--batch-count is 1.." + std::to_string(MaxPages) + " pages");
        // countGiven marks a limit the person asked for. Without it decidePageCount chooses the
        // limit, and the chosen one is not shown as a total.
        r.pageLimit = value;
        r.countGiven = true;
    }
    return true;
}

// The format a name asks for by its extension; the driver's own scan file
// only by .scan.  A pipe or a device of no such extension gets PNM, as
// standard output does; any other name is refused, so that page.gif never
// silently holds something else.
bool formatFromFileName(const std::string& file, output::Format& format, std::string& error) {
    const std::string ScanExtension = ".scan";
    // The comparison with > means a file called just ".scan" has no extension. The case of the
    // letters does not matter.
    if (file.size() > ScanExtension.size() && lower(file.substr(file.size() - ScanExtension.size())) == ScanExtension)
        return format = output::Format::Scan, true;
    if (output::formatFromExtension(file, format)) return true;
    struct stat info;
    // Asks the file system only after the extension said nothing. An existing FIFO or device such
    // as /dev/null passes; a name that does not exist yet fails stat and is refused, like a
    // regular file or a directory.
    if (stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return format = output::Format::Pnm, true;
    return fail(error, "kdscan does not know the format of " + file +
                           " by its name: give it one of the extensions .pnm .pbm .pgm .ppm .png .tif .tiff .jpg "
                           ".jpeg .pdf .bmp .scan, or choose with --format scan|bmp|pnm|png|tiff|jpeg|pdf");
}

bool readOutput(const ParsedOptions& o, ScanRequest& r, std::string& error) {
    if (o.operands.size() > 1) return fail(error, "more than one FILE");
    if (o.has("-o") && o.has("--output-file")) return fail(error, "give -o or --output-file once");
    // Either spelling of the option, or empty when neither was given; the two together were
    // refused just above.
    const std::string named = o.value("-o", o.value("--output-file"));
    if ((o.has("-o") || o.has("--output-file")) && !o.operands.empty())
        return fail(error, "give FILE or -o FILE, not both");
    std::string file = o.operands.empty() ? named : o.operands[0];
    // Kept apart from the text because an empty name that was given is an error, while no name at
    // all means standard output.
    const bool fileGiven = !o.operands.empty() || o.has("-o") || o.has("--output-file");
    if (fileGiven && file.empty()) return fail(error, "the output file name is empty");
    // From here on an empty file stands for standard output. The test for an empty name has to
    // come before this line, or "-" would be refused by it.
    if (file == StandardOutputName) file.clear();
    const bool formatGiven = o.has("--format");
    // Without --format the request's format is left alone here and settled by the return at the
    // end.
    if (formatGiven && !output::formatFromName(o.value("--format"), r.format))
        return fail(error, "--format is scan, bmp, pnm, png, tiff, jpeg or pdf, not '" + o.value("--format") + "'");
    // has() is also true for a bare --batch, so the values map is what tells whether a pattern
    // came with the option.
    if (o.has("--batch")) {
        // --batch=PATTERN, --batch PATTERN (the pattern as FILE), or the default pattern.
        r.batchPattern = o.values.count("--batch") ? o.value("--batch") : file;
        // Reached with a bare --batch and no file name, or "-" as the name. The default pattern
        // takes the extension of --format, or that of PNM when no format was given.
        if (r.batchPattern.empty())
            r.batchPattern = defaultBatchPattern(output::extensionOf(formatGiven ? r.format : output::Format::Pnm));
        if (o.values.count("--batch") && fileGiven) return fail(error, "give either FILE or --batch=PATTERN, not both");
    } else if (hasPageNumber(file)) {
        // A name that holds a page number makes a batch by itself, without --batch.
        r.batchPattern = file;
    }
    if (!r.batchPattern.empty()) {
        if (!checkBatchPattern(r.batchPattern, error)) return false;
        // The pattern stands in for the file name so that its extension can choose the format
        // below.
        file = r.batchPattern;
    }
    // At most one of file and batchPattern is filled; both empty means the image goes to standard
    // output. Other code tests the pair in this way.
    r.file = r.batchPattern.empty() ? file : "";
    // Image bytes would garble a terminal. -n and -A write no image, so they are let through.
    if (r.file.empty() && r.batchPattern.empty() && isatty(STDOUT_FILENO) && !r.dontScan && !r.allOptions)
        return fail(error,
                    "standard output is a terminal: give a FILE (or -o FILE), or send the image to a file or a pipe");
    // --format outranks the extension. Standard output has no name to judge by, so without
    // --format it keeps the format the request started with.
    return formatGiven || file.empty() || formatFromFileName(file, r.format, error);
}

// The model's image types (as --type spells them) and sources, joined by sep.
std::string typeList(const Bytes& info, const char* sep) {
    std::string types;
    // Both bounds matter: the count byte says how many types there are, and MaxDataTypes keeps the
    // read inside the list whatever that byte holds. Entries are two bytes apart. A name is put in
    // front of those found before it, so the text runs in the reverse of the block's order, and a
    // code without a name is left out.
    for (unsigned i = 0; i < byteAt(info, info::DataTypeCount) && i < MaxDataTypes; ++i)
        if (const char* name = nameOf(dataTypeNames(), wordAt(info, info::DataTypes + 2 * i)))
            types = std::string(name) + (types.empty() ? "" : sep) + types;
    return types;
}

std::string sourceList(const Bytes& info) {
    // Tells what the model supports, not what is attached; the document table is taken as given.
    // The words are the ones --source accepts.
    std::string sources = "flatbed";
    if (byteAt(info, info::OptionUnitsSupported) & optionUnit::Feeder) sources += "|adf";
    if (byteAt(info, info::OptionUnitsSupported) & optionUnit::Transparency) sources += "|tpu";
    return sources;
}

std::string resolutionList(const Bytes& info, const char* sep) {
    std::string resolutions;
    for (unsigned r : resolutionsOf(info)) resolutions += (resolutions.empty() ? "" : sep) + std::to_string(r);
    return resolutions;
}

}   // namespace

const OptionTable& scanOptionTable() {
    // The first group takes a value, the second stands alone, and --batch in the third may come
    // with a pattern or without. Spellings of the same option are separate entries, so the code
    // that reads them must look for both. The table is built once, on the first call.
    static const OptionTable table = {{"--model",
                                       "-m",
                                       "-d",
                                       "--device-name",
                                       "-o",
                                       "--output-file",
                                       "--batch-start",
                                       "--batch-count",
                                       "--batch-increment",
                                       "--format",
                                       "--type",
                                       "--mode",
                                       "--depth",
                                       "--resolution",
                                       "--resolution-x",
                                       "--resolution-y",
                                       "--zoom",
                                       "--zoom-x",
                                       "--zoom-y",
                                       "-l",
                                       "-t",
                                       "-x",
                                       "-y",
                                       "--area",
                                       "--source",
                                       "--sequence",
                                       "--halftone",
                                       "--dropout",
                                       "--gamma",
                                       "--colour-correction",
                                       "--brightness",
                                       "--sharpness",
                                       "--scan-mode",
                                       "--params",
                                       "--save-params",
                                       "--script",
                                       "--jpeg-quality",
                                       "--pdf-compression",
                                       "--ocr",
                                       "--title"},
                                      {"-p", "--progress", "--help", "-h", "-A", "--all-options", "-n", "--dont-scan",
                                       "-v", "--verbose", "--batch-prompt", "--batch-double", "--defaults", "--force"},
                                      {"--batch"}};
    return table;
}

// Zoom is in per cent, hence the 100: 210 mm at 300 dpi and 100 % is 210 * 300 * 100 / 2540 =
// 2480.3, so 2480. The cap of one million is larger than a 16-bit extent, so such a distance still
// fails the area checks, and sums with it do not wrap.
unsigned millimetresToPixels(double mm, unsigned resolution, unsigned zoom) {
    double pixels = mm * resolution * zoom / (25.4 * 100);
    return pixels > 1e6 ? 1000000u : static_cast<unsigned>(std::lround(pixels));
}

bool readScanRequest(const ParsedOptions& o, ScanRequest& r, std::string& error) {
    const std::string model = o.value("--model", o.value("-m"));
    // No name gives the default model. A name that is not known comes back empty and is refused
    // with the list of models.
    r.model = model.empty() ? defaultModel() : canonicalModel(model);
    if (r.model.empty()) {
        std::string list;
        for (const std::string& m : knownModels()) list += (list.empty() ? "" : ", ") + m;
        return fail(error, "unknown model '" + model + "'; the models are " + list);
    }
    r.help = o.has("--help") || o.has("-h");
    r.forceProgress = o.has("-p") || o.has("--progress");
    r.verbose = o.has("-v") || o.has("--verbose");
    r.allOptions = o.has("-A") || o.has("--all-options");
    r.dontScan = o.has("-n") || o.has("--dont-scan");
    r.batchPrompt = o.has("--batch-prompt");
    r.useDefaults = o.has("--defaults");
    r.force = o.has("--force");
    r.deviceOption = o.value("-d", o.value("--device-name"));
    r.saveParams = o.value("--save-params");
    r.paramsFile = o.value("--params");
    r.script = o.value("--script");
    // Tells an empty argument apart from the option being absent, which is fine.
    if (o.has("--script") && r.script.empty()) return fail(error, "--script needs a program");
    if (o.has("--params") && r.useDefaults) return fail(error, "give --params FILE or --defaults, not both");
    // Help needs the model and the device and nothing further, so mistakes in the remaining
    // options do not keep it from being shown. The fields below then hold their initial values.
    if (r.help) return true;
    const std::string source = o.value("--source", "flatbed");
    if (source == "flatbed")
        r.source = SourceTable;
    else if (source == "adf")
        r.source = SourceFeeder;
    else if (source == "tpu")
        r.source = SourceTransparency;
    else
        return fail(error, "--source is flatbed, adf or tpu, not '" + source + "'");
    // The document table set above by default is provisional: while this is false, a starting
    // block's own source replaces it in the scan command.
    r.sourceGiven = o.has("--source");
    // Both ways end in typeName, so together they could contradict each other.
    if (o.has("--type") && (o.has("--mode") || o.has("--depth")))
        return fail(error, "give --type or --mode/--depth, not both");
    if (o.has("--depth") && !o.has("--mode")) return fail(error, "--depth goes with --mode");
    // Stays empty when no type was asked for, and the starting block's type is then kept. --mode
    // fills in its own choice on the next line.
    r.typeName = o.value("--type");
    if (o.has("--mode") && !typeFromMode(o.value("--mode"), o.value("--depth"), r.typeName, error)) return false;
    if (o.has("--area") && (o.has("-l") || o.has("-t") || o.has("-x") || o.has("-y")))
        return fail(error, "give the area either with --area or with -l -t -x -y");
    // readOutput settles the format, which the --ocr check further down depends on.
    if (!readPageCount(o, r, error) || !readOutput(o, r, error)) return false;
    if (o.has("--jpeg-quality")) {
        long quality = 0;
        if (!parseLong(o.value("--jpeg-quality"), quality) || quality < 1 || quality > 100)
            return fail(error, "--jpeg-quality is 1..100");
        r.writeOptions.jpegQuality = static_cast<int>(quality);
    }
    if (o.has("--pdf-compression")) {
        const std::string c = o.value("--pdf-compression");
        if (c != "jpeg" && c != "flate") return fail(error, "--pdf-compression is jpeg or flate");
        r.writeOptions.pdfJpeg = c == "jpeg";
    }
    r.writeOptions.title = o.value("--title", "Scanned with kdscan");
    if (o.has("--ocr")) {
        std::vector<std::string> languages;
        // Parsed only to refuse a bad list early; the text itself is what goes into the write
        // options.
        if (!output::parseTextLanguages(o.value("--ocr"), languages, error)) return fail(error, "--ocr: " + error);
        // A text layer needs the text beside its image: a TIFF or an image
        // file with a .txt beside it would lose where each word is printed.
        if (r.format != output::Format::Pdf)
            return fail(error, std::string("--ocr makes searchable PDFs; a ") + output::nameOf(r.format) +
                                   " file carries no text: write a .pdf (or --format pdf), or leave --ocr out");
        r.writeOptions.textLanguages = o.value("--ocr");
    }
    return true;
}

bool decidePageCount(ScanRequest& r, std::string& error) {
    // -n writes no image, so there is no output whose capacity could be exceeded.
    if (r.dontScan) return true;
    // True when a second page has somewhere to go: a numbered file of its own, a further page in
    // the document, or the same standard output stream, since PNM images may follow one another.
    const bool manyPlaces = !r.batchPattern.empty() || output::formatHoldsManyPages(r.format) ||
                            (r.file.empty() && r.format == output::Format::Pnm);
    // Without --batch-count, 0 means no limit. A pattern gets 0 from whichever source; the feeder
    // gets 0 for doc.pdf but 1 for page.png, and the document table gets 1 for doc.pdf.
    if (!r.countGiven) r.pageLimit = !r.batchPattern.empty() || (r.source == SourceFeeder && manyPlaces) ? 0 : 1;
    // The default above gives 0 only where there is room for many pages, so this refuses a count
    // the person gave, such as --batch-count 3 with page.png.
    if (r.pageLimit != 1 && !manyPlaces)
        return fail(error, std::string("a ") + output::nameOf(r.format) +
                               " file holds one page: give a name with %d "
                               "(one file per page), or choose tiff or pdf for one document");
    return true;
}

bool checkModelHasOptions(const ParsedOptions& o, const ScanRequest& r, const Bytes& info, std::string& error) {
    const std::string model = modelNameOf(info);
    const unsigned units = byteAt(info, info::OptionUnitsSupported);
    // Put together beforehand because both refusals of a source end by saying what the model does
    // have.
    std::string has = units == 0 ? "it scans from the document table only"
                                 : std::string("it has the document table") +
                                       (units & optionUnit::Feeder ? ", a feeder" : "") +
                                       (units & optionUnit::Transparency ? ", a transparency unit" : "");
    if (r.source == SourceFeeder && !(units & optionUnit::Feeder))
        return fail(error, "--source adf: " + model + " has no feeder; " + has);
    if (r.source == SourceTransparency && !(units & optionUnit::Transparency))
        return fail(error, "--source tpu: " + model + " has no transparency unit; " + has);
    // A model with no levels has no such setting, so the option is refused instead of writing a
    // value into the block.
    if (o.has("--sharpness") && byteAt(info, info::SharpnessLevels) == 0)
        return error =
                   "--sharpness: " + model + " has no sharpness setting (see kdscan scan --help --model " + model + ")",
               false;
    if (o.has("--scan-mode") && byteAt(info, info::ScanModeCount) == 0)
        return fail(error,
                    "--scan-mode: " + model + " has no scan modes (see kdscan scan --help --model " + model + ")");
    if (!r.typeName.empty()) {
        const CodeName* type = findByName(dataTypeNames(), r.typeName);
        bool offered = false;
        // The same double bound as in typeList. The loop is skipped when the name is in no table.
        for (unsigned i = 0; type && i < byteAt(info, info::DataTypeCount) && i < MaxDataTypes; ++i)
            offered = offered || wordAt(info, info::DataTypes + 2 * i) == type->code;
        // A name that is unknown altogether passes here; buildScanParams refuses it later with the
        // list of names.
        if (type && !offered)
            return fail(error, "--type " + r.typeName + ": " + model + " does not offer " + type->description);
    }
    return true;
}

bool buildScanParams(const ParsedOptions& o, const ScanRequest& r, const Bytes& start, bool startIsBlock,
                     const Bytes& info, Bytes& p, std::string& notes, std::string& error) {
    // Works on a copy: the untouched start is needed at the end to compare the old scale with the
    // new.
    p = start;
    // typeName may come from --mode as well as --type, so the value is taken from the request and
    // not from the options.
    if (!r.typeName.empty() && !setNamedValue("--type", r.typeName, dataTypeNames(), p, params::DataType, true, error))
        return false;
    if (!setPair(o, "--resolution", "--resolution-x", "--resolution-y", p, params::ResolutionLinked,
                 params::ResolutionX, params::ResolutionY, error))
        return false;
    if (!setPair(o, "--zoom", "--zoom-x", "--zoom-y", p, params::ZoomLinked, params::ZoomX, params::ZoomY, error))
        return false;
    // A starting block keeps its own source unless --source is given; the model's defaults take
    // the request's. Both flags are written, so choosing the feeder also clears the transparency
    // flag.
    if (o.has("--source") || !startIsBlock) {
        setByte(p, params::UseFeeder, r.source == SourceFeeder);
        setByte(p, params::UseTransparencyUnit, r.source == SourceTransparency);
    }
    if (o.has("--sequence")) {
        const std::string sequence = o.value("--sequence");
        if (sequence != "line" && sequence != "page") return fail(error, "--sequence is line or page");
        setByte(p, params::ColourSequence, sequence == "line" ? colourSequence::Line : colourSequence::Page);
    }
    // The chain stops at the first option that cannot be read, whose message is the one reported.
    // Some fields of p may be written by then, so p is of use only after success.
    if (!setNamedOption(o, "--halftone", halftoneNames(), p, params::Halftone, false, error) ||
        !setNamedOption(o, "--dropout", dropoutNames(), p, params::Dropout, false, error) ||
        !setNamedOption(o, "--gamma", gammaNames(), p, params::Gamma, false, error) ||
        !setNamedOption(o, "--colour-correction", colourCorrectionNames(), p, params::ColourCorrection, false, error) ||
        !setSignedOption(o, "--brightness", p, params::Brightness, error) ||
        !setSignedOption(o, "--sharpness", p, params::Sharpness, error))
        return false;
    if (o.has("--scan-mode")) {
        const std::string mode = o.value("--scan-mode");
        if (mode != "normal" && mode != "fast") return fail(error, "--scan-mode is normal or fast");
        setByte(p, params::ScanMode, mode == "fast" ? scanMode::Fast : scanMode::Normal);
    }
    // The area comes after resolution, zoom and source because the steps below read them from p.
    if (o.has("--area")) {
        if (!setPixelArea(o, p, error)) return false;
    } else if (areaGiven(o) || !startIsBlock) {
        // With a block and only some of -l -t -x -y given, the others do not come from the block:
        // left and top become 0, width and height run to the far edge. With the model's defaults
        // and no area option this gives the whole source.
        if (!setMillimetreArea(o, info, p, error)) return false;
    } else if (!rescaleArea(start, info, p, notes)) {
        return false;
    }
    // The block's field holds at most 99 pages, so no limit and a limit of 250 both become 99,
    // while 5 stays 5. The full limit remains in the request, from which the scan job takes it.
    const long pages = r.pageLimit == 0 || r.pageLimit > PagesPerDriverRun ? PagesPerDriverRun : r.pageLimit;
    setByte(p, params::PageCount, static_cast<unsigned>(pages));
    return true;
}

void printScanHelp(FILE* out, const Bytes& info) {
    const std::string model = modelNameOf(info);
    const std::string types = typeList(info, "|"), resolutions = resolutionList(info, " "), sources = sourceList(info);
    const bool optionUnits = hasOptionUnits(info);
    // A model without option units is listed with the short set of halftones; printAllOptions
    // makes the same distinction.
    std::string halftones = optionUnits ? nameList(halftoneNames()) : "a, b, c, none";
    const unsigned base = baseResolutionOf(info);
    // Turns pixels at the base resolution into whole millimetres, cutting the fraction: 2550 at
    // 300 dpi is 215.9 and prints as 215. A base of 0 is replaced by 1 to avoid the division by
    // zero.
    auto mm = [&](unsigned pixels) { return std::to_string(static_cast<int>(pixels * 25.4 / (base ? base : 1))); };
    // The text is a printf format, so a literal percent sign is written twice. The arguments
    // follow the order in which their places appear in the text; a line moved within it must take
    // its argument along.
    fprintf(
        out,
        "usage: kdscan scan [options] [FILE | -o FILE]\n"
        "       kdscan scan [options] --batch[=PATTERN] [--batch-start N] [--batch-count N]\n"
        "Scans with %s (choose another with --model).  Without FILE the image goes to\n"
        "standard output (PNM unless --format says otherwise).\n\n"
        "  --model M, -m M            KD-7310, KD-7320, KD-5210, KD-5220\n"
        "  -d, --device-name DEVICE   sim[:image=FILE,sheets=N,tpu-image=FILE,dpi=N,unit=none|adf|tpu,\n"
        "                             fault=FAULT], unix:PATH or a device path (default: $KDSCAN_DEVICE, else sim)\n"
        "  -o, --output-file FILE     the same as FILE (- for standard output); a name with %%d makes one file\n"
        "                             per page; a write-protected FILE is kept unless --force\n"
        "  --format F                 scan|bmp|pnm|png|tiff|jpeg|pdf (default: from FILE's extension .pnm .pbm\n"
        "                             .pgm .ppm .png .tif .tiff .jpg .jpeg .pdf .bmp .scan; another extension\n"
        "                             is refused); tiff and pdf hold many pages\n"
        "  --jpeg-quality N           1..100 (default 75); --pdf-compression jpeg|flate for grey and colour\n"
        "  --title TEXT               the document title written into PDF and TIFF\n"
        "  --ocr LANGS                PDF: an invisible text layer of the words read in LANGS (eng, jpn, eng+jpn)\n"
        "  --batch[=PATTERN]          one file per page; PATTERN holds one %%d (or %%03d) for the page number\n"
        "                             (default out%%d with the format's extension, out%%d.pnm)\n"
        "  --batch-start N            number of the first page (default 1)\n"
        "  --batch-increment N        step between page numbers (default 1); --batch-double: 2\n"
        "  --batch-count N            pages to scan (default: until the feeder is empty or you stop)\n"
        "  --batch-prompt             ask before the first page too, not only before the following ones\n"
        "  --script CMD               run CMD with each finished page's file name as its argument\n"
        "  --type T                   %s\n"
        "  --mode lineart|grey|colour with --depth: lineart 1 = mono; grey 2, 4, 8 = grey4, grey16, grey256;\n"
        "                             colour 3, 6, 8, 24 = 8, 64, 256, full (default depth: 1, 8, 24)\n"
        "  --resolution DPI           %s\n"
        "  --resolution-x, --resolution-y DPI   each axis on its own\n"
        "  --zoom PCT                 %u..%u (also --zoom-x, --zoom-y)\n"
        "  -l -t -x -y MM             area: left, top, width, height in millimetres (document table %s x %s mm)\n"
        "  --area L,T,W,H             area in output pixels (width a multiple of 8)\n"
        "                             default: the whole source at the chosen resolution and zoom\n"
        "  --source S                 %s\n"
        "  --sequence line|page       how colour is delivered (default line)\n"
        "  --halftone H               %s\n"
        "  --dropout D                %s\n"
        "  --gamma G                  %s\n"
        "  --colour-correction C      %s\n"
        "  --brightness N             -3..3\n",
        model.c_str(), types.c_str(), resolutions.c_str(), wordAt(info, info::ZoomMin), wordAt(info, info::ZoomMax),
        mm(wordAt(info, info::FlatbedMaxWidth)).c_str(), mm(wordAt(info, info::FlatbedMaxHeight)).c_str(),
        sources.c_str(), halftones.c_str(), nameList(dropoutNames()).c_str(), nameList(gammaNames()).c_str(),
        nameList(colourCorrectionNames()).c_str());
    // Options the model lacks are left out, by the same tests with which checkModelHasOptions
    // refuses them.
    if (byteAt(info, info::SharpnessLevels)) fprintf(out, "  --sharpness N              -2..2\n");
    if (byteAt(info, info::ScanModeCount)) fprintf(out, "  --scan-mode normal|fast\n");
    fprintf(out,
            "  --params FILE              start from a 64-byte parameter block (its area stays the same place\n"
            "                             on the glass when --resolution or --zoom changes)\n"
            "  --defaults                 start from the model's defaults, not the settings saved by kdscan setup\n"
            "  --save-params FILE         save the block that was installed\n"
            "  -A, --all-options          list every option with its values and the value in force; scan nothing\n"
            "  -n, --dont-scan            install and check the settings, print the block; scan nothing\n"
            "  -p, --progress             show progress even when standard error is not a terminal\n"
            "  -v, --verbose              a line per page: file, size, time\n"
            "  --force                    replace a write-protected FILE\n\n"
            "A page appears only when it is complete: it replaces FILE at once, or is copied to a device,\n"
            "FIFO or standard output once finished. After a failure or Ctrl+C, FILE keeps what it held and\n"
            "a reader of standard output sees only whole pages (a pipe closed early may end with a short one).\n"
            "Exit status: 0 done, 1 a failure, 2 a usage error or a value the model lacks, 128+N when stopped\n"
            "by signal N (130 Ctrl+C, 143 SIGTERM, 141 a closed standard output).\n");
}

void printAllOptions(FILE* out, const Bytes& info, const Bytes& p, const std::string& startedFrom) {
    const std::string model = modelNameOf(info);
    // The widths are minimums: a longer list of values pushes the bracket to the right and is not
    // cut.
    auto row = [out](const std::string& option, const std::string& values, const std::string& now) {
        fprintf(out, "  %-22s %-52s [%s]\n", option.c_str(), values.c_str(), now.c_str());
    };
    // The block may come from a file and hold a code without a name; it is shown as "?" instead of
    // passing a null pointer to std::string.
    auto nameNow = [](const std::vector<CodeName>& names, unsigned code) {
        const char* name = nameOf(names, code);
        return std::string(name ? name : "?");
    };
    const std::string types = typeList(info, "|"), resolutions = resolutionList(info, "|"), sources = sourceList(info);
    fprintf(out, "Options of %s and the values in force (from %s):\n", model.c_str(), startedFrom.c_str());
    row("--type", types, nameNow(dataTypeNames(), wordAt(p, params::DataType)));
    row("--resolution-x/-y", resolutions,
        std::to_string(wordAt(p, params::ResolutionX)) + " x " + std::to_string(wordAt(p, params::ResolutionY)));
    row("--zoom-x/-y", std::to_string(wordAt(info, info::ZoomMin)) + ".." + std::to_string(wordAt(info, info::ZoomMax)),
        std::to_string(wordAt(p, params::ZoomX)) + " x " + std::to_string(wordAt(p, params::ZoomY)));
    const unsigned rx = wordAt(p, params::ResolutionX), zx = wordAt(p, params::ZoomX);
    const unsigned ry = wordAt(p, params::ResolutionY), zy = wordAt(p, params::ZoomY);
    // The same conversion as in setMillimetreArea, one function per axis because resolution and
    // zoom can differ between them. A zero resolution or zoom shows 0.0.
    auto mmX = [&](unsigned v) { return millimetreText(rx && zx ? v * 2540.0 / (rx * zx) : 0); };
    auto mmY = [&](unsigned v) { return millimetreText(ry && zy ? v * 2540.0 / (ry * zy) : 0); };
    // The size of the source chosen in this block at its resolution and zoom, so the ranges in the
    // next two rows change with those settings.
    const Extent extent = sourceExtent(p, info);
    row("-l -t -x -y (mm)", "within " + mmX(extent.width) + " x " + mmY(extent.height) + " mm",
        mmX(wordAt(p, params::AreaLeft)) + ", " + mmY(wordAt(p, params::AreaTop)) + ", " +
            mmX(wordAt(p, params::AreaWidth)) + " x " + mmY(wordAt(p, params::AreaHeight)));
    row("--area (pixels)",
        "within " + std::to_string(extent.width) + " x " + std::to_string(extent.height) + ", width a multiple of 8",
        std::to_string(wordAt(p, params::AreaLeft)) + "," + std::to_string(wordAt(p, params::AreaTop)) + "," +
            std::to_string(wordAt(p, params::AreaWidth)) + "," + std::to_string(wordAt(p, params::AreaHeight)));
    // Shown with the words --source accepts, the transparency flag first as elsewhere.
    row("--source", sources,
        byteAt(p, params::UseTransparencyUnit) ? "tpu"
        : byteAt(p, params::UseFeeder)         ? "adf"
                                               : "flatbed");
    // A value other than Page is shown as line.
    row("--sequence", "line|page", byteAt(p, params::ColourSequence) == colourSequence::Page ? "page" : "line");
    const bool optionUnits = hasOptionUnits(info);
    row("--halftone", optionUnits ? nameList(halftoneNames(), "|") : "a|b|c|none",
        nameNow(halftoneNames(), byteAt(p, params::Halftone)));
    row("--dropout", nameList(dropoutNames(), "|"), nameNow(dropoutNames(), byteAt(p, params::Dropout)));
    row("--gamma", nameList(gammaNames(), "|"), nameNow(gammaNames(), byteAt(p, params::Gamma)));
    row("--colour-correction", nameList(colourCorrectionNames(), "|"),
        nameNow(colourCorrectionNames(), byteAt(p, params::ColourCorrection)));
    // The byte is read as signed, so a stored 0xFD shows as -3.
    row("--brightness", "-3..3", std::to_string(signedByteAt(p, params::Brightness)));
    // These last two rows appear under the same conditions as their lines in the help.
    if (byteAt(info, info::SharpnessLevels))
        row("--sharpness", "-2..2", std::to_string(signedByteAt(p, params::Sharpness)));
    if (byteAt(info, info::ScanModeCount))
        row("--scan-mode", "normal|fast", byteAt(p, params::ScanMode) == scanMode::Fast ? "fast" : "normal");
}

}   // namespace host
