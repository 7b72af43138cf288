/* The host application window: its commands, the driver's calls and the status line. */
#include "host_app.h"

#include <unistd.h>

#include <algorithm>

#include "driver_session.h"
#include "hdrtrim_module.h"
#include "host_blocks.h"
#include "page_picture.h"
#include "result_codes.h"
#include "save_page.h"
#include "screen_recorder.h"
#include "window_class.h"

namespace host {
namespace gui {
namespace {

const char* const MainClass = "KdScanMain";
constexpr int StatusHeight = 20;
constexpr int16_t ScreenWidth = 800, ScreenHeight = 600;
constexpr unsigned RunUntilStopped = 99;   // the largest page count: a batch run the person ends

HostApp* app = nullptr;

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (app && app->window() == hwnd) return app->message(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HINSTANCE hostInstance() { return static_cast<HINSTANCE>(kdModuleDataSegment); }

std::string pageLabel(int page) { return "page " + std::to_string(page); }

}   // namespace

HostApp::HostApp(AppOptions options, FILE* err) : options_(std::move(options)), err_(err) { app = this; }

HostApp::~HostApp() {
    stopDialogWatch();
    if (window_) DestroyWindow(window_);
    session_.reset();
    app = nullptr;
}

bool HostApp::start() {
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
    Menu view{"View", {{"Zoom In", command::ZoomIn}, {"Zoom Out", command::ZoomOut}, {"Fit", command::Fit}}};
    if (!menu_.create(window_, hostInstance(), {file, view}) || !view_.create(window_, hostInstance())) return false;
    layout();
    startDialogWatch([this](const PanelState& state) { panelChanged(state); });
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
    window_ = 0;
    if (connectionLost_) {
        fprintf(err_, "kdscan: gui: the X display went away; kdscan ended as if cancelled\n");
        return 1;
    }
    return 0;
}

bool HostApp::selectModel(const std::string& model) {
    if (busy_) return false;
    DeviceChoice choice;
    std::string error;
    if (!parseDeviceChoice(chosenDeviceText(options_.deviceText), choice, error)) {
        fprintf(err_, "kdscan: gui: %s\n", error.c_str());
        return false;
    }
    // One device and one driver at a time: the previous model's go first.
    session_.reset();
    model_.clear();
    auto session = std::make_unique<ScanSession>();
    Bytes info;   // GETSCANNERINFO, as a host asks it first: what the scanner offers
    if (!session->open(model, choice, 0, 1, error) || !session->readInfo(info, error)) {
        fprintf(err_, "kdscan: gui: %s\n", error.c_str());
        MessageBox(window_, error.c_str(), "kdscan", MB_OK | MB_ICONSTOP);
        updateMenus();
        setStatus("No scanner: " + error);
        return false;
    }
    session_ = std::move(session);
    model_ = model;
    const std::string title = "kdscan - " + model_;
    SetWindowText(window_, title.c_str());
    PlatformSetLiveScreenTitle(title.c_str());
    updateMenus();
    const std::vector<unsigned> resolutions = resolutionsOf(info);
    const auto finest = std::max_element(resolutions.begin(), resolutions.end());
    setStatus(modelNameOf(info) + " ready (" + session_->deviceDescription() + ")" +
              (finest == resolutions.end() ? "" : ", " + std::to_string(*finest) + " dpi at most"));
    return true;
}

void HostApp::updateMenus() {
    for (MenuItem& item : menu_.menus()[0].items)
        if (item.id >= command::SelectFirstModel && item.id < command::SelectFirstModel + loadableModels_.size())
            item.checked = loadableModels_[item.id - command::SelectFirstModel] == model_;
    for (MenuItem& item : menu_.menus()[0].items)
        if (item.id == command::SaveAs) item.enabled = !lastScan_.empty();
}

void HostApp::showFailure(const std::string& what, WORD result) { showFailure(what + ": " + describeResult(result)); }

void HostApp::showFailure(const std::string& text) {
    setStatus(text);
    MessageBox(window_, text.c_str(), "kdscan", MB_OK | MB_ICONEXCLAMATION);
}

void HostApp::runSetup() {
    Bytes params;
    std::string error;
    if (!session_) return;
    if (!session_->readCurrent(params, error)) return showFailure(error);
    setStatus("Scanner Setup: " + model_);
    busy_ = true;
    noteSetupCall(true);
    WORD result = session_->driver().installParams(params, window_);
    noteSetupCall(false);
    busy_ = false;
    if (result == 0)
        setStatus("Scanner Setup confirmed: the settings are the current ones");
    else if (result == DriverResult::Cancelled)
        setStatus("Scanner Setup cancelled: the settings stay as they were");
    else
        showFailure("Scanner Setup", result);
}

void HostApp::acquire(bool batch) {
    if (!session_ || busy_) return;
    Bytes params;
    std::string error;
    if (!session_->readCurrent(params, error)) return showFailure(error);
    // A batch on a page count of 1 runs until the person stops it at the next-page prompt.
    bool untilStopped = batch && params.at(host::params::PageCount) <= 1;
    if (untilStopped) {
        Bytes run = params;
        run[host::params::PageCount] = RunUntilStopped;
        if (!session_->install(run, error)) return showFailure(error);
    }
    busy_ = true;
    pagesInRun_ = 0;
    int pages = batch ? (untilStopped ? static_cast<int>(RunUntilStopped) : params.at(host::params::PageCount)) : 1;
    bool runOver = false;
    for (int index = 0; index < pages && !runOver && !ending_; ++index)
        if (!acquirePage(index, runOver)) break;
    if (untilStopped && !session_->install(params, error)) showFailure(error);
    busy_ = false;
    updateMenus();
    if (ending_) PostMessage(window_, WM_CLOSE, 0, 0);
}

// GETIMAGE is called here, not through runScanJob: a job's pages are owned
// by the session's hidden window (the driver would neither disable this one
// nor place its dialogs over it), the job takes the platform's one host input
// source (through which the live screen delivers the person's clicks and
// keys) and answers the next-page prompt itself, where here the person
// answers it in the window.  Saving goes through the session's writers.
bool HostApp::acquirePage(int index, bool& runOver) {
    int page = index + 1;
    std::string path = scratch_ + "/page-" + std::to_string(page) + ".scan";
    setStatus("Scanning " + pageLabel(page) + "...");
    WORD result = session_->driver().getImage(path, window_, index > 0);
    if (result == DriverResult::PageBeyondCount || (result == DriverResult::FeederNotReady && index > 0) ||
        (result == DriverResult::Cancelled && index > 0 && !ending_)) {
        runOver = true;
        setStatus("Run ended after " + std::to_string(pagesInRun_) + (pagesInRun_ == 1 ? " page" : " pages") +
                  (lastScan_.empty() ? "" : "; the last is shown"));
        return false;
    }
    if (result == DriverResult::Cancelled) {
        setStatus(pageLabel(page) + " cancelled; nothing was kept");
        return false;
    }
    if (result != 0) {
        showFailure("Acquire " + pageLabel(page), result);
        return false;
    }
    if (!convertAndShow(path, page)) return false;
    ++pagesInRun_;
    return true;
}

bool HostApp::convertAndShow(const std::string& scanFile, int page) {
    std::string bitmap = scanFile + ".bmp";
    PagePicture picture;
    std::string error;
    auto progress = [this](int32_t percent) { setStatus("Converting: " + std::to_string(percent) + "%"); };
    if (!convertWithHdrtrim(scanFile, bitmap, progress, error) || !readPagePicture(bitmap, picture, error)) {
        showFailure("Converting " + pageLabel(page) + ": " + error);
        return false;
    }
    // The previous page's files go; this one's stay for Save As.
    if (!lastScan_.empty() && lastScan_ != scanFile) {
        unlink(lastScan_.c_str());
        unlink((lastScan_ + ".bmp").c_str());
    }
    lastScan_ = scanFile;
    int width = picture.width, height = picture.height, bits = picture.bitsPerPixel;
    view_.show(std::move(picture));
    setStatus(pageLabel(page) + ": " + std::to_string(width) + " x " + std::to_string(height) + ", " +
              std::to_string(bits) + " bits per pixel, " + std::to_string(view_.zoomPercent()) + "%");
    return true;
}

void HostApp::saveAs() {
    if (lastScan_.empty()) {
        MessageBox(window_, "Nothing has been scanned yet.", "kdscan", MB_OK | MB_ICONINFORMATION);
        return;
    }
    static std::string name = "page.png";
    static bool searchable = false;
    if (!askFileName(window_, hostInstance(), name, searchable)) {
        setStatus("Save As cancelled");
        return;
    }
    std::string error;
    const auto reading = [this](unsigned percent) {
        setStatus("Reading the page's text: " + std::to_string(percent) + "%");
    };
    if (savePage(lastScan_, name, error, searchable ? SearchableLanguages : "", reading)) {
        setStatus("Saved " + name);
    } else {
        setStatus("Not saved: " + error);
        MessageBox(window_, error.c_str(), "kdscan", MB_OK | MB_ICONEXCLAMATION);
    }
}

void HostApp::panelChanged(const PanelState& state) {
    setStatus("Scanning " + pageLabel(static_cast<int>(state.page)) + ": " + std::to_string(state.percent) + "%" +
              (state.secondPhase ? " (building the image)" : ""));
}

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

void HostApp::layout() {
    RECT r;
    GetClientRect(window_, &r);
    menu_.place(r.right);
    view_.place(0, MenuBarHeight, r.right, r.bottom - MenuBarHeight - StatusHeight);
}

void HostApp::paintStatus() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT r;
    GetClientRect(window_, &r);
    RECT line{0, static_cast<int16_t>(r.bottom - StatusHeight), r.right, r.bottom};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &line, face);
    DeleteObject(face);
    HPEN shadow = CreatePen(0, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, shadow);
    MoveTo(dc, 0, line.top);
    LineTo(dc, r.right, line.top);
    SelectObject(dc, old);
    DeleteObject(shadow);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOut(dc, 6, static_cast<int16_t>(line.top + 2), status_.c_str(), static_cast<int16_t>(status_.size()));
    EndPaint(window_, &ps);
}

void HostApp::endRequested(bool connectionLost) {
    ending_ = true;
    connectionLost_ = connectionLost_ || connectionLost;
    // The innermost thing open is cancelled first; each later wait ends the next.
    if (HWND progress = openProgressDialog()) return clickDialogButton(progress, watchedDialogs().progress.cancel);
    if (HWND prompt = openNextPagePrompt()) return clickDialogButton(prompt, watchedDialogs().prompt.cancel);
    if (menu_.isOpen()) return menu_.close();
    HWND active = GetActiveWindow();
    if (active && active != window_) return PlatformScriptKey(VK_ESCAPE, FALSE);
    if (!busy_ && window_) PostMessage(window_, WM_CLOSE, 0, 0);
}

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
        if (busy_) return 0;
        if (wParam >= command::SelectFirstModel && wParam < command::SelectFirstModel + loadableModels_.size()) {
            selectModel(loadableModels_[wParam - command::SelectFirstModel]);
            return 0;
        }
        switch (wParam) {
        case command::Setup: runSetup(); break;
        case command::Acquire: acquire(false); break;
        case command::AcquireBatch: acquire(true); break;
        case command::SaveAs: saveAs(); break;
        case command::Exit: quit(); break;
        case command::ZoomIn: view_.zoomIn(); break;
        case command::ZoomOut: view_.zoomOut(); break;
        case command::Fit: view_.fit(); break;
        default: break;
        }
        return 0;
    case WM_PAINT: paintStatus(); return 0;
    case WM_SIZE: layout(); return 0;
    case WM_CLOSE: quit(); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

}   // namespace gui
}   // namespace host
