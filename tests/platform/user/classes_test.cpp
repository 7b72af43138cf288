// The class table, cursors, system colours and pointers in LPARAMs.
#include "user_fixture.h"

namespace {

LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The structure holds the caller's name pointer, not a copy, so the string must live until
// RegisterClass has run. The 4 extra bytes serve as a mark that GetClassInfo must give back.
WNDCLASS classNamed(const char* name, HINSTANCE instance) {
    WNDCLASS c{};
    c.lpfnWndProc = plainProc;
    c.hInstance = instance;
    c.lpszClassName = name;
    c.cbWndExtra = 4;
    return c;
}

}   // namespace

TEST_F(UserTest, ClassNamesIgnoreCaseAndBelongToTheirInstance) {
    char name[] = "Image";
    WNDCLASS c = classNamed(name, host);
    ATOM atom = RegisterClass(&c);
    ASSERT_NE(atom, 0);
    name[0] = 'X';   // the table keeps its own copy of the name: Xmage is a second class
    EXPECT_NE(RegisterClass(&c), 0);
    WNDCLASS again = classNamed("IMAGE", host);
    // The name differs from "Image" in case alone, so it counts as a duplicate and is refused.
    EXPECT_EQ(RegisterClass(&again), 0);

    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(host, "image", &info));
    EXPECT_STREQ(info.lpszClassName, "Image");
    EXPECT_EQ(info.cbWndExtra, 4);
    EXPECT_FALSE(GetClassInfo(0x1234, "Image", &info)) << "another instance does not see it";
    EXPECT_TRUE(GetClassInfo(host, "Button", &info)) << "system classes are seen by everyone";

    HWND w = CreateWindow("IMAGE", "", WS_POPUP, 0, 0, 10, 10, 0, 0, host, nullptr);
    ASSERT_NE(w, 0);
    EXPECT_FALSE(UnregisterClass("Image", host)) << "a class with live windows stays";
    // The window has to go before the class can: the same UnregisterClass call fails above this
    // line and succeeds below it.
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("Image", host));
    EXPECT_TRUE(UnregisterClass("Xmage", host));
    EXPECT_FALSE(GetClassInfo(host, "Image", &info));
    EXPECT_EQ(CreateWindow("Image", "", WS_POPUP, 0, 0, 10, 10, 0, 0, host, nullptr), 0);
}

TEST_F(UserTest, CursorsAreSharedHandlesAndModuleCursorsNeedTheirResource) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
    EXPECT_NE(wait, arrow);
    WORD id = 0;
    ASSERT_TRUE(PlatformDescribeCursor(wait, &id, nullptr));
    EXPECT_EQ(id, 32514);
    // Instance 0 means the system's own cursors, and 1 is not the number of any of them.
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadCursor(host, "NoSuchCursor"), 0);
    // The lookup ignores case, while the description below returns the name as the resource spells
    // it.
    HCURSOR hand = LoadCursor(host, "handcursor");
    ASSERT_NE(hand, 0);
    LPCSTR name = nullptr;
    ASSERT_TRUE(PlatformDescribeCursor(hand, nullptr, &name));
    EXPECT_STREQ(name, "HandCursor");

    SetCursor(arrow);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
    // The current cursor outlasts this test's calls, so the arrow is put back in place of the
    // module's cursor.
    SetCursor(arrow);
}

TEST_F(UserTest, PointersInLParamsResolveUntilTheirSlotIsReused) {
    int value = 7;
    EXPECT_EQ(PointerToLParam(nullptr), 0);
    EXPECT_EQ(LParamToPointer(0), nullptr);
    EXPECT_EQ(LParamToPointer(12), nullptr) << "a small number is never a pointer";
    LPARAM held = PointerToLParam(&value);
    EXPECT_EQ(LParamToPointer(held), &value);
    // Each conversion takes a new slot, even for the same address. The one for value and these
    // 1023 fill 1024 slots; the next conversion, of &held, reuses the first slot, and the old
    // number then gives null instead of a wrong pointer.
    for (int i = 0; i < 1023; ++i) PointerToLParam(&i);
    EXPECT_EQ(LParamToPointer(held), &value) << "good for the next 1023 conversions";
    PointerToLParam(&held);
    EXPECT_EQ(LParamToPointer(held), nullptr);
}

TEST_F(UserTest, SystemColoursCoverTheIndicesAndRefuseOthers) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    // A refused index gives 0, which is also the value of black, as for COLOR_WINDOWTEXT above.
    // The result alone therefore does not tell the two apart.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(99), 0u);
}
