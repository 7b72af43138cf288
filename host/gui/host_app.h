/*
 * The host application window of `kdscan gui`: a main window with the menu
 * (File: the scanners whose libraries load, Scanner Setup..., Acquire...,
 * Acquire Batch..., Save As..., Exit; View: zoom in, zoom out, fit), the page
 * view of the last scanned page and a status line.  It calls the driver as a
 * host application does: GETSCANNERINFO when a model is chosen (its name
 * and finest resolution on the status line), SETSCANNERPARMS with the
 * window for the setup dialog, GETIMAGE with the window and the first-page
 * flag, and FILECONVERT from HDRTRIM with its progress on the status line.  The
 * driver and its device are a ScanSession of host/session, as on the command
 * line, and Acquire runs a ScanJob on it with this window as the owner of
 * the driver's dialogs.  The window starts from the settings kdscan setup
 * saved for the model, and the setup dialog's OK saves them again.
 */
#ifndef HOST_GUI_HOST_APP_H
#define HOST_GUI_HOST_APP_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialog_watch.h"
#include "menu_bar.h"
#include "page_list.h"
#include "page_view.h"
#include "platform.h"
#include "scan_job.h"
#include "scratch_files.h"

namespace host {
namespace gui {

// Menu command ids (WM_COMMAND's wParam).
namespace command {
constexpr WORD SelectFirstModel = 1100;   // + the model's index
constexpr WORD Setup = 1200, Acquire = 1201, AcquireBatch = 1202, SaveAs = 1203, SaveAllAs = 1205, Exit = 1204;
constexpr WORD ZoomIn = 1300, ZoomOut = 1301, Fit = 1302;
constexpr WORD MovePageUp = 1400, MovePageDown = 1401, DeletePage = 1402, PageSelected = 1403;
}   // namespace command

struct AppOptions {
    std::string model;
    std::string deviceText;
};

class HostApp {
public:
    HostApp(AppOptions options, FILE* err);
    ~HostApp();
    // Creates the window and loads the model; false (said on err) when it cannot start.
    bool start();
    // The message loop until Exit or the end of the program; the exit status.
    int run();
    // The window closed from outside or the display lost: cancel what is open and end.
    void endRequested(bool connectionLost);

    HWND window() const { return window_; }
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool selectModel(const std::string& model);
    void runSetup();
    void startFromSavedSettings();
    void acquire(bool batch);
    bool askNextPage(long number);
    void keepPage(const PageResult& page);
    void showSelectedPage();
    void showPageStatus();
    void deleteSelectedPage();
    void moveSelectedPage(int step);
    void saveAs(bool allPages);
    void setStatus(const std::string& text);
    void layout();
    void paintStatus();
    void updateMenus();
    void showFailure(const std::string& what, WORD result);
    void showFailure(const std::string& text);
    void quit();

    AppOptions options_;
    FILE* err_;
    std::vector<std::string> loadableModels_;
    std::unique_ptr<ScanSession> session_;   // the model chosen, with its device
    std::string model_;
    std::string settingsNote_;   // where the model's settings came from, for the status line
    HWND window_ = 0;
    MenuBar menu_;
    PageView view_;
    PageList pages_;
    std::string status_;
    PrivateDirectory scratchDirectory_;   // the kept pages' files, removed with what is left in it
    std::string scratch_;                 // its path
    long pagesScanned_ = 0;               // names the kept pages' files
    long pagesKept_ = 0;                  // numbers them in the list
    std::string shownBitmap_;             // the page the view holds, by its bitmap file
    bool busy_ = false;                   // inside a driver call
    bool ending_ = false;
    bool connectionLost_ = false;
};

}   // namespace gui
}   // namespace host

#endif
