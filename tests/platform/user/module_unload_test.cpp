// Unloading a module takes away what it left in the window system: its
// classes, its windows (children of the host's windows too), its cursors and
// its hooks.  The module is a real one, loaded from the module path.
#include "user_fixture.h"

namespace {

using RegisterPanel = ATOM (*)(void);
using MakePanel = HWND (*)(HWND);
using LoadHand = HCURSOR (*)(void);
using SetHook = int16_t* (*)(void);

LRESULT hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

template <typename Proc>
Proc exported(HINSTANCE module, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

using ModuleUnload = UserTest;

TEST_F(ModuleUnload, TakesAwayTheModulesClassesWindowsCursorsAndHooks) {
    WNDCLASS hostClass = {};
    hostClass.lpfnWndProc = hostProc;
    hostClass.hInstance = host;
    hostClass.lpszClassName = "UnloadHost";
    ASSERT_NE(RegisterClass(&hostClass), 0);
    HWND hostWindow = CreateWindow("UnloadHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, host, nullptr);
    ASSERT_NE(hostWindow, 0);

    HINSTANCE module = LoadLibrary("UTEST");
    ASSERT_GE(module, 32);
    ASSERT_NE(exported<RegisterPanel>(module, "REGISTERPANEL")(), 0);
    HWND child = exported<MakePanel>(module, "MAKEPANEL")(hostWindow);
    HWND topLevel = exported<MakePanel>(module, "MAKEPANEL")(0);
    HCURSOR hand = exported<LoadHand>(module, "LOADHAND")();
    int16_t* hookCalls = exported<SetHook>(module, "SETHOOK")();
    ASSERT_TRUE(child && topLevel && hand && hookCalls);
    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(module, "UnloadPanel", &info));
    SetCursor(hand);
    MSG msg;
    PostMessage(hostWindow, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER, WM_USER, PM_REMOVE));
    ASSERT_EQ(*hookCalls, 1) << "the module's hook sees retrieved messages while it is loaded";

    FreeLibrary(module);

    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(topLevel));
    EXPECT_TRUE(IsWindow(hostWindow));
    EXPECT_FALSE(GetClassInfo(module, "UnloadPanel", &info));
    EXPECT_FALSE(PlatformDescribeCursor(hand, nullptr, nullptr));
    WORD systemId = 0;
    EXPECT_TRUE(PlatformDescribeCursor(GetCursor(), &systemId, nullptr));
    EXPECT_EQ(systemId, 32512) << "the arrow takes over from the module's cursor";
    // the hook's code is gone with the module: calling it would crash here
    PostMessage(hostWindow, WM_USER, 0, 0);
    EXPECT_TRUE(PeekMessage(&msg, 0, WM_USER, WM_USER, PM_REMOVE));

    DestroyWindow(hostWindow);
    EXPECT_TRUE(UnregisterClass("UnloadHost", host));
}

}   // namespace
