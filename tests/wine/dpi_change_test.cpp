// The main window under Wine when the DPI changes (WM_DPICHANGED, as Windows sends it when
// the window moves to a monitor of another DPI or the user changes the scale): the fonts and
// the controls follow the new scale, the window takes the rectangle the system suggests, and
// no control is cut or left outside the client area.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_toolkit.h"
#include "ui/main/frm_main.h"
#include "in_process_program.h"
#include "wine_test_support.h"

namespace {

using wendrix::win32::toNative;

// A control's place in its form's client area, in pixels.
RECT placeOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The height of the font a control draws with, in pixels.
int fontHeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// The size a control's own text needs in its own font, in pixels.
SIZE textSize(HWND control) {
    wchar_t text[256] = L"";
    const int n = GetWindowTextW(control, text, 256);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, n, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return SIZE{r.right, r.bottom};
}

class DpiChangeTest : public wine_test::InProcessProgramTest {
protected:
    // WM_DPICHANGED with the rectangle Windows suggests: the window's, scaled about its top left.
    void changeDpi(HWND window, int from, int to) {
        RECT r{};
        GetWindowRect(window, &r);
        RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, to, from),
                       r.top + MulDiv(r.bottom - r.top, to, from)};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        kit->processPendingMessages();
    }
};

// The main window's native controls.
struct MainControls {
    HWND window, list, listLabel, count, hide, unhide;
    std::vector<HWND> all() const { return {list, listLabel, count, hide, unhide}; }
};

// Nothing cut: each control inside the client area, each caption within its control, the
// margins the design's on every side (the list and the count label as far from the right
// edge as the list from the left, the buttons as far from the bottom as the labels from
// the top).
void expectWholeLayout(const MainControls& c) {
    RECT client{};
    GetClientRect(c.window, &client);
    for (HWND control : c.all()) {
        const RECT r = placeOf(control);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
    }
    for (HWND button : {c.hide, c.unhide}) {
        SIZE ideal{};
        ASSERT_TRUE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
        const RECT r = placeOf(button);
        EXPECT_LE(ideal.cx, r.right - r.left);
        EXPECT_LE(ideal.cy, r.bottom - r.top);
    }
    for (HWND label : {c.listLabel, c.count}) {
        const SIZE text = textSize(label);
        const RECT r = placeOf(label);
        EXPECT_LE(text.cx, r.right - r.left);
        EXPECT_LE(text.cy, r.bottom - r.top);
    }
    const RECT list = placeOf(c.list), label = placeOf(c.listLabel);
    EXPECT_NEAR(client.right - list.right, list.left, 1);
    EXPECT_NEAR(placeOf(c.count).right, list.right, 1);
    for (HWND button : {c.hide, c.unhide}) EXPECT_NEAR(client.bottom - placeOf(button).bottom, label.top, 1);
}

TEST_F(DpiChangeTest, TheMainWindowFollowsTheNewScaleAndCutsNothing) {
    wendrix::Main();
    kit->processPendingMessages();
    wendrix::FrmMain& main = *wendrix::mainWindow();
    const MainControls c{toNative(main.hWnd()), native(main.lstTaskList), native(main.lblTaskList),
                         native(main.lblTasks), native(main.cmdHideTask), native(main.cmdUnhideTask)};
    ASSERT_TRUE(IsWindowVisible(c.window));
    const int dpi = static_cast<int>(GetDpiForWindow(c.window));
    ASSERT_GT(dpi, 0);
    expectWholeLayout(c);
    const std::vector<HWND> controls = c.all();
    std::vector<RECT> before;
    for (HWND control : controls) before.push_back(placeOf(control));
    const int fontBefore = fontHeight(c.list);
    RECT outerBefore{};
    GetWindowRect(c.window, &outerBefore);
    const int twipsWide = main.width(), twipsHigh = main.height();

    // Half as many pixels again (144 dpi on a screen of 96).
    const int to = dpi * 3 / 2;
    auto scaled = [&](LONG v) { return MulDiv(v, to, dpi); };
    changeDpi(c.window, dpi, to);
    RECT outer{};
    GetWindowRect(c.window, &outer);
    EXPECT_EQ(outer.right - outer.left, scaled(outerBefore.right - outerBefore.left));
    EXPECT_EQ(outer.bottom - outer.top, scaled(outerBefore.bottom - outerBefore.top));
    EXPECT_NEAR(fontHeight(c.list), scaled(fontBefore), 1);
    // What the design fixes, at the new scale: the list's and the labels' left and top, the
    // buttons' left edges and sizes, the labels' heights.
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        const RECT r = placeOf(controls[i]);
        if (controls[i] != c.count) {
            EXPECT_NEAR(r.left, scaled(before[i].left), 2);
        }
        if (controls[i] == c.hide || controls[i] == c.unhide) {
            EXPECT_NEAR(r.right - r.left, scaled(before[i].right - before[i].left), 2);
            EXPECT_NEAR(r.bottom - r.top, scaled(before[i].bottom - before[i].top), 2);
        } else {
            EXPECT_NEAR(r.top, scaled(before[i].top), 2);
        }
    }
    expectWholeLayout(c);
    // The model's twips keep their meaning: the window's outer size in twips is as before.
    EXPECT_NEAR(main.width(), twipsWide, 15);
    EXPECT_NEAR(main.height(), twipsHigh, 15);

    // And back: every control where it was, in the font it had.
    changeDpi(c.window, to, dpi);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        const RECT r = placeOf(controls[i]);
        EXPECT_NEAR(r.left, before[i].left, 1);
        EXPECT_NEAR(r.top, before[i].top, 1);
        EXPECT_NEAR(r.right, before[i].right, 1);
        EXPECT_NEAR(r.bottom, before[i].bottom, 1);
    }
    EXPECT_EQ(fontHeight(c.list), fontBefore);
}

}  // namespace
