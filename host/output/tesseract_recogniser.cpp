/*
 * kdscan-text: the text recogniser on Tesseract, in this process (never a
 * program of its own).  One recogniser reads the pages of one document one
 * after another, keeping its language data loaded between them; it may be
 * made on one thread and used on another, but by one at a time.
 */
#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <memory>

#include "failure.h"
#include "module_entries.h"
#include "text_layer.h"

namespace host::output {

namespace {

// Debian's libtesseract spreads parts of its work over OpenMP threads
// (libgomp), which here reads a page no faster but takes three times the
// processor time, taken from the scan beside it.  No parallel region is
// made active on the thread that reads: OpenMP keeps that setting for each
// thread of its own, so it is made on the reading thread, before each page.
using SetActiveLevels = void(int);
SetActiveLevels* openMpActiveLevels() {
    void* gomp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!gomp) return nullptr;
    auto* set = reinterpret_cast<SetActiveLevels*>(dlsym(gomp, "omp_set_max_active_levels"));
    dlclose(gomp);   // still loaded: libtesseract needs it
    return set;
}

// What Tesseract's monitor calls back, with the report it passes on.
struct Monitor {
    tesseract::ETEXT_DESC desc;
    const std::function<bool(unsigned)>* report = nullptr;
    bool stopped = false;

    static bool cancel(void* self, int) {
        auto* monitor = static_cast<Monitor*>(self);
        const int progress = monitor->desc.progress;
        const unsigned percent = progress < 0 ? 0 : progress > 100 ? 100 : static_cast<unsigned>(progress);
        if (*monitor->report && !(*monitor->report)(percent)) monitor->stopped = true;
        return monitor->stopped;
    }
};

class TesseractRecogniser final : public TextRecogniser {
public:
    ~TesseractRecogniser() override { api_.End(); }

    bool open(const std::string& languages, const std::string& dataDirectory, std::string& why) {
        setActiveLevels_ = openMpActiveLevels();
        // Tesseract's own notes ("Estimating resolution", warnings) are not ours to print.
        api_.SetVariable("debug_file", "/dev/null");
        if (api_.Init(dataDirectory.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0)
            return fail(why,
                        "Tesseract cannot load the text recognition data for " + languages + " from " + dataDirectory);
        return true;
    }

    bool recognise(const GreyPage& page, const std::function<bool(unsigned)>& report, std::vector<TextWord>& words,
                   std::string& why) override {
        words.clear();
        if (page.width == 0 || page.height == 0) return true;
        if (setActiveLevels_) setActiveLevels_(0);
        api_.SetImage(page.pixels.data(), static_cast<int>(page.width), static_cast<int>(page.height), 1,
                      static_cast<int>(page.width));
        // Without a resolution Tesseract guesses one from the glyphs, and says so.
        const uint32_t dpi = page.yDpi ? page.yDpi : page.xDpi;
        if (dpi) api_.SetSourceResolution(static_cast<int>(dpi));
        Monitor monitor;
        monitor.report = &report;
        monitor.desc.cancel = Monitor::cancel;
        monitor.desc.cancel_this = &monitor;
        const int status = api_.Recognize(&monitor.desc);
        if (monitor.stopped) {
            api_.Clear();
            return fail(why, "stopped");
        }
        if (status != 0) {
            api_.Clear();
            return fail(why, "Tesseract could not read the page");
        }
        collectWords(words);
        api_.Clear();
        return true;
    }

private:
    void collectWords(std::vector<TextWord>& words) {
        std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
        if (!it || it->Empty(tesseract::RIL_WORD)) return;
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            TextWord word;
            if (!text || !it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom))
                continue;
            lineBand(*it, word);
            word.endsLine = it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD);
            word.text = text.get();
            if (word.text.find_first_not_of(" \t\r\n") == std::string::npos) {
                if (word.endsLine && !words.empty()) words.back().endsLine = true;
                continue;
            }
            words.push_back(std::move(word));
        } while (it->Next(tesseract::RIL_WORD));
    }

    // The band of the word's line at the word, from its baseline there to
    // the line's ascenders and descenders as Tesseract estimates them for
    // the whole line (its box can take in a stray mark beside the text).
    static void lineBand(const tesseract::ResultIterator& it, TextWord& word) {
        word.lineTop = word.top;
        word.lineBottom = word.bottom;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        float size = 0, descenders = 0, ascenders = 0;
        if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)) return;
        it.RowAttributes(&size, &descenders, &ascenders);
        const float above = size + descenders, below = -descenders;   // descenders is negative
        if (above <= 0 || below < 0) return;
        const double middle = (word.left + word.right) / 2.0;
        const double baseline = x2 == x1 ? y1 : y1 + (y2 - y1) * (middle - x1) / (x2 - x1);
        word.lineTop = static_cast<int>(std::lround(baseline - above));
        word.lineBottom = static_cast<int>(std::lround(baseline + below));
    }

    tesseract::TessBaseAPI api_;
    SetActiveLevels* setActiveLevels_ = nullptr;
};

}   // namespace

}   // namespace host::output

extern "C" __attribute__((visibility("default"))) host::output::TextRecogniser* kdscan_text_open(
    const std::string* languages, const std::string* dataDirectory, std::string* error) {
    auto recogniser = std::make_unique<host::output::TesseractRecogniser>();
    if (!recogniser->open(*languages, *dataDirectory, *error)) return nullptr;
    return recogniser.release();
}
