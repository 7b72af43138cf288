/*
 * The text of a scanned page, for the invisible text layer of a searchable
 * PDF: the words Tesseract reads on a grey copy of the page, each with the
 * box where it is printed.  The recogniser brings libtesseract and its
 * language data, so it is a module of its own (kdscan-text), loaded only by
 * a document that asks for text; what is here (the language names, where
 * their data lies, the grey copy) needs neither.
 */
#ifndef HOST_OUTPUT_TEXT_LAYER_H
#define HOST_OUTPUT_TEXT_LAYER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "format.h"
#include "page_image.h"

namespace host::output {

// A page as the recogniser reads it: one byte a pixel, 0 black..255 white,
// top row first, `width` bytes a row.
struct GreyPage {
    uint32_t width = 0, height = 0;
    uint32_t xDpi = 0, yDpi = 0;
    std::vector<uint8_t> pixels;
};

// One word read: its text (UTF-8), the box of its ink in page pixels (left
// and top inclusive, right and bottom exclusive), and the top and bottom of
// its line's letters (ascenders to descenders) where it stands.
struct TextWord {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
    int lineTop = 0, lineBottom = 0;
    bool endsLine = true;   // the last word of its line
};

class TextRecogniser {
public:
    virtual ~TextRecogniser() = default;
    // The words of the page in reading order (none on a page without text).
    // report(percent) is called as the reading advances; it returns false to
    // stop, and then so does recognise, with why.
    virtual bool recognise(const GreyPage& page, const std::function<bool(unsigned percent)>& report,
                           std::vector<TextWord>& words, std::string& why) = 0;
};

// "eng", "jpn", "eng+jpn": Tesseract's language names joined by '+'.  False
// with why for anything else (a name is lower-case letters, digits and '_',
// so it can only name a file in the language data directory).
bool parseTextLanguages(const std::string& text, std::vector<std::string>& languages, std::string& why);

// Where the language data is read from: $TESSDATA_PREFIX as Tesseract
// reads it, else the directory Debian's tesseract-ocr-LANG packages fill.
std::string languageDataDirectory();

// The Debian package that holds a language's data ("chi_sim":
// "tesseract-ocr-chi-sim").
std::string languagePackage(const std::string& language);

// Whether a document in `format` can have a text layer in `languages`: only
// PDF carries one, every language's data is installed, and kdscan-text
// loads.  Asked before a page is scanned; why names the missing package.
bool textLayerAvailable(Format format, const std::string& languages, std::string& why);

// A recogniser for the languages, from kdscan-text; null with why.
std::unique_ptr<TextRecogniser> openTextRecogniser(const std::string& languages, std::string& why);

// One row of a page as the writers get it (page_image.h), appended to grey.
void appendGreyRow(const PageInfo& page, const uint8_t* row, std::vector<uint8_t>& grey);

}   // namespace host::output

#endif
