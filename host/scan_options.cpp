/* Reading the scan options into a ScanParams block. */
#include "scan_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "batch_pattern.h"
#include "block_commands.h"
#include "param_check.h"
#include "param_file.h"

namespace host {

namespace {

// Turns the parsed scan options first into a ScanRequest, then into a parameter block.
// readScanRequest settles the model, the format, the source and the file or batch. buildScanParams
// then starts from the defaults or a parameter file and writes each given option over it through
// the set helpers, which leave a field alone when its option is absent. The block is also working
// state: setArea reads the resolution and zoom back from it, so those must be written before the
// area. The request has to be read first, because the source and page count come from it.
bool parseLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator, so "12x" is refused rather than read as
    // 12.
    return *end == '\0' && errno == 0;
}

// Accepts fractions such as "12.5" but no unit suffix: "12mm" stops strtod at the first m and is
// refused.
bool parseMillimetres(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", and turns "1e999" into infinity; isfinite keeps these out
    // of the pixel arithmetic.
    return *end == '\0' && std::isfinite(value) && value >= 0;
}

// Joins the table's names with ", " for usage errors and the help text.
std::string nameList(const std::vector<CodeName>& names) {
    std::string text;
    for (const CodeName& n : names) text += (text.empty() ? "" : ", ") + std::string(n.name);
    return text;
}

// A numeric option into a word field; values outside 16 bits are usage errors.
bool setWordOption(const ParsedOptions& o, const char* name, Bytes& p, unsigned offset, std::string& error) {
    if (!o.has(name)) return true;
    long value = 0;
    // The range is checked before the cast, because a 16-bit field would otherwise keep only the
    // low bits: 70000 would become 4464.
    if (!parseLong(o.value(name), value) || value < 0 || value > 0xFFFF)
        return error = std::string(name) + " needs a whole number, not '" + o.value(name) + "'", false;
    setWord(p, offset, static_cast<unsigned>(value));
    return true;
}

// A signed step (brightness, sharpness) into its byte.
bool setSignedOption(const ParsedOptions& o, const char* name, Bytes& p, unsigned offset, std::string& error) {
    if (!o.has(name)) return true;
    long value = 0;
    if (!parseLong(o.value(name), value) || value < -128 || value > 127)
        return error = std::string(name) + " needs a small whole number, not '" + o.value(name) + "'", false;
    // Negative steps are stored in two's complement: -3 becomes 0xFD. The range check above
    // guarantees that the value fits in one byte.
    setByte(p, offset, static_cast<unsigned>(value) & 0xFF);
    return true;
}

// Looks the option's text up in a table of names and stores the code found. The word argument must
// match the width of the field at offset; a word written to a byte field would also overwrite its
// neighbour.
bool setNamedOption(const ParsedOptions& o, const char* name, const std::vector<CodeName>& names, Bytes& p,
                    unsigned offset, bool word, std::string& error) {
    if (!o.has(name)) return true;
    const CodeName* found = findByName(names, o.value(name));
    if (!found) return error = std::string(name) + " is one of " + nameList(names) + ", not '" + o.value(name) + "'", false;
    if (word) setWord(p, offset, found->code);
    else setByte(p, offset, found->code);
    return true;
}

// Both axes from one option, or each from its own.
bool setPair(const ParsedOptions& o, const char* both, const char* x, const char* y, Bytes& p, unsigned linkedOffset,
             unsigned xOffset, unsigned yOffset, std::string& error) {
    // The shared option is written to both axes first and the single-axis options after it, so the
    // specific one wins: --resolution 300 with --resolution-y 600 gives 300 by 600.
    if (!setWordOption(o, both, p, xOffset, error) || !setWordOption(o, both, p, yOffset, error)) return false;
    if (!setWordOption(o, x, p, xOffset, error) || !setWordOption(o, y, p, yOffset, error)) return false;
    // The linked flag compares what the block now holds, so one axis given alone still counts as
    // linked if it equals the value already there for the other. With none of the three options
    // given, the block's flag stays as it was.
    if (o.has(both) || o.has(x) || o.has(y)) setByte(p, linkedOffset, wordAt(p, xOffset) == wordAt(p, yOffset) ? 1 : 0);
    return true;
}

// What is left of an extent after a start offset, held to a limit, where 0xFFFF means no limit. An
// extent of 5100 with start 600 leaves 4500, and a limit of 4000 cuts that to 4000. A start at or
// past the extent gives 0 instead of wrapping around.
unsigned cappedExtent(unsigned extent, unsigned start, unsigned limit) {
    unsigned rest = extent > start ? extent - start : 0;
    return limit != 0xFFFF && limit < rest ? limit : rest;
}

// Fills the four area fields either from --area, in pixels, or from the millimetre options, with
// the rest of the source for a missing width or height. The caller must already have put the
// resolution, zoom and source into the block.
bool setArea(const ParsedOptions& o, const Bytes& info, Bytes& p, std::string& error) {
    if (o.has("--area")) {
        std::stringstream items(o.value("--area"));
        std::string item;
        std::vector<long> values;
        bool readable = true;
        while (std::getline(items, item, ',')) {
            long v = 0;
            // Once one item is bad, readable stays false and later items are no longer parsed;
            // they are still pushed so that the count remains right.
            readable = readable && parseLong(item, v) && v >= 0 && v <= 0xFFFF;
            values.push_back(v);
        }
        if (!readable || values.size() != 4)
            return error = "--area is LEFT,TOP,WIDTH,HEIGHT in output pixels, not '" + o.value("--area") + "'", false;
        const unsigned offsets[4] = {params::AreaLeft, params::AreaTop, params::AreaWidth, params::AreaHeight};
        // These pixels go in as typed, without the rounding of the width that the millimetre path
        // applies.
        for (int i = 0; i < 4; ++i) setWord(p, offsets[i], static_cast<unsigned>(values[i]));
        return true;
    }
    // A missing -l or -t stays 0, which puts the area at the source's origin.
    double mm[4] = {0, 0, 0, 0};
    const char* names[4] = {"-l", "-t", "-x", "-y"};
    for (int i = 0; i < 4; ++i)
        if (o.has(names[i]) && !parseMillimetres(o.value(names[i]), mm[i]))
            return error = std::string(names[i]) + " needs a distance in millimetres, not '" + o.value(names[i]) + "'", false;
    // Read from the block rather than the options, so values from the defaults or a parameter file
    // count as well.
    const unsigned rx = wordAt(p, params::ResolutionX), ry = wordAt(p, params::ResolutionY);
    const unsigned zx = wordAt(p, params::ZoomX), zy = wordAt(p, params::ZoomY);
    const unsigned left = millimetresToPixels(mm[0], rx, zx), top = millimetresToPixels(mm[1], ry, zy);
    const Extent extent = sourceExtent(p, info);
    // A width given with -x is not capped by the source here; the cap applies only to the default
    // width.
    unsigned width = o.has("-x") ? millimetresToPixels(mm[2], rx, zx)
                                 : cappedExtent(extent.width, left, wordAt(info, info::OutputWidthLimit));
    unsigned height = o.has("-y") ? millimetresToPixels(mm[3], ry, zy)
                                  : cappedExtent(extent.height, top, wordAt(info, info::OutputHeightLimit));
    // Checked before setWord because the fields hold 16 bits. The ceiling of 1000000 in
    // millimetresToPixels lies above this limit, so an absurd distance ends here too.
    if (left > 0xFFFF || top > 0xFFFF || width > 0xFFFF || height > 0xFFFF)
        return error = "the area is larger than any scanner's", false;
    setWord(p, params::AreaLeft, left);
    setWord(p, params::AreaTop, top);
    // The width is rounded down to a multiple of 8: 2550 becomes 2544, and anything below 8
    // becomes 0.
    setWord(p, params::AreaWidth, width / 8 * 8);
    setWord(p, params::AreaHeight, height);
    return true;
}


}  // namespace

const OptionTable& scanOptionTable() {
    // The first list holds the options whose values are read below, the second those only tested
    // for presence. The table is built on the first call and lives until exit, so the returned
    // reference stays valid.
    static const OptionTable table = {
        {"--model", "-m", "-d", "--batch", "--batch-start", "--batch-count", "--format", "--type", "--resolution",
         "--resolution-x", "--resolution-y", "--zoom", "--zoom-x", "--zoom-y", "-l", "-t", "-x", "-y", "--area",
         "--source", "--sequence", "--halftone", "--dropout", "--gamma", "--colour-correction", "--brightness",
         "--sharpness", "--scan-mode", "--params", "--save-params"},
        {"-p", "--progress", "--help", "-h"}};
    return table;
}

unsigned millimetresToPixels(double mm, unsigned resolution, unsigned zoom) {
    // Divides by 25.4 for millimetres per inch and by 100 because zoom is a percentage: 210 mm at
    // 300 dpi and 100% is 2480.3, so 2480 pixels; at 50% it is 1240.
    double pixels = mm * resolution * zoom / (25.4 * 100);
    // Capped before the conversion so that a huge distance cannot overflow the integer.
    return pixels > 1e6 ? 1000000u : static_cast<unsigned>(std::lround(pixels));
}

bool readScanRequest(const ParsedOptions& o, ScanRequest& r, std::string& error) {
    r.help = o.has("--help") || o.has("-h");
    r.forceProgress = o.has("-p") || o.has("--progress");
    r.deviceOption = o.value("-d");
    r.saveParams = o.value("--save-params");
    r.paramsFile = o.value("--params");
    // --model wins over -m when both are given.
    r.model = chosenModel(o.value("--model", o.value("-m")), stderr);
    if (r.model.empty()) return error = "choose one of the models listed", false;
    // Help needs the model, which it describes, but no FILE, so it returns before the remaining
    // checks.
    if (r.help) return true;
    const std::string format = o.value("--format", "scan");
    if (format == "scan") r.format = OutputFormat::Scan;
    else if (format == "bmp") r.format = OutputFormat::Bmp;
    else if (format == "png") r.format = OutputFormat::Png;
    else return error = "--format is scan, bmp or png, not '" + format + "'", false;
    const std::string source = o.value("--source", "flatbed");
    if (source == "flatbed") r.source = 0;
    else if (source == "adf") r.source = 1;
    else if (source == "tpu") r.source = 2;
    else return error = "--source is flatbed, adf or tpu, not '" + source + "'", false;

    r.batchPattern = o.value("--batch");
    if (o.has("--batch")) {
        if (!checkBatchPattern(r.batchPattern, error)) return false;
        if (!o.operands.empty()) return error = "give either FILE or --batch=PATTERN, not both", false;
        // Without --batch-count a batch may take up to 99 pages, the same as the largest count
        // accepted; countGiven tells the two cases apart.
        long start = 1, count = 99;
        // With at most 99 pages, the highest page number is 1000000098, which still fits a 32-bit
        // long.
        if (o.has("--batch-start") && (!parseLong(o.value("--batch-start"), start) || start < 0 || start > 1000000000))
            return error = "--batch-start needs a page number", false;
        if (o.has("--batch-count") && (!parseLong(o.value("--batch-count"), count) || count < 1 || count > 99))
            return error = "--batch-count is 1..99 pages", false;
        r.batchStart = start;
        r.pageCount = static_cast<int>(count);
        r.countGiven = o.has("--batch-count");
    } else {
        if (o.has("--batch-start") || o.has("--batch-count")) return error = "--batch-start and --batch-count need --batch", false;
        if (o.operands.size() != 1) return error = o.operands.empty() ? "no FILE to scan into" : "more than one FILE", false;
        r.file = o.operands[0];
    }
    // setArea looks at --area first and would silently ignore the millimetre options, so the
    // mixture is refused here.
    if (o.has("--area") && (o.has("-l") || o.has("-t") || o.has("-x") || o.has("-y")))
        return error = "give the area either with --area or with -l -t -x -y", false;
    return true;
}

bool buildScanParams(const ParsedOptions& o, const ScanRequest& r, const Bytes& defaults, const Bytes& info, Bytes& p,
                     std::string& error) {
    p = defaults;
    // The file is read over a copy of the defaults, and the options below are then applied on top
    // of the file.
    if (!r.paramsFile.empty() && !readParamsFile(r.paramsFile, p, error)) return false;
    const bool explicitBlock = !r.paramsFile.empty();
    if (!setNamedOption(o, "--type", dataTypeNames(), p, params::DataType, true, error)) return false;
    if (!setPair(o, "--resolution", "--resolution-x", "--resolution-y", p, params::ResolutionLinked, params::ResolutionX,
                 params::ResolutionY, error))
        return false;
    if (!setPair(o, "--zoom", "--zoom-x", "--zoom-y", p, params::ZoomLinked, params::ZoomX, params::ZoomY, error))
        return false;
    // r.source is flatbed when --source is absent, so writing it unconditionally would undo a
    // feeder or transparency choice in the parameter file.
    if (o.has("--source") || !explicitBlock) {
        // Both bytes are written together so that at most one unit is selected; the flatbed is
        // both at 0.
        setByte(p, params::UseFeeder, r.source == 1);
        setByte(p, params::UseTransparencyUnit, r.source == 2);
    }
    if (o.has("--sequence")) {
        const std::string sequence = o.value("--sequence");
        if (sequence != "line" && sequence != "page") return error = "--sequence is line or page", false;
        setByte(p, params::ColourSequence, sequence == "line" ? 2 : 1);
    }
    if (!setNamedOption(o, "--halftone", halftoneNames(), p, params::Halftone, false, error) ||
        !setNamedOption(o, "--dropout", dropoutNames(), p, params::Dropout, false, error) ||
        !setNamedOption(o, "--gamma", gammaNames(), p, params::Gamma, false, error) ||
        !setNamedOption(o, "--colour-correction", colourCorrectionNames(), p, params::ColourCorrection, false, error) ||
        !setSignedOption(o, "--brightness", p, params::Brightness, error) ||
        !setSignedOption(o, "--sharpness", p, params::Sharpness, error))
        return false;
    if (o.has("--scan-mode")) {
        const std::string mode = o.value("--scan-mode");
        if (mode != "normal" && mode != "fast") return error = "--scan-mode is normal or fast", false;
        setByte(p, params::ScanMode, mode == "fast" ? 1 : 0);
    }
    const bool areaGiven = o.has("--area") || o.has("-l") || o.has("-t") || o.has("-x") || o.has("-y");
    // Comes after type, resolution, zoom and source because the area is worked out from the block.
    // A parameter file keeps its own area unless an area option is given.
    if ((areaGiven || !explicitBlock) && !setArea(o, info, p, error)) return false;
    // Replaces the count in a parameter file as well. readScanRequest has limited it to 1..99, or
    // 1 for a single page, so it fits the byte.
    setByte(p, params::PageCount, static_cast<unsigned>(r.pageCount));
    return true;
}

void printScanHelp(FILE* out, const Bytes& info) {
    const std::string model = modelNameOf(info);
    std::string types, resolutions, sources = "flatbed";
    // Reads at most 16 two-byte codes whatever count the block states, and skips codes without a
    // name. Each name is put in front, so the help lists them in the reverse of the block's order.
    for (unsigned i = 0; i < byteAt(info, info::DataTypeCount) && i < 16; ++i)
        if (const char* name = nameOf(dataTypeNames(), wordAt(info, info::DataTypes + 2 * i)))
            types = std::string(name) + (types.empty() ? "" : "|") + types;
    for (unsigned r : resolutionsOf(info)) resolutions += (resolutions.empty() ? "" : " ") + std::to_string(r);
    if (byteAt(info, info::OptionUnitsSupported) & 1) sources += "|adf";
    if (byteAt(info, info::OptionUnitsSupported) & 2) sources += "|tpu";
    const bool optionUnits = hasOptionUnits(info);
    std::string halftones = optionUnits ? nameList(halftoneNames()) : "a, b, c, none";
    const unsigned base = baseResolutionOf(info);
    // Pixels at the base resolution to whole millimetres, truncated: 2550 at 300 is 215.9, shown
    // as 215. A base of 0 is replaced by 1 to avoid dividing by zero.
    auto mm = [&](unsigned pixels) { return std::to_string(static_cast<int>(pixels * 25.4 / (base ? base : 1))); };
    fprintf(out,
            "usage: kdscan scan [options] FILE\n"
            "       kdscan scan [options] --batch=PATTERN [--batch-start N] [--batch-count N]\n"
            "Scans with %s (choose another with --model).\n\n"
            "  --model M, -m M            KD-7310, KD-7320, KD-5210, KD-5220\n"
            "  -d DEVICE                    device: sim[:image=FILE,sheets=N,tpu-image=FILE,dpi=N,unit=none|adf|tpu,\n"
            "                             fault=FAULT], unix:PATH or a device path (default: $KDSCAN_DEVICE, else sim)\n"
            "  --format scan|bmp|png      the driver's scan file (default), a plain bitmap, or PNG\n"
            "  --batch=PATTERN            one file per page; PATTERN holds one %%d for the page number\n"
            "  --batch-start N            number of the first page (default 1)\n"
            "  --batch-count N            pages in the run, 1..99 (default: until the feeder is empty or you stop)\n"
            "  --type T                   %s\n"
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
    // These two lines appear only when the model's information block has a nonzero count for the
    // setting.
    if (byteAt(info, info::SharpnessLevels)) fprintf(out, "  --sharpness N              -2..2\n");
    if (byteAt(info, info::ScanModeCount)) fprintf(out, "  --scan-mode normal|fast\n");
    fprintf(out,
            "  --params FILE              start from a 64-byte parameter block\n"
            "  --save-params FILE         save the block that was installed\n"
            "  -p, --progress             show progress even when standard error is not a terminal\n");
}

}  // namespace host
