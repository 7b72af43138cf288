/* Language names, their data, the grey copy, and the way to kdscan-text. */
#include "text_layer.h"

#include <tesseract/version.h>
#include <unistd.h>

#include <cstdlib>

#include "failure.h"
#include "host_module.h"
#include "module_entries.h"

namespace host::output {

namespace {

// The # operator does not expand its argument, so KD_TEXT_VERSION expands the macro first;
// KD_TEXT_STRING alone would give the macro's name instead of its number.
#define KD_TEXT_STRING(x) #x
#define KD_TEXT_VERSION(x) KD_TEXT_STRING(x)

constexpr size_t LongestLanguageName = 32;

// Accepted names go into a file path, so '/' and '.' must stay out. Refusing an empty name is what
// rejects "eng+" and "eng++jpn".
bool languageNameIsPlain(const std::string& name) {
    if (name.empty() || name.size() > LongestLanguageName) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string dataFileOf(const std::string& language) {
    return languageDataDirectory() + "/" + language + ".traineddata";
}

}   // namespace

// On failure languages still holds the names before the bad one, so go by the result. Repeated
// names are kept.
bool parseTextLanguages(const std::string& text, std::vector<std::string>& languages, std::string& why) {
    languages.clear();
    size_t start = 0;
    while (true) {
        const size_t plus = text.find('+', start);
        // For "eng+jpn" the first turn takes substr(0, 3) and moves start to 4; the second finds
        // no '+' and takes the rest.
        const std::string name = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (!languageNameIsPlain(name))
            return fail(why, "'" + text +
                                 "' is not a list of languages: give Tesseract's names joined by '+', such as "
                                 "eng, jpn or eng+jpn");
        languages.push_back(name);
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

std::string languageDataDirectory() {
    const char* prefix = std::getenv("TESSDATA_PREFIX");
    // A variable set to nothing counts as unset. Trailing slashes go because dataFileOf adds its
    // own; a lone "/" stays.
    if (prefix && *prefix) {
        std::string directory = prefix;
        while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
        return directory;
    }
    return "/usr/share/tesseract-ocr/" KD_TEXT_VERSION(TESSERACT_MAJOR_VERSION) "/tessdata";
}

std::string languagePackage(const std::string& language) {
    std::string package = "tesseract-ocr-" + language;
    for (char& c : package)
        if (c == '_') c = '-';
    return package;
}

// The module is looked up last, once the format and the data files pass. No recogniser is made
// here, so a readable but damaged data file shows up only in openTextRecogniser.
bool textLayerAvailable(Format format, const std::string& languages, std::string& why) {
    if (format != Format::Pdf)
        return fail(why, std::string("only a PDF carries a text layer, not ") + nameOf(format) +
                             ": choose PDF for searchable pages, or leave text recognition off");
    std::vector<std::string> names;
    if (!parseTextLanguages(languages, names, why)) return false;
    for (const std::string& name : names)
        if (access(dataFileOf(name).c_str(), R_OK) != 0)
            return fail(why, "the text recognition data for '" + name + "' is not installed (no " + dataFileOf(name) +
                                 "); install the Debian package " + languagePackage(name));
    return hostModuleEntry(KDSCAN_TEXT_MODULE, KDSCAN_TEXT_ENTRY, why) != nullptr;
}

std::unique_ptr<TextRecogniser> openTextRecogniser(const std::string& languages, std::string& why) {
    std::vector<std::string> names;
    if (!parseTextLanguages(languages, names, why)) return nullptr;
    auto* open = reinterpret_cast<OpenTextRecogniser*>(hostModuleEntry(KDSCAN_TEXT_MODULE, KDSCAN_TEXT_ENTRY, why));
    if (!open) return nullptr;
    const std::string directory = languageDataDirectory();
    // The module gives up ownership of the recogniser it returns, so the unique_ptr must hold it;
    // a failed load gives null, with why already filled.
    return std::unique_ptr<TextRecogniser>(open(&languages, &directory, &why));
}

void appendGreyRow(const PageInfo& page, const uint8_t* row, std::vector<uint8_t>& grey) {
    // ITU-R BT.601 weights in 1/256: what a grey scan of the colours shows.
    auto luma = [](uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((77 * r + 150 * g + 29 * b) >> 8); };
    for (uint32_t x = 0; x < page.width; ++x) {
        switch (page.kind) {
        // The leftmost pixel is the highest bit, and a set bit is black: x = 10 tests mask 0x20 of
        // byte 1.
        case PixelKind::Mono1: grey.push_back((row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255); break;
        case PixelKind::Grey8: grey.push_back(row[x]); break;
        case PixelKind::Palette8: {
            const Rgb& c = page.palette[row[x]];
            // The weights add up to 256, so white stays 255 and nothing overflows the byte; pure
            // red gives 77 * 255 >> 8 = 76.
            grey.push_back(luma(c.r, c.g, c.b));
            break;
        }
        case PixelKind::Rgb24: grey.push_back(luma(row[3 * x], row[3 * x + 1], row[3 * x + 2])); break;
        }
    }
}

}   // namespace host::output
