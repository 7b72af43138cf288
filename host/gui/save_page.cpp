/* Saving a page and the Save As window. */
#include "save_page.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "failure.h"
#include "format.h"
#include "page_output.h"
#include "page_placement.h"
#include "scratch_files.h"
#include "window_class.h"

namespace host {
namespace gui {
namespace {

constexpr int16_t NameEdit = 10, SearchableBox = 11, OkButton = IDOK, CancelButton = IDCANCEL;
const char* const SaveAsClass = "KdSaveAs";

bool copyFile(const std::string& from, int fd, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return fail(error, "cannot read " + from);
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize n = in.gcount();
        for (std::streamsize done = 0; done < n;) {
            ssize_t w = write(fd, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0) return fail(error, std::strerror(errno));
            done += w;
        }
    }
    return true;
}

// The page as the writers take it: a scratch file of its own beside the
// destination, since the driver's own format is placed by renaming it and
// the window keeps its page for the next Save As.
bool pageCopy(const std::string& scanFile, const Destination& destination, std::unique_ptr<ScratchFile>& page,
              std::string& error) {
    page = std::make_unique<ScratchFile>();
    if (!page->create(destination.scratchDirectory, error)) return false;
    bool copied = copyFile(scanFile, page->fd(), error);
    // Closed whether or not the copy worked; the file is handed on by its ScratchFile, not by an
    // open descriptor.
    page->closeDescriptor();
    return copied;
}

// The Save As window's state while it runs.
struct SaveAsState {
    HWND window = 0;
    bool done = false;
    bool accepted = false;
};
SaveAsState* running = nullptr;

LRESULT saveAsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (running && message == WM_COMMAND && (wParam == OkButton || wParam == CancelButton)) {
        running->accepted = wParam == OkButton;
        running->done = true;
        return 0;
    }
    if (running && message == WM_CLOSE) {
        // Not passed on, since DefWindowProc would destroy the window before askFileName has read
        // the edit field. accepted stays false, so closing cancels.
        running->done = true;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, HWND parent, int16_t id,
           HINSTANCE instance) {
    // For a child window the menu argument carries the control's id, which comes back in
    // WM_COMMAND.
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, static_cast<int16_t>(x), static_cast<int16_t>(y),
                        static_cast<int16_t>(w), static_cast<int16_t>(h), parent, static_cast<HMENU>(id), instance,
                        NULL);
}

}   // namespace

bool savePage(const std::string& scanFile, const std::string& destination, std::string& error,
              const std::string& textLanguages, const std::function<void(unsigned)>& reading) {
    return savePages({scanFile}, destination, error, textLanguages, reading);
}

bool savePages(const std::vector<std::string>& scanFiles, const std::string& destination, std::string& error,
               const std::string& textLanguages, const std::function<void(unsigned)>& reading) {
    output::Format format;
    bool isScan = destination.size() > 5 && destination.compare(destination.size() - 5, 5, ".scan") == 0;
    if (isScan) {
        format = output::Format::Scan;
    } else if (!output::formatFromExtension(destination, format)) {
        return fail(
            error, "the name " + destination + " has no extension kdscan writes (.scan .bmp .pnm .png .tif .jpg .pdf)");
    }
    if (scanFiles.empty()) return fail(error, "there is no page to save");
    if (scanFiles.size() > 1 && !output::formatHoldsManyPages(format))
        return fail(error, "only a PDF (.pdf) or TIFF (.tif) file holds " + std::to_string(scanFiles.size()) +
                               " pages; save one page at a time with Save As");
    output::WriteOptions options;
    options.title = "kdscan page";
    options.created = std::time(nullptr);
    // The choice is for PDF: another format is written as it would be without it.
    if (format == output::Format::Pdf) options.textLanguages = textLanguages;
    if (reading) options.onReading = [&reading](unsigned, unsigned percent) { reading(percent); };
    if (!options.textLanguages.empty() && !output::writerAvailable(format, options, error)) return false;
    PrivateDirectory privateDirectory;
    Destination place;
    OutputDocument document;
    if (!planDestination(destination, -1, privateDirectory, place, error) ||
        !startDocument(format, place, options, document, error))
        return false;
    for (const std::string& scanFile : scanFiles) {
        std::unique_ptr<ScratchFile> page;
        if (!pageCopy(scanFile, place, page, error) || !addPageToDocument(document, page, error)) return false;
    }
    return finishDocument(document, nullptr, error);
}

bool askFileName(HWND owner, HINSTANCE instance, std::string& name, bool& searchable, const char* label) {
    if (!registerWindowClass(instance, SaveAsClass, saveAsProc, COLOR_BTNFACE)) return false;
    RECT ownerRect;
    GetWindowRect(owner, &ownerRect);
    int x = (ownerRect.left + ownerRect.right) / 2 - 200, y = (ownerRect.top + ownerRect.bottom) / 2 - 60;
    SaveAsState state;
    state.window = CreateWindow(SaveAsClass, "Save As", WS_POPUP | WS_CAPTION | WS_BORDER | WS_VISIBLE,
                                static_cast<int16_t>(x), static_cast<int16_t>(y), 400, 148, owner, 0, instance, NULL);
    if (!state.window) return false;
    child("static", label ? label : "File name (.scan .bmp .pnm .png .tif .jpg .pdf):", SS_LEFT, 10, 8, 380, 16,
          state.window, -1, instance);
    HWND edit = child("edit", name.c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 28, 376, 22, state.window,
                      NameEdit, instance);
    HWND box = child("button", "Searchable PDF (English and Japanese text)", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 56, 376,
                     20, state.window, SearchableBox, instance);
    SendMessage(box, BM_SETCHECK, searchable ? 1 : 0, 0);
    child("button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 206, 88, 84, 26, state.window, OkButton, instance);
    child("button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 300, 88, 84, 26, state.window, CancelButton, instance);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SetFocus(edit);
    // Modal over the owner, as a dialog of the platform is.
    bool ownerWasEnabled = !EnableWindow(owner, FALSE);
    SaveAsState* outer = running;
    running = &state;
    MSG m;
    while (!state.done && GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE) &&
            IsChild(state.window, m.hwnd)) {
            state.accepted = m.wParam == VK_RETURN;
            state.done = true;
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (m.message == WM_QUIT) PostQuitMessage(static_cast<int16_t>(m.wParam));
    running = outer;
    char text[260] = {};
    GetWindowText(edit, text, sizeof text);
    const bool checked = SendMessage(box, BM_GETCHECK, 0, 0) != 0;
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    DestroyWindow(state.window);
    SetActiveWindow(owner);
    if (!state.accepted) return false;
    searchable = checked;
    name = text;
    size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
    name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    return !name.empty();
}

}   // namespace gui
}   // namespace host
