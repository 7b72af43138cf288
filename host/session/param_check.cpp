/* Field-by-field check of a parameter block against a model's limits. */
#include "param_check.h"

#include <algorithm>

namespace host {

namespace {

// Checks a parameter block p against a model's information block info and words each violation for
// a person. findRejectedFields reads both blocks by offset, collects problems without stopping at
// the first, and leans on sourceExtent for the area limits, which depend on resolution, zoom and
// the chosen source. Fields tied to option units are judged only when hasOptionUnits says the
// model supports them. The small helpers build the lists of permitted values in the messages;
// joined turns 200 and 300 into "200 300".
std::string joined(const std::vector<unsigned>& values) {
    std::string text;
    for (unsigned v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// Follows the order of allowed, not of list, and silently leaves out a code that has no name.
std::string names(const std::vector<CodeName>& list, const std::vector<unsigned>& allowed) {
    std::string text;
    for (unsigned code : allowed)
        if (const char* name = nameOf(list, code)) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

bool member(const std::vector<unsigned>& set, unsigned value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The output pixels of a source dimension, truncated twice as the driver does.
unsigned outputPixels(uint32_t resolution, uint32_t zoom, uint32_t basePixels, uint32_t base) {
    // A base resolution of zero gives an extent of zero instead of a division by zero.
    if (base == 0) return 0;
    // Multiplying first keeps precision. For 200 dpi, 50 % zoom, 5101 base pixels and base 600:
    // 51010000 / 600 gives 85016, and / 100 gives 850. The cast then keeps the low 16 bits.
    return static_cast<uint16_t>(resolution * zoom * basePixels / base / 100);
}

}   // namespace

bool hasOptionUnits(const Bytes& info) { return byteAt(info, info::OptionUnitsSupported) != 0; }

Extent sourceExtent(const Bytes& p, const Bytes& info) {
    unsigned w = wordAt(info, info::FlatbedMaxWidth), h = wordAt(info, info::FlatbedMaxHeight);
    // Without option units both source bytes are ignored and the flatbed size stands. With them,
    // the transparency unit wins if both bytes are set.
    if (hasOptionUnits(info)) {
        if (byteAt(p, params::UseTransparencyUnit)) {
            w = wordAt(info, info::TransparencyMaxWidth);
            h = wordAt(info, info::TransparencyMaxHeight);
        } else if (byteAt(p, params::UseFeeder)) {
            w = wordAt(info, info::FeederMaxWidth);
            h = wordAt(info, info::FeederMaxHeight);
        }
    }
    // Both axes share one base resolution but use their own resolution and zoom, so the extent can
    // be stretched in one direction.
    const unsigned base = baseResolutionOf(info);
    return {outputPixels(wordAt(p, params::ResolutionX), wordAt(p, params::ZoomX), w, base),
            outputPixels(wordAt(p, params::ResolutionY), wordAt(p, params::ZoomY), h, base)};
}

// The order of the checks is the order of the lines returned, so a new check belongs where the
// driver makes it.
std::vector<std::string> findRejectedFields(const Bytes& p, const Bytes& info) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(text); };
    const std::string model = modelNameOf(info);
    const bool optionUnits = hasOptionUnits(info);

    const unsigned dataType = wordAt(p, params::DataType);
    if (!nameOf(dataTypeNames(), dataType))
        problem("image type code " + std::to_string(dataType) + " is not an image type");
    if (byteAt(p, params::Unit) > 2) problem("unit " + std::to_string(byteAt(p, params::Unit)) + " is not 0, 1 or 2");

    // Each axis is looked up separately, so one block can yield a line for each; unequal but
    // offered resolutions pass.
    const std::vector<unsigned> resolutions = resolutionsOf(info);
    for (auto [offset, label] : {std::pair<unsigned, const char*>{params::ResolutionX, "horizontal resolution"},
                                 {params::ResolutionY, "vertical resolution"}})
        if (!member(resolutions, wordAt(p, offset)))
            problem(std::string(label) + " " + std::to_string(wordAt(p, offset)) + " dpi is not offered by " + model +
                    " (it offers " + joined(resolutions) + ")");
    // Both ends are allowed: with limits 50 and 200, 50 and 200 pass while 49 and 201 are
    // reported.
    const unsigned zoomMin = wordAt(info, info::ZoomMin), zoomMax = wordAt(info, info::ZoomMax);
    for (auto [offset, label] :
         {std::pair<unsigned, const char*>{params::ZoomX, "horizontal zoom"}, {params::ZoomY, "vertical zoom"}})
        if (wordAt(p, offset) < zoomMin || wordAt(p, offset) > zoomMax)
            problem(std::string(label) + " " + std::to_string(wordAt(p, offset)) + " % is outside " +
                    std::to_string(zoomMin) + ".." + std::to_string(zoomMax) + " %");

    // The extent is computed even if resolution or zoom was just reported, so the area lines below
    // may follow from those faulty values.
    const Extent extent = sourceExtent(p, info);
    const unsigned minW = wordAt(info, info::MinAreaWidth), minH = wordAt(info, info::MinAreaHeight);
    const unsigned left = wordAt(p, params::AreaLeft), top = wordAt(p, params::AreaTop);
    const unsigned width = wordAt(p, params::AreaWidth), height = wordAt(p, params::AreaHeight);
    const std::string where = " of the " + std::to_string(extent.width) + " x " + std::to_string(extent.height) +
                              " output pixels the source gives at this resolution and zoom";
    // The corner must leave room for the smallest area: with an extent of 2550 and a minimum width
    // of 16, left may be at most 2534.
    const uint16_t maxLeft = static_cast<uint16_t>(extent.width - minW),
                   maxTop = static_cast<uint16_t>(extent.height - minH);
    if (left > maxLeft) problem("area left " + std::to_string(left) + " is beyond " + std::to_string(maxLeft) + where);
    if (top > maxTop) problem("area top " + std::to_string(top) + " is beyond " + std::to_string(maxTop) + where);
    // Separate from the range check below, so a width can be reported for both reasons.
    if (width % 8) problem("area width " + std::to_string(width) + " is not a multiple of 8");
    const unsigned widthLimit = wordAt(info, info::OutputWidthLimit),
                   heightLimit = wordAt(info, info::OutputHeightLimit);
    // 0xFFFF means that the model sets no output limit, and what remains past the corner counts:
    // extent 2550 and left 300 leave 2250. Any other value replaces that remainder instead of
    // being combined with it.
    const unsigned maxW = widthLimit != 0xFFFF ? widthLimit : static_cast<uint16_t>(extent.width - left);
    const unsigned maxH = heightLimit != 0xFFFF ? heightLimit : static_cast<uint16_t>(extent.height - top);
    if (width < minW || width > maxW)
        problem(
            "area width " + std::to_string(width) + " is outside " + std::to_string(minW) + ".." +
            std::to_string(maxW) +
            (widthLimit != 0xFFFF ? " (the model's output limit)" : " (what is left right of the area's left edge)"));
    if (height < minH || height > maxH)
        problem("area height " + std::to_string(height) + " is outside " + std::to_string(minH) + ".." +
                std::to_string(maxH) +
                (heightLimit != 0xFFFF ? " (the model's output limit)" : " (what is left below the area's top edge)"));

    // The codes listed for the message are written out by hand; a code added to dropoutNames is
    // accepted at once but is not mentioned until it is added here too.
    if (!nameOf(dropoutNames(), byteAt(p, params::Dropout)))
        problem("drop-out code " + std::to_string(byteAt(p, params::Dropout)) + " is not one of " +
                names(dropoutNames(), {0x00, 0x10, 0x20, 0x30}));
    const unsigned sequence = byteAt(p, params::ColourSequence);
    if (sequence != 1 && sequence != 2)
        problem("colour sequence " + std::to_string(sequence) + " is not line (2) or page (1)");
    // The codes 0x80 to 0xB0 are offered only with option units, so 0x90 passes on one model and
    // is reported on another. The message takes its names from this same list.
    const std::vector<unsigned> halftones = optionUnits
                                                ? std::vector<unsigned>{0x00, 0x10, 0x20, 0x80, 0x90, 0xA0, 0xB0, 0x01}
                                                : std::vector<unsigned>{0x00, 0x10, 0x20, 0x01};
    if (!member(halftones, byteAt(p, params::Halftone)))
        problem("halftone code " + std::to_string(byteAt(p, params::Halftone)) + " is not offered by " + model +
                " (it offers " + names(halftoneNames(), halftones) + ")");
    // Read as a signed byte, so 0xFE is -2 and passes, while 0xFD is -3 and is reported. Without
    // option units the byte is not judged at all.
    if (optionUnits && (signedByteAt(p, params::Sharpness) < -2 || signedByteAt(p, params::Sharpness) > 2))
        problem("sharpness " + std::to_string(signedByteAt(p, params::Sharpness)) + " is outside -2..2");
    // Unlike sharpness, brightness is checked on every model.
    if (signedByteAt(p, params::Brightness) < -3 || signedByteAt(p, params::Brightness) > 3)
        problem("brightness " + std::to_string(signedByteAt(p, params::Brightness)) + " is outside -3..3");
    if (!nameOf(gammaNames(), byteAt(p, params::Gamma)))
        problem("density correction code " + std::to_string(byteAt(p, params::Gamma)) + " is not one of " +
                names(gammaNames(), {0x01, 0x02, 0x00, 0x10, 0x20}));
    if (!nameOf(colourCorrectionNames(), byteAt(p, params::ColourCorrection)))
        problem("colour correction code " + std::to_string(byteAt(p, params::ColourCorrection)) + " is not one of " +
                names(colourCorrectionNames(), {0x80, 0x10, 0x20, 0x40}));
    // Without option units any value here goes unreported.
    if (optionUnits && byteAt(p, params::ScanMode) > 1)
        problem("scan mode " + std::to_string(byteAt(p, params::ScanMode)) + " is not normal (0) or fast (1)");
    const unsigned pages = byteAt(p, params::PageCount);
    if (pages < 1 || pages > 99) problem("page count " + std::to_string(pages) + " is outside 1..99");
    return problems;
}

}   // namespace host
