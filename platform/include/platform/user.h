/*
 * Window system: classes, windows, the message queue, focus and capture,
 * cursors, dialogs from a module's templates, the standard controls and the
 * message box, with the old platform's names, message numbers and parameter
 * packing (WM_COMMAND: id in wParam, control in the low and notification
 * code in the high word of lParam; WM_HSCROLL: code in wParam, position in
 * the low and control in the high word of lParam).
 *
 * A far pointer does not fit the 32-bit LPARAM on this host, so where the old
 * platform passed one in lParam (WM_SETTEXT, WM_GETTEXT, CB_ADDSTRING, hook
 * data, ...), the sender passes PointerToLParam(p) and the receiver takes
 * LParamToPointer(lParam).  The value stays good for the next 1024 such
 * conversions, far longer than any synchronous call needs.
 */
#ifndef PLATFORM_USER_H
#define PLATFORM_USER_H

#include "types.h"

PLATFORM_BEGIN_DECLS

LPARAM PointerToLParam(const void* pointer); /* 0 for NULL */
void* LParamToPointer(LPARAM lParam);        /* NULL for 0 or a value no longer held */

/* ---- Messages ----------------------------------------------------------- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
/* WM_CTLCOLOR: sent by a control to its parent before it paints, with the
   paint's context in wParam and MAKELPARAM(control, CTLCOLOR_ kind) in
   lParam.  The context holds the control's text colour and its font; the
   parent may set another text colour (SetTextColor) and answer a brush for
   the background, or 0 (DefWindowProc's answer, and a dialog procedure's
   FALSE) to keep the control's own.  A disabled control's text stays grey. */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define WM_SETCURSOR 0x0020
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTHSCROLL 6
#define HTVSCROLL 7
#define WM_NEXTDLGCTL 0x0028
/* WM_SETFONT: the font a control draws its text in (wParam, 0 for the
   system font), redrawn at once when the low word of lParam is set;
   WM_GETFONT answers it. */
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
/* A press on a window's own scroll bar: wParam HTHSCROLL or HTVSCROLL, lParam the screen point. */
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_GETDLGCODE 0x0087
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
/* The wheel, which the old platform did not know: the distance in wParam
   as a signed 16-bit value (WHEEL_DELTA per notch, positive away from the
   user; the later platform versions' high word, as wParam has only 16 bits
   here), the screen position in lParam; the keys by GetKeyState. */
#define WM_MOUSEWHEEL 0x020A
#define WHEEL_DELTA 120
#define WM_USER 0x0400

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

/* ---- Classes ------------------------------------------------------------ */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground; /* a brush, or a system colour index + 1 */
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS;

/* Class names are compared ignoring case; two modules may register the same
   name; a window's class is looked up in its instance's module first, then
   among the system classes. */
ATOM RegisterClass(const WNDCLASS FAR* wndClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS FAR* wndClass);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- Windows ------------------------------------------------------------ */
/* WM_NCCREATE and WM_CREATE carry PointerToLParam of this in lParam;
   lpCreateParams is the last argument of CreateWindow (for a dialog, the
   dialog's init parameter). */
typedef struct tagCREATESTRUCT {
    void FAR* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT;

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)
#define CW_USEDEFAULT ((int16_t)0x8000)

#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int16_t x, int16_t y, int16_t width, int16_t height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void FAR* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
WORD GetWindowWord(HWND hwnd, int16_t index);
WORD SetWindowWord(HWND hwnd, int16_t index, WORD value);
LONG GetWindowLong(HWND hwnd, int16_t index);
LONG SetWindowLong(HWND hwnd, int16_t index, LONG value);
HWND GetParent(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetActiveWindow(void);
HWND SetActiveWindow(HWND hwnd);
HWND WindowFromPoint(POINT point); /* screen coordinates */
int16_t GetDlgCtrlID(HWND hwnd);
void GetClientRect(HWND hwnd, RECT FAR* rect);
void GetWindowRect(HWND hwnd, RECT FAR* rect); /* screen coordinates */
void ClientToScreen(HWND hwnd, POINT FAR* point);
void ScreenToClient(HWND hwnd, POINT FAR* point);
void MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int16_t x, int16_t y, int16_t cx, int16_t cy, UINT flags);
BOOL ShowWindow(HWND hwnd, int16_t command);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); /* returns whether it was disabled before */
BOOL IsWindowEnabled(HWND hwnd);
int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size);
void SetWindowText(HWND hwnd, LPCSTR text);
int16_t GetWindowTextLength(HWND hwnd);

/* ---- Focus, capture, cursors -------------------------------------------- */
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

/* instance 0 with an IDC_ value: a system cursor; a module's instance with a
   name: that module's cursor resource */
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);

/* ---- System colours (a class background may be index + 1) -------------- */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
COLORREF GetSysColor(int16_t index);

/* ---- Message queue ------------------------------------------------------ */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessage(MSG FAR* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessage(MSG FAR* msg, HWND hwnd, UINT first, UINT last);
void WaitMessage(void);
BOOL TranslateMessage(const MSG FAR* msg);
LONG DispatchMessage(const MSG FAR* msg);
void PostQuitMessage(int16_t exitCode);

/* ---- Timers and the clock ----------------------------------------------- */
typedef void (*TIMERPROC)(HWND, UINT, WPARAM, DWORD);

/* A window's timer: WM_TIMER (wParam the id, lParam the procedure) comes
   when the queue has nothing else, at most one pending per timer, every
   `elapse` milliseconds.  Setting an existing id again restarts it. */
WORD SetTimer(HWND hwnd, WORD id, WORD elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, WORD id);
/* Milliseconds since the platform started.  Under tests with no host input
   source, time moves only as the script lets it pass (PlatformScriptWait). */
DWORD GetTickCount(void);

/* ---- Painting ----------------------------------------------------------- */
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT;

/* The update region is one rectangle, the union of what was invalidated;
   BeginPaint's context is clipped to it and rcPaint gives it. */
void InvalidateRect(HWND hwnd, const RECT FAR* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT FAR* rect);
void UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT FAR* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT FAR* paint);
HDC GetDC(HWND hwnd); /* hwnd 0: a context on the whole screen */
int16_t ReleaseDC(HWND hwnd, HDC dc);

/* ---- Keys and mouse ------------------------------------------------------ */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F4 0x73

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

int16_t GetKeyState(int16_t virtualKey);

/* ---- Dialogs ------------------------------------------------------------ */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
/* DM_GETDEFID's high word when the dialog has a default push button */
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* Templates come from the module's resources.  Dialog units are a quarter of
   the system font's 8-pixel cell width and an eighth of its 16-pixel height,
   as on the old platform: x pixels = units * 8 / 4, y pixels = units * 16 / 8. */
int16_t DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner,
                  DLGPROC dialogProc); /* -1 when it cannot be created */
int16_t DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam);
void EndDialog(HWND dialog, int16_t result);
/* The dialog base units: the system font's average character width (low word)
   and line height (high word); a dialog unit is a quarter of the first
   across and an eighth of the second down. */
DWORD GetDialogBaseUnits(void);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int16_t id);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
void SetDlgItemText(HWND dialog, int16_t id, LPCSTR text);
void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL isSigned);
int16_t GetDlgItemText(HWND dialog, int16_t id, LPSTR buffer, int16_t size);
UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL FAR* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int16_t id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int16_t id);
void CheckRadioButton(HWND dialog, int16_t firstId, int16_t lastId, int16_t checkId);
LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG FAR* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

/* ---- Standard controls --------------------------------------------------- */
/* buttons */
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L
#define BS_TYPEMASK 0x0FL /* the bits of a button's style that give its kind */
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

/* statics */
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L /* the text names a system icon: "!", "X" (hand), "?" or "i" */
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L
#define SS_TYPEMASK 0x0FL /* the bits of a static's style that give its kind */

/* edits */
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

/* drop-down lists */
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

/* scroll bars */
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t position, BOOL redraw);
int16_t GetScrollPos(HWND hwnd, int16_t bar);
void SetScrollRange(HWND hwnd, int16_t bar, int16_t minimum, int16_t maximum, BOOL redraw);
void GetScrollRange(HWND hwnd, int16_t bar, int16_t FAR* minimum, int16_t FAR* maximum);

/* ---- Message box --------------------------------------------------------- */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

/* Sizes of the screen and of a window's own scroll bars. */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
int16_t GetSystemMetrics(int16_t index);
void MessageBeep(UINT type);

/* The language of the platform's own texts (the message box's buttons, and
   its caption when neither a caption nor an owner gives one): Japanese by
   default, as the drivers' own texts are, or English. */
#define PLATFORM_TEXTS_JAPANESE 0
#define PLATFORM_TEXTS_ENGLISH 1
void PlatformSetTextLanguage(int16_t language);

/* ---- Hooks --------------------------------------------------------------- */
/* WH_GETMESSAGE sees each message as it is retrieved from the queue (lParam:
   PointerToLParam of the MSG, which the hook may change); WH_CALLWNDPROC sees
   each sent message before the window procedure (lParam: PointerToLParam of a
   CWPSTRUCT). */
#define WH_MSGFILTER (-1)
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
typedef LRESULT (*HOOKPROC)(int16_t code, WPARAM wParam, LPARAM lParam);
typedef HANDLE HHOOK;
typedef struct tagCWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
} CWPSTRUCT;
HHOOK SetWindowsHookEx(int16_t hookId, HOOKPROC proc, HINSTANCE instance, HANDLE task);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int16_t code, WPARAM wParam, LPARAM lParam);

/* A host input source: PeekMessage, GetMessage and WaitMessage poll it when
   the queue is empty, so that a host can turn outside events (a console
   answer, a Ctrl+C flag set by a signal handler) into posted messages.
   It returns TRUE when it posted something.  Only one is installed. */
typedef BOOL (*HostInputSource)(void* context, BOOL wait);
void SetHostInputSource(HostInputSource source, void* context);

PLATFORM_END_DECLS

#endif
