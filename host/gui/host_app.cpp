/* The host application window: its commands, the driver's calls and the status line. */
#include "host_app.h"

#include <unistd.h>

#include <algorithm>

#include "drawing.h"
#include "driver_session.h"
#include "hdrtrim_module.h"
#include "host_blocks.h"
#include "page_picture.h"
#include "result_codes.h"
#include "save_page.h"
#include "saved_settings.h"
#include "screen_recorder.h"
#include "window_class.h"

namespace host {
namespace gui {
namespace {

const char* const MainClass = "KdScanMain";
constexpr int StatusHeight = 20;
constexpr int16_t ScreenWidth = 800, ScreenHeight = 600;

// The one live HostApp, set by its constructor and cleared last in its destructor. The window
// procedure has no other way to reach the object, so two at a time would not work.
HostApp* app = nullptr;

// Messages sent while CreateWindow is still running find window() at 0 and take the default path.
// That is why start() calls layout() itself once the menu, view and list exist, and does not count
// on an early WM_SIZE.
LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (app && app->window() == hwnd) return app->message(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HINSTANCE hostInstance() { return static_cast<HINSTANCE>(kdModuleDataSegment); }

std::string pagesText(size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

// What a run that ended early kept, when it kept anything.
std::string keptText(size_t n) { return n == 0 ? "" : " (" + pagesText(n) + " kept)"; }

// Raises the first letter when it is a plain a to z; an empty text, or one starting with anything
// else, comes back unchanged. The job's messages are lower case and go to the status line as
// sentences.
std::string sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string zoomText(double percent) {
    char text[32];
    snprintf(text, sizeof text, percent < 10 ? "%.1f%%" : "%.0f%%", percent);
    return text;
}

}   // namespace

HostApp::HostApp(AppOptions options, FILE* err) : options_(std::move(options)), err_(err) { app = this; }

// app is cleared only at the end, so the WM_DESTROY sent by DestroyWindow still reaches message().
// After run() has returned window_ is 0 and there is no window left to destroy. The scratch
// directory is a member and goes after this body has finished.
HostApp::~HostApp() {
    stopDialogWatch();
    if (window_) DestroyWindow(window_);
    session_.reset();
    app = nullptr;
}

// Builds things in the order they depend on each other: loadable models, scratch directory,
// window, child windows, then the model's session. A false at a later step leaves the earlier ones
// to the destructor.
bool HostApp::start() {
    // Each library is loaded by a throwaway session that ends with its turn of the loop, so only
    // the names are kept. A model that does not load is left out of the menu without a message.
    for (const std::string& model : knownModels()) {
        DriverSession probe;
        std::string error;
        if (probe.load(model, error)) loadableModels_.push_back(model);
    }
    if (loadableModels_.empty()) {
        fprintf(err_, "kdscan: gui: no scanner library loads (see kdscan -L)\n");
        return false;
    }
    std::string error;
    if (!scratchDirectory_.path(scratch_, error)) {
        fprintf(err_, "kdscan: gui: %s\n", error.c_str());
        return false;
    }
    if (!registerWindowClass(hostInstance(), MainClass, mainProc, COLOR_BTNFACE)) return false;
    // The host window fills the screen, as the old desktop's imaging programs ran maximised.
    window_ = CreateWindow(MainClass, "kdscan", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, ScreenWidth, ScreenHeight, 0, 0,
                           hostInstance(), NULL);
    if (!window_) {
        fprintf(err_, "kdscan: gui: cannot create the host window\n");
        return false;
    }
    Menu file{"File", {}};
    // The menu id carries the index into loadableModels_: the second model gets 1101. The range
    // ends below Setup at 1200, so there is room for 100 models.
    for (size_t i = 0; i < loadableModels_.size(); ++i)
        file.items.push_back(
            {"Select Scanner " + loadableModels_[i], static_cast<WORD>(command::SelectFirstModel + i)});
    file.items.push_back({"", 0});
    file.items.push_back({"Scanner Setup...", command::Setup});
    file.items.push_back({"Acquire...", command::Acquire});
    file.items.push_back({"Acquire Batch...", command::AcquireBatch});
    file.items.push_back({"Save As...", command::SaveAs});
    file.items.push_back({"", 0});
    file.items.push_back({"Exit", command::Exit});
    // The last two items are the separator and Exit, so end() - 2 puts this entry before that
    // separator, directly after Save As.
    file.items.insert(file.items.end() - 2, {"Save All As...", command::SaveAllAs});
    Menu view{"View", {{"Zoom In", command::ZoomIn}, {"Zoom Out", command::ZoomOut}, {"Fit", command::Fit}}};
    Menu page{
        "Page",
        {{"Move Up", command::MovePageUp}, {"Move Down", command::MovePageDown}, {"Delete", command::DeletePage}}};
    const PageListCommands listCommands{command::PageSelected, command::DeletePage, command::MovePageUp,
                                        command::MovePageDown};
    // The order of the menus matters: updateMenus() reaches File as menu 0 and Page as menu 2.
    if (!menu_.create(window_, hostInstance(), {file, view, page}) || !view_.create(window_, hostInstance()) ||
        !pages_.create(window_, hostInstance(), listCommands))
        return false;
    layout();
    // Without a model in the options the first loadable one is taken. A model that cannot be
    // opened ends the start, even if others would load.
    std::string wanted = options_.model.empty() ? loadableModels_.front() : options_.model;
    if (!selectModel(wanted)) return false;
    SetFocus(window_);
    return true;
}

int HostApp::run() {
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The loop ends on the WM_QUIT that WM_DESTROY posts, so the window is already gone. Clearing
    // the handle keeps the destructor from destroying it again and makes setStatus() store its
    // text without drawing.
    window_ = 0;
    if (connectionLost_) {
        fprintf(err_, "kdscan: gui: the X display went away; kdscan ended as if cancelled\n");
        return 1;
    }
    return 0;
}

// Replaces the session with one for the given model. It refuses during a driver call, because the
// session being replaced is the one that call runs on.
bool HostApp::selectModel(const std::string& model) {
    if (busy_) return false;
    DeviceChoice choice;
    std::string error;
    // The device text is parsed before the old session is dropped, so a bad one leaves the
    // previous model in place.
    if (!parseDeviceChoice(chosenDeviceText(options_.deviceText), choice, error)) {
        fprintf(err_, "kdscan: gui: %s\n", error.c_str());
        return false;
    }
    // One device and one driver at a time: the previous model's go first.
    session_.reset();
    // From here a failure leaves no model chosen: updateMenus() then checks no scanner, and setup
    // and acquire return at once because session_ is null.
    model_.clear();
    auto session = std::make_unique<ScanSession>();
    Bytes info;   // GETSCANNERINFO, as a host asks it first: what the scanner offers
    // The new session stays local until it has both opened and answered the info request; session_
    // therefore never holds one that is only half ready.
    if (!session->open(model, choice, 0, 1, error) || !session->readInfo(info, error)) {
        fprintf(err_, "kdscan: gui: %s\n", error.c_str());
        MessageBox(window_, error.c_str(), "kdscan", MB_OK | MB_ICONSTOP);
        updateMenus();
        setStatus("No scanner: " + error);
        return false;
    }
    session_ = std::move(session);
    model_ = model;
    // Must come before the status text below, which ends with the settingsNote_ set here.
    startFromSavedSettings();
    const std::string title = "kdscan - " + model_;
    SetWindowText(window_, title.c_str());
    PlatformSetLiveScreenTitle(title.c_str());
    updateMenus();
    const std::vector<unsigned> resolutions = resolutionsOf(info);
    // With no resolutions reported, max_element returns end() and the status line leaves the dpi
    // part out, so the iterator is not dereferenced.
    const auto finest = std::max_element(resolutions.begin(), resolutions.end());
    setStatus(modelNameOf(info) + " ready (" + session_->deviceDescription() + ")" +
              (finest == resolutions.end() ? "" : ", " + std::to_string(*finest) + " dpi at most") +
              (savedSettingsPath(model_).empty() ? "" : settingsNote_));
    return true;
}

// As kdscan scan does: the block kdscan setup (or this window's setup) saved
// for the model, when there is one the driver takes.
void HostApp::startFromSavedSettings() {
    Bytes saved;
    std::string error;
    settingsNote_.clear();
    // A false without an error text leaves the note empty and nothing is said. Only a failure that
    // gives a reason is reported, and the model stays usable either way.
    if (!loadSavedSettings(model_, saved, error)) {
        if (!error.empty()) settingsNote_ = "; the saved settings are not used: " + error;
        return;
    }
    if (!session_->install(saved, error)) {
        settingsNote_ =
            "; the saved settings in " + savedSettingsPath(model_) + " are not used: the driver refuses them";
        return;
    }
    settingsNote_ = "; settings as kdscan setup saved them";
}

// Works out the marks afresh from the current model and page list: the chosen model is checked,
// saving needs at least one page, and the Page commands need a selection. It has to be called
// after any change to these.
void HostApp::updateMenus() {
    for (MenuItem& item : menu_.menus()[0].items)
        if (item.id >= command::SelectFirstModel && item.id < command::SelectFirstModel + loadableModels_.size())
            item.checked = loadableModels_[item.id - command::SelectFirstModel] == model_;
    for (MenuItem& item : menu_.menus()[0].items)
        if (item.id == command::SaveAs || item.id == command::SaveAllAs) item.enabled = !pages_.pages().empty();
    for (MenuItem& item : menu_.menus()[2].items) item.enabled = pages_.selected() >= 0;
}

void HostApp::showFailure(const std::string& what, WORD result) { showFailure(what + ": " + describeResult(result)); }

void HostApp::showFailure(const std::string& text) {
    setStatus(text);
    MessageBox(window_, text.c_str(), "kdscan", MB_OK | MB_ICONEXCLAMATION);
}

// Hands the current parameter block to the driver with this window as owner, which brings up the
// setup dialog, and saves the outcome if the person confirms.
void HostApp::runSetup() {
    Bytes params;
    std::string error;
    if (!session_) return;
    if (!session_->readCurrent(params, error)) return showFailure(error);
    setStatus("Scanner Setup: " + model_);
    // Messages still reach this window while the dialog is up; busy_ makes message() drop menu
    // commands so that no second driver call starts inside this one.
    busy_ = true;
    noteSetupCall(true);
    WORD result = session_->driver().installParams(params, window_);
    noteSetupCall(false);
    busy_ = false;
    if (result == 0) {
        // The block saved is read back from the session after the dialog, not the one read before
        // it. A failure to read and a failure to save give the same message, with the cause added.
        Bytes confirmed;
        if (!session_->readCurrent(confirmed, error) || !saveSettings(model_, confirmed, error))
            showFailure("Scanner Setup confirmed, but its settings could not be kept: " + error);
        else
            setStatus("Scanner Setup confirmed: the settings are saved in " + savedSettingsPath(model_));
    } else if (result == DriverResult::Cancelled)
        setStatus("Scanner Setup cancelled: the settings stay as they were");
    else
        showFailure("Scanner Setup", result);
}

// Runs one scan job to its end. The job calls back into this object for file names, progress, the
// next sheet and each finished page, so pages are converted and listed while the job is still
// running.
void HostApp::acquire(bool batch) {
    if (!session_ || busy_) return;
    Bytes params;
    std::string error;
    if (!session_->readCurrent(params, error)) return showFailure(error);
    ScanJob job;
    job.params = params;
    job.owner = window_;
    job.feeder = byteAt(params, host::params::UseFeeder) != 0;
    // A batch on a page count of 1 runs until the person stops it at the
    // next-page prompt, or until the feeder is empty.
    const unsigned count = byteAt(params, host::params::PageCount);
    // A single acquire has a limit of 1 whatever the block says. A batch with a count of 5 has a
    // limit of 5; with 0 or 1 it gets 0, the open-ended run.
    job.pageLimit = !batch ? 1 : count <= 1 ? 0 : count;
    // The counter is not reset between runs or when a page is deleted, so a file name is not used
    // twice in this object's life. showSelectedPage() relies on that, since it tells pages apart
    // by file name.
    job.pageName = [this](long) { return scratch_ + "/page-" + std::to_string(++pagesScanned_) + ".scan"; };
    // Asked by the job while it runs: this is how a close request that arrived during the scan
    // stops it.
    job.cancelRequested = [this] { return ending_; };
    job.nextPage = [this](long number) { return askNextPage(number); };
    job.onProgress = [this](const PageProgress& p) {
        setStatus(p.writing ? "Keeping page " + std::to_string(p.number) + "..."
                            : "Scanning page " + std::to_string(p.number) + ": " + std::to_string(p.percent) + "%" +
                                  (p.secondPhase ? " (building the image)" : ""));
    };
    job.onPageDone = [this](const PageResult& page) { keepPage(page); };
    busy_ = true;
    setStatus("Scanning page 1...");
    // Deleting is blocked while busy_ is set, so the list can only grow during the run and the
    // difference taken afterwards is the number of pages this run added.
    const size_t before = pages_.pages().size();
    const JobResult result = runScanJob(*session_, job);
    busy_ = false;
    // Each run of the job installs its own page count; the person's block comes back.
    if (!session_->install(params, error)) showFailure(error);
    // The job's own words for how the run ended; the pages it kept stay in the list.
    const std::string kept = keptText(pages_.pages().size() - before);
    // Done leaves the status line as it stands. A cancelled or failed run also names what was
    // kept, as in "(2 pages kept)", and only a failure opens a message box.
    switch (result.end) {
    case JobEnd::Done: break;
    case JobEnd::FeederEmpty:
    case JobEnd::Stopped: setStatus("Run ended: " + result.message); break;
    case JobEnd::Cancelled: setStatus(sentence(result.message) + kept); break;
    case JobEnd::Failed: showFailure(sentence(result.message) + kept); break;
    }
    updateMenus();
    // quit() during the job only set ending_. With busy_ now clear, the WM_CLOSE posted here goes
    // through and destroys the window.
    if (ending_) PostMessage(window_, WM_CLOSE, 0, 0);
}

// Past a run of 99 pages by hand the session asks for the next sheet itself.
bool HostApp::askNextPage(long number) {
    const std::string text = "Place page " + std::to_string(number) + " on the glass and choose OK to scan it.";
    return MessageBox(window_, text.c_str(), "kdscan", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Turns a finished scan file into a bitmap, shows it and adds it to the list. It runs inside the
// job, so a failure here loses this page only: the message is shown and control goes back to the
// job.
void HostApp::keepPage(const PageResult& page) {
    KeptPage kept;
    kept.scanFile = page.file;
    kept.bitmap = page.file + ".bmp";
    // Taken before the conversion, so a page that fails to convert has used its number as well.
    kept.number = ++pagesKept_;
    PagePicture picture;
    std::string error;
    auto progress = [this](int32_t percent) { setStatus("Converting: " + std::to_string(percent) + "%"); };
    // The bitmap is read only if the conversion worked. On either failure both files are removed,
    // as no list entry would be left to delete them later.
    if (!convertWithHdrtrim(kept.scanFile, kept.bitmap, progress, error) ||
        !readPagePicture(kept.bitmap, picture, error)) {
        unlink(kept.scanFile.c_str());
        unlink(kept.bitmap.c_str());
        showFailure("Converting page " + std::to_string(page.number) + ": " + error);
        return;
    }
    // The sizes are copied out before the picture is moved into the view; after the move they
    // could not be relied on.
    kept.width = picture.width;
    kept.height = picture.height;
    kept.bitsPerPixel = picture.bitsPerPixel;
    // The view takes the picture read here; selecting the new page need not read it again.
    view_.show(std::move(picture));
    // Recorded before the page is added, so that the selection news from the list finds this
    // bitmap already shown. It also has to precede the move of kept.
    shownBitmap_ = kept.bitmap;
    pages_.add(std::move(kept));
}

// Brings the view, the menus and the status line into step with the list's selection. It is
// reached through the PageSelected command, also while a batch is running.
void HostApp::showSelectedPage() {
    const KeptPage* page = pages_.selectedPage();
    updateMenus();
    if (!page) {
        shownBitmap_.clear();
        view_.show(PagePicture());
        setStatus("No page kept");
        return;
    }
    if (page->bitmap != shownBitmap_) {
        PagePicture picture;
        std::string error;
        // Cleared before the read, so after a failure no page counts as shown and selecting this
        // one again tries the file again.
        shownBitmap_.clear();
        if (!readPagePicture(page->bitmap, picture, error)) return showFailure(error);
        view_.show(std::move(picture));
        shownBitmap_ = page->bitmap;
    }
    showPageStatus();
}

void HostApp::showPageStatus() {
    const KeptPage* page = pages_.selectedPage();
    if (!page) return;
    // The selection counts from 0 and the text from 1: index 1 among five pages reads "Page 2 of
    // 5".
    setStatus("Page " + std::to_string(pages_.selected() + 1) + " of " + std::to_string(pages_.pages().size()) + ": " +
              std::to_string(page->width) + " x " + std::to_string(page->height) + ", " +
              std::to_string(page->bitsPerPixel) + " bits per pixel, " + zoomText(view_.zoomPercent()));
}

void HostApp::deleteSelectedPage() {
    if (pages_.selected() < 0) return;
    // The entry is taken out as a value, because its file names are needed after the list has let
    // it go.
    const KeptPage gone = pages_.removeSelected();
    unlink(gone.scanFile.c_str());
    unlink(gone.bitmap.c_str());
    updateMenus();
}

// Only the order in the list changes, not the files. That order is the page order saveAs() uses
// when it saves every page.
void HostApp::moveSelectedPage(int step) {
    pages_.moveSelected(step);
    showPageStatus();
}

void HostApp::saveAs(bool allPages) {
    const KeptPage* page = pages_.selectedPage();
    // Guards both forms: saving every page also needs a selected page.
    if (!page) {
        MessageBox(window_, "Nothing has been scanned yet.", "kdscan", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // These live as long as the program, so the dialog starts from what was last entered. One page
    // and all pages each keep their own name, while the searchable choice is shared.
    static std::string onePage = "page.png", everyPage = "pages.pdf";
    static bool searchable = false;
    std::string& name = allPages ? everyPage : onePage;
    if (!askFileName(window_, hostInstance(), name, searchable, allPages ? "File name (.pdf .tif):" : nullptr)) {
        setStatus("Save As cancelled");
        return;
    }
    // Saving goes back to the scan files; the converted bitmaps serve only the view.
    std::vector<std::string> files;
    if (allPages)
        for (const KeptPage& kept : pages_.pages()) files.push_back(kept.scanFile);
    else
        files.push_back(page->scanFile);
    std::string error;
    const auto reading = [this](unsigned percent) {
        setStatus("Reading the page's text: " + std::to_string(percent) + "%");
    };
    if (savePages(files, name, error, searchable ? SearchableLanguages : "", reading)) {
        setStatus("Saved " + (allPages ? pagesText(files.size()) + " in " : "") + name);
    } else {
        setStatus("Not saved: " + error);
        MessageBox(window_, error.c_str(), "kdscan", MB_OK | MB_ICONEXCLAMATION);
    }
}

// Keeps the text for paintStatus() and repaints just the strip at the bottom: in a client area 560
// high, rows 540 to 560. Before the window exists the text is only stored.
void HostApp::setStatus(const std::string& text) {
    status_ = text;
    if (!window_) return;
    RECT r;
    GetClientRect(window_, &r);
    RECT line{0, static_cast<int16_t>(r.bottom - StatusHeight), r.right, r.bottom};
    InvalidateRect(window_, &line, TRUE);
    // The driver's loops let a paint through only now and then: the line is drawn at once.
    UpdateWindow(window_);
}

// Stacks the menu bar, the page area and the status line from top to bottom. The list has a fixed
// width at the right and the view takes what is left, so a resize changes the view's width only.
void HostApp::layout() {
    RECT r;
    GetClientRect(window_, &r);
    menu_.place(r.right);
    const int height = r.bottom - MenuBarHeight - StatusHeight;
    view_.place(0, MenuBarHeight, r.right - PageListWidth, height);
    pages_.place(r.right - PageListWidth, MenuBarHeight, PageListWidth, height);
}

// BeginPaint and EndPaint have to enclose the drawing: they mark the area as painted, and without
// them WM_PAINT would keep coming.
void HostApp::paintStatus() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT r;
    GetClientRect(window_, &r);
    const int top = r.bottom - StatusHeight;
    // The background is filled first because the label is drawn transparently; otherwise the
    // previous text would show through.
    fillArea(dc, 0, top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
    fillArea(dc, 0, top, r.right, top + 1, GetSysColor(COLOR_BTNSHADOW));   // the line above it
    // The text stops as far from the right edge as it starts from the left.
    drawLabelWithin(dc, 6, top + 2, r.right - 12, status_, GetSysColor(COLOR_BTNTEXT));
    EndPaint(window_, &ps);
}

// Cancels one thing per call and returns, so nested dialogs close from the inside out over several
// calls. ending_ stays set and keeps the request alive in between.
void HostApp::endRequested(bool connectionLost) {
    ending_ = true;
    // Once lost, the connection stays marked as lost even if a later request says otherwise; run()
    // bases its exit status on this.
    connectionLost_ = connectionLost_ || connectionLost;
    // The innermost thing open is cancelled first; each later wait ends the next.
    if (HWND progress = openProgressDialog()) return clickDialogButton(progress, watchedDialogs().progress.cancel);
    if (HWND prompt = openNextPagePrompt()) return clickDialogButton(prompt, watchedDialogs().prompt.cancel);
    if (menu_.isOpen()) return menu_.close();
    // Another active window, such as a message box, is answered with Escape as if typed.
    HWND active = GetActiveWindow();
    if (active && active != window_) return PlatformScriptKey(VK_ESCAPE, FALSE);
    // During a driver call nothing is posted: a running scan job sees ending_ and stops, and
    // acquire() then posts the close.
    if (!busy_ && window_) PostMessage(window_, WM_CLOSE, 0, 0);
}

// Destroying the window leads through WM_DESTROY to PostQuitMessage and so ends run(). That must
// not happen under a driver call that uses the window as its owner.
void HostApp::quit() {
    if (busy_) {
        ending_ = true;   // the call in progress ends first
        return;
    }
    DestroyWindow(window_);
}

LRESULT HostApp::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // The list's own news arrives also while a batch keeps its pages.
        if (wParam == command::PageSelected) {
            showSelectedPage();
            return 0;
        }
        // Menu commands are dropped, not queued, while a driver call runs.
        if (busy_) return 0;
        // The number of models is known only at run time, so their ids are tested as a range
        // before the switch: with three models, 1100 to 1102.
        if (wParam >= command::SelectFirstModel && wParam < command::SelectFirstModel + loadableModels_.size()) {
            selectModel(loadableModels_[wParam - command::SelectFirstModel]);
            return 0;
        }
        switch (wParam) {
        case command::Setup: runSetup(); break;
        case command::Acquire: acquire(false); break;
        case command::AcquireBatch: acquire(true); break;
        case command::SaveAs: saveAs(false); break;
        case command::SaveAllAs: saveAs(true); break;
        case command::Exit: quit(); break;
        case command::ZoomIn: view_.zoomIn(); break;
        case command::ZoomOut: view_.zoomOut(); break;
        case command::Fit: view_.fit(); break;
        case command::DeletePage: deleteSelectedPage(); break;
        case command::MovePageUp: moveSelectedPage(-1); break;
        case command::MovePageDown: moveSelectedPage(1); break;
        default: break;
        }
        // A zoom changes the percentage at the end of the page's status text; with no page
        // selected this does nothing.
        if (wParam == command::ZoomIn || wParam == command::ZoomOut || wParam == command::Fit) showPageStatus();
        return 0;
    case WM_KEYDOWN: return view_.handle(message, wParam, lParam);   // the view scrolls for the window
    case WM_PAINT: paintStatus(); return 0;
    case WM_SIZE: layout(); return 0;
    // Handled here because DefWindowProc would destroy the window at once, even in the middle of a
    // driver call.
    case WM_CLOSE: quit(); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

}   // namespace gui
}   // namespace host
