// The win32 renderer: the model's forms as real windows with native controls. The model's
// changes reach the native controls; the user's input (real messages to the native windows)
// reaches the model's events.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_toolkit.h"
#include "wine_test_support.h"

namespace {

using wendrix::win32::fromNative;
using wendrix::win32::toNative;
using wine_test::uniqueTitle;

// Drives a small form through the win32 toolkit and checks both directions: changes to the model
// are read back from the native windows with plain Windows calls, and messages sent or posted to
// those windows must show up in the model and its events. TestForm's handlers append a line each
// to one events vector, which tests clear before the input they study and then compare in order.
// Posted messages and list refills take effect only when pump() runs the toolkit's loop, while
// sent messages act at once. Timers play the user wherever a menu or message box runs a loop of
// its own and blocks the test.
std::string textOf(HWND hwnd) {
    char buffer[512] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

std::vector<std::string> nativeItems(HWND list) {
    std::vector<std::string> items;
    const auto n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char buffer[512] = "";
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
        items.push_back(buffer);
    }
    return items;
}

std::vector<std::string> modelItems(const wendrix::ListControl& list) {
    std::vector<std::string> items;
    for (const auto& item : list.items()) items.push_back(item.text);
    return items;
}

wendrix::Picture solid(int width, int height, wendrix::Colour colour) {
    wendrix::Picture p;
    p.width = width;
    p.height = height;
    // One entry per pixel, all alike: a 40 by 30 picture holds 1200.
    p.pixels.assign(static_cast<size_t>(width * height), colour);
    return p;
}

// A form like the program's main window: a sorted list, a label, buttons and a menu bar
// with the three shortcuts.
struct TestForm : wendrix::Form {
    // Positions and sizes are in twips: at 15 twips per pixel this list is 200 pixels wide and 120
    // high.
    wendrix::ListBox& list = add<wendrix::ListBox>("lstItems", 120, 120, 3000, 1800, true);
    wendrix::Label& label = add<wendrix::Label>("lblCount", "(Items: 0)", 120, 2000, 2000, 255);
    wendrix::CommandButton& button = add<wendrix::CommandButton>("cmdGo", "&Go", 120, 2400, 1200, 375);
    wendrix::ComboBox& combo = add<wendrix::ComboBox>("cboText", 1500, 2400, 1800, 315, true);
    wendrix::MenuItem& fileMenu = addMenu("mnuFile", "&File");
    wendrix::MenuItem& copy = fileMenu.add("mnuCopy", "&Copy", wendrix::Shortcut::CtrlC);
    wendrix::MenuItem& remove = fileMenu.add("mnuRemove", "&Remove", wendrix::Shortcut::Del);
    wendrix::MenuItem& refresh = fileMenu.add("mnuRefresh", "Re&fresh", wendrix::Shortcut::F5);
    wendrix::MenuItem& separator = fileMenu.add("mnuSep", "-");
    wendrix::MenuItem& option = fileMenu.add("mnuOption", "&Option");
    std::vector<std::string> events;

    // The handlers capture this, so the form must stay at one address while they can run; the
    // fixture keeps it behind a unique_ptr.
    explicit TestForm(const std::string& caption) : Form("frmTest", caption, 3600, 3200) {
        list.onClick = [this] { events.push_back("list.Click " + std::to_string(list.listIndex())); };
        list.onDblClick = [this] { events.push_back("list.DblClick"); };
        list.onKeyDown = [this](int key, int) { events.push_back("list.KeyDown " + std::to_string(key)); };
        list.onMouseUp = [this](int button, int, double, double) {
            events.push_back("list.MouseUp " + std::to_string(button));
        };
        button.onClick = [this] { events.push_back("button.Click"); };
        combo.onChange = [this] { events.push_back("combo.Change " + combo.text()); };
        copy.onClick = [this] { events.push_back("copy"); };
        remove.onClick = [this] { events.push_back("remove"); };
        refresh.onClick = [this] { events.push_back("refresh"); };
        onResize = [this] { events.push_back("Resize"); };
        onUnload = [this] { events.push_back("Unload"); };
    }
};

class Win32ToolkitTest : public testing::Test {
protected:
    std::shared_ptr<wendrix::Win32Toolkit> kit = std::make_shared<wendrix::Win32Toolkit>();
    std::unique_ptr<TestForm> form;

    // The desktop and the toolkit are installed before the form is built. TearDown goes the other
    // way: the form is destroyed and its leftover messages are handled while both are still in
    // place.
    void SetUp() override {
        wendrix::setWindowSystem(wendrix::makeWin32Desktop());
        wendrix::setToolkit(kit);
        form = std::make_unique<TestForm>(uniqueTitle("Wendrix Renderer"));
    }
    void TearDown() override {
        form.reset();
        kit->processPendingMessages();
        wendrix::setToolkit(nullptr);
        wendrix::setWindowSystem(nullptr);
    }
    // Asks the form anew on each call, so a test that closes the window must save the handle
    // first.
    HWND window() const { return toNative(form->hWnd()); }
    HWND native(const wendrix::Control& c) const { return toNative(kit->nativeWindow(c)); }
    void pump() { kit->processPendingMessages(); }
    // A key as the keyboard delivers it to the focused window, through the event loop.
    void key(HWND target, UINT vk, bool ctrl = false) {
        BYTE state[256];
        GetKeyboardState(state);
        // A posted key message does not change the thread's key state, so Ctrl is marked as held
        // by hand; the high bit means down. It must stay set until pump() has handled the key and
        // be cleared afterwards, or later keys would also count as Ctrl combinations.
        if (ctrl) state[VK_CONTROL] = 0x80;
        SetKeyboardState(state);
        PostMessageA(target, WM_KEYDOWN, vk, 1);
        PostMessageA(target, WM_KEYUP, vk, 0xC0000001);
        pump();
        state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }
    void clickItem(int index, UINT down, UINT up) {
        RECT r;
        SendMessageA(native(form->list), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        // The item's rectangle is in the list's client coordinates, the same as a mouse message's
        // position. Three pixels in from its corner lands inside the item.
        const LPARAM at = MAKELPARAM(r.left + 3, r.top + 3);
        // The down message names the button being held; the up message passes 0 because none is
        // held any more. A double click counts as a left button down.
        PostMessageA(native(form->list), down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, at);
        PostMessageA(native(form->list), up, 0, at);
        pump();
    }
};

TEST_F(Win32ToolkitTest, AFormIsARealTopLevelWindowOfTheDesktop) {
    form->show();
    pump();
    ASSERT_TRUE(IsWindow(window()));
    EXPECT_TRUE(IsWindowVisible(window()));
    EXPECT_EQ(textOf(window()), form->caption());
    EXPECT_EQ(GetParent(window()), nullptr);
    wendrix::Win32Desktop desktop;
    // A separate desktop object finds the window by its title and must arrive at the very handle
    // the model holds.
    EXPECT_EQ(desktop.FindWindowA(nullptr, form->caption().c_str()), form->hWnd());
    // The model learnt the real frame: its client area is the window's.
    RECT client;
    GetClientRect(window(), &client);
    const wendrix::ScreenInfo screen = kit->screen();
    EXPECT_EQ(form->clientWidth() / screen.twipsPerPixelX, client.right);
    EXPECT_EQ(form->clientHeight() / screen.twipsPerPixelY, client.bottom);
    // A form without an icon of its own shows the program's, and its Icon says so.
    ASSERT_TRUE(form->icon().has_value());
    EXPECT_EQ(form->icon()->width, 32);
}

TEST_F(Win32ToolkitTest, TwipsFollowTheScreensResolution) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    const wendrix::ScreenInfo screen = kit->screen();
    // An inch has 1440 twips, so 96 dots per inch give 15 twips per pixel and 120 give 12.
    EXPECT_EQ(screen.twipsPerPixelX, 1440 / dpi);
    EXPECT_EQ(screen.widthTwips, GetSystemMetrics(SM_CXSCREEN) * screen.twipsPerPixelX);
    form->show();
    form->move(1500, 1200, 6000, 4500);
    RECT r;
    GetWindowRect(window(), &r);
    // At 15 twips per pixel the window lands at 100, 80 and is 400 pixels wide.
    EXPECT_EQ(r.left, 1500 / screen.twipsPerPixelX);
    EXPECT_EQ(r.top, 1200 / screen.twipsPerPixelY);
    EXPECT_EQ(r.right - r.left, 6000 / screen.twipsPerPixelX);
    RECT control;
    GetWindowRect(native(form->list), &control);
    EXPECT_EQ(control.right - control.left, 3000 / screen.twipsPerPixelX);
}

TEST_F(Win32ToolkitTest, ControlsMirrorTheModel) {
    form->show();
    for (const char* t : {"notepad", "Calculator", "explorer"}) form->list.addItem(t);
    pump();
    // The list is sorted, so the native items are compared with the model's own order, not with
    // the order of adding.
    EXPECT_EQ(nativeItems(native(form->list)), modelItems(form->list));
    form->list.setListIndex(1);
    // Read without a pump: a selection reaches the native list at once, unlike added or removed
    // items.
    EXPECT_EQ(SendMessageA(native(form->list), LB_GETCURSEL, 0, 0), 1);
    form->list.removeItem(0);
    form->list.addItem("Beta");
    pump();
    EXPECT_EQ(nativeItems(native(form->list)), modelItems(form->list));
    // Removing and adding can shift or clear the selection, so the test asks only that both sides
    // agree on it.
    EXPECT_EQ(SendMessageA(native(form->list), LB_GETCURSEL, 0, 0), form->list.listIndex());

    form->label.setCaption("(Items: 3)");
    EXPECT_EQ(textOf(native(form->label)), "(Items: 3)");
    form->button.setEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(native(form->button)));
    form->combo.setText("typed");
    EXPECT_EQ(textOf(native(form->combo)), "typed");
    form->list.setVisible(false);
    EXPECT_FALSE(IsWindowVisible(native(form->list)));
}

TEST_F(Win32ToolkitTest, AListRefillsOncePerBurstOfChanges) {
    form->show();
    pump();
    // Showing the form may already have painted the list, so only the increase from here on is
    // counted.
    const int before = form->list.repaintCount();
    for (int i = 0; i < 200; ++i) form->list.addItem("item " + std::to_string(i));
    pump();
    EXPECT_EQ(form->list.repaintCount(), before + 1);
    EXPECT_EQ(SendMessageA(native(form->list), LB_GETCOUNT, 0, 0), 200);
    // Selecting scrolls the item into view, and the model's TopIndex follows.
    form->list.setListIndex(150);
    // The list is only tall enough for a few items, so bringing item 150 into view must move the
    // top well past 100.
    EXPECT_GT(form->list.topIndex(), 100);
    EXPECT_EQ(SendMessageA(native(form->list), LB_GETTOPINDEX, 0, 0), form->list.topIndex());
    form->list.setTopIndex(10);
    EXPECT_EQ(SendMessageA(native(form->list), LB_GETTOPINDEX, 0, 0), 10);
}

TEST_F(Win32ToolkitTest, ATitlesControlCharactersShowAsSpacesInTheList) {
    form->show();
    form->list.addItem("two\r\nlines\tand a tab");
    pump();
    char text[64] = "";
    SendMessageA(native(form->list), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // Each control character becomes one blank, so the carriage return and line feed give two and
    // the tab one.
    EXPECT_STREQ(text, "two  lines and a tab");
    EXPECT_EQ(form->list.list(0), "two\r\nlines\tand a tab");  // the model keeps the title
}

bool menuOpened = false;
// Runs as a timer callback inside the menu's own loop, where the thread reports being in menu
// mode. It notes that and then closes the menu, which lets the blocked pump() return. A timer
// callback takes no argument of the test's own, hence the global flag.
void CALLBACK endMenu(HWND, UINT, UINT_PTR, DWORD) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE)) menuOpened = true;
    EndMenu();
}

// "&File" and a button "&Fire": Alt+F is the menu's, never a click on the button; a letter
// no menu has stays the button's.
TEST_F(Win32ToolkitTest, AMenusAccessKeyComesBeforeAButtonsWithTheSameLetter) {
    form->button.setCaption("&Fire");
    form->show();
    pump();
    SetFocus(native(form->list));
    form->events.clear();
    // Bit 29 says that Alt is held and the low bits are a repeat count of 1.
    constexpr LPARAM kAlt = 1 | (1 << 29);
    // The menu opens in a loop of its own, which a timer ends (and which tells it opened).
    menuOpened = false;
    // A timer without a window is served by whichever message loop the thread is running, so it
    // fires in the menu's loop too.
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, endMenu);
    PostMessageA(native(form->list), WM_SYSCHAR, 'f', kAlt);
    pump();
    // Longer than the timer's 300 ms: if no menu opened, the second pump() still runs the
    // callback, which leaves the flag false, so the test fails instead of hanging.
    Sleep(400);
    pump();
    KillTimer(nullptr, timer);
    EXPECT_TRUE(menuOpened);
    EXPECT_EQ(std::count(form->events.begin(), form->events.end(), "button.Click"), 0);
    // No menu on the bar uses G, so Alt+G now has only the button to go to.
    form->button.setCaption("&Go");
    pump();
    PostMessageA(native(form->list), WM_SYSCHAR, 'g', kAlt);
    pump();
    EXPECT_EQ(std::count(form->events.begin(), form->events.end(), "button.Click"), 1);
}

TEST_F(Win32ToolkitTest, MenusMirrorCaptionsChecksAndEnabledStates) {
    form->show();
    HMENU file = GetSubMenu(GetMenu(window()), 0);
    ASSERT_NE(file, nullptr);
    char text[64];
    // Positions follow the order of adding: 0 is Copy, 1 Remove, 2 Refresh, 3 the separator and 4
    // Option. The shortcut's name comes after a tab in the native text.
    GetMenuStringA(file, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Copy\tCtrl+C");
    EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    form->option.setChecked(true);
    EXPECT_TRUE(GetMenuState(file, 4, MF_BYPOSITION) & MF_CHECKED);
    form->option.setCaption("&Other");
    GetMenuStringA(file, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Other");
    form->remove.setEnabled(false);
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(Win32ToolkitTest, TheShortcutsReachTheirMenuItemsOnlyWhileEnabled) {
    form->show();
    form->list.addItem("one");
    pump();
    form->events.clear();
    SetFocus(native(form->list));
    key(native(form->list), VK_DELETE);
    key(native(form->list), VK_F5);
    key(native(form->list), 'C', true);
    form->remove.setEnabled(false);
    key(native(form->list), VK_DELETE);
    // Keys that are no shortcut go to the list's KeyDown.
    key(native(form->list), VK_INSERT);
    // Delete appears once, as "remove". The second press, with the item disabled, neither runs it
    // nor falls through to the list, which would have added "list.KeyDown 46"; Insert is key 45.
    EXPECT_EQ(form->events, (std::vector<std::string>{"remove", "refresh", "copy", "list.KeyDown 45"}));
}

TEST_F(Win32ToolkitTest, MouseInputReachesTheListsEvents) {
    form->show();
    for (const char* t : {"alpha", "beta", "gamma"}) form->list.addItem(t);
    pump();
    form->events.clear();
    clickItem(1, WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(form->list.listIndex(), 1);
    // A real double click is a click followed by this message, so DblClick comes with its own
    // MouseUp but without a second Click.
    clickItem(1, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
    clickItem(2, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(form->list.listIndex(), 1);  // the right button leaves the selection
    EXPECT_EQ(form->events, (std::vector<std::string>{"list.Click 1", "list.MouseUp 1", "list.DblClick",
                                                      "list.MouseUp 1", "list.MouseUp 2"}));
}

TEST_F(Win32ToolkitTest, ButtonsAndTheComboBoxsFieldReachTheirEvents) {
    form->show();
    pump();
    form->events.clear();
    SendMessageA(native(form->button), BM_CLICK, 0, 0);
    // An editable combo box keeps its text in a child edit window, and typed characters go there,
    // not to the combo box itself.
    HWND edit = GetWindow(native(form->combo), GW_CHILD);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    PostMessageA(edit, WM_CHAR, 'x', 1);
    pump();
    form->button.setEnabled(false);
    SendMessageA(native(form->button), BM_CLICK, 0, 0);  // a disabled button does nothing
    EXPECT_EQ(form->events, (std::vector<std::string>{"button.Click", "combo.Change x"}));
    EXPECT_EQ(form->combo.text(), "x");
}

TEST_F(Win32ToolkitTest, TheUsersResizeAndCloseReachTheForm) {
    form->show();
    pump();
    form->events.clear();
    const wendrix::ScreenInfo screen = kit->screen();
    SetWindowPos(window(), nullptr, 20, 30, 500, 400, SWP_NOZORDER);
    pump();
    // At 15 twips per pixel, 500 by 400 pixels at left 20 become 7500 by 6000 twips at left 300.
    // The size is that of the whole window, frame included.
    EXPECT_EQ(form->width(), 500 * screen.twipsPerPixelX);
    EXPECT_EQ(form->height(), 400 * screen.twipsPerPixelY);
    EXPECT_EQ(form->left(), 20 * screen.twipsPerPixelX);
    ShowWindow(window(), SW_MINIMIZE);
    pump();
    EXPECT_EQ(form->windowState(), wendrix::Form::State::Minimized);
    ShowWindow(window(), SW_RESTORE);
    pump();
    EXPECT_EQ(form->windowState(), wendrix::Form::State::Normal);
    // Kept from before the close, so that the check below is on the window that was closed.
    HWND closed = window();
    // Sent, not posted, so the form has already unloaded when the call returns and no pump is
    // needed.
    SendMessageA(closed, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(form->isLoaded());
    EXPECT_FALSE(IsWindow(closed));
    ASSERT_FALSE(form->events.empty());
    // Only the first and last events are fixed, because minimising and restoring may add more
    // resizes between them.
    EXPECT_EQ(form->events.front(), "Resize");
    EXPECT_EQ(form->events.back(), "Unload");
}

TEST_F(Win32ToolkitTest, TheFormsLeastRoomIsTheWindowsMinimumTrackingSize) {
    const wendrix::ScreenInfo screen = kit->screen();
    form->minLayoutWidth = 400 * screen.twipsPerPixelX;
    form->minLayoutHeight = 300 * screen.twipsPerPixelY;
    form->show();
    pump();
    MINMAXINFO info{};
    SendMessageA(window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 400);
    EXPECT_EQ(info.ptMinTrackSize.y, 300);
    // The user's squeeze stops there.
    SetWindowPos(window(), nullptr, 20, 30, 56, 56, SWP_NOZORDER);
    pump();
    RECT r{};
    GetWindowRect(window(), &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_EQ(form->width(), form->minLayoutWidth);
}

// A modal dialog with a default and a cancel button; its Load handler posts a key.
struct Dialog : wendrix::Form {
    wendrix::CommandButton& ok = add<wendrix::CommandButton>("cmdOK", "OK", 120, 120, 1200, 375);
    wendrix::CommandButton& cancel = add<wendrix::CommandButton>("cmdCancel", "Cancel", 1500, 120, 1200, 375);
    std::string clicked;
    Dialog() : Form("frmDialog", uniqueTitle("Wendrix Dialog"), 3000, 900) {
        setBorderStyle(Border::FixedDialog);
        ok.setDefault(true);
        cancel.setCancel(true);
        // Unloading is what ends the modal show(), so each handler records its name first and the
        // test reads it afterwards.
        ok.onClick = [this] { clicked = "ok"; unload(); };
        cancel.onClick = [this] { clicked = "cancel"; unload(); };
    }
};

TEST_F(Win32ToolkitTest, EnterAndEscReachTheDefaultAndCancelButtonsOfAModalForm) {
    form->show();
    pump();
    for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
        Dialog dialog;
        bool ownerDisabled = false;
        // The key waits in the queue until the dialog runs modally; the other forms wait then.
        dialog.onLoad = [&] { PostMessageA(toNative(dialog.hWnd()), WM_KEYDOWN, vk, 1); };
        // Wraps each button's handler to look at the main window while the dialog is still up. The
        // capture copies the old handler before the assignment replaces it, and b is copied
        // because the loop variable is gone by the time of the click. The check must precede
        // click(), which unloads the dialog.
        for (wendrix::CommandButton* b : {&dialog.ok, &dialog.cancel})
            b->onClick = [&, b, click = b->onClick] {
                ownerDisabled = !IsWindowEnabled(window());
                click();
            };
        // Returns only once a button has unloaded the dialog, so the lines below see the finished
        // state, with the main window enabled again.
        dialog.show(true);
        EXPECT_EQ(dialog.clicked, vk == VK_RETURN ? "ok" : "cancel");
        EXPECT_FALSE(dialog.isLoaded());
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(IsWindowEnabled(window()));
    }
}

std::string g_boxCaption;  // the box the "user" answers
// Fires every 50 ms until the box exists; #32770 is the system's class for dialogs. It then stops
// its own timer and posts the command the No button would send.
void CALLBACK answerNo(HWND, UINT, UINT_PTR id, DWORD) {
    if (HWND box = FindWindowA("#32770", g_boxCaption.c_str())) {
        KillTimer(nullptr, id);
        PostMessageA(box, WM_COMMAND, IDNO, 0);
    }
}

TEST_F(Win32ToolkitTest, MessageBoxesAnswerWhatTheUserChose) {
    g_boxCaption = uniqueTitle("Wendrix Question");
    // Started before the box opens, since messageBox() blocks until answered; the box's own loop
    // serves the timer.
    SetTimer(nullptr, 0, 50, answerNo);
    EXPECT_EQ(kit->messageBox("Hide it?", MB_YESNO | MB_ICONWARNING, g_boxCaption), IDNO);
}

TEST_F(Win32ToolkitTest, TheClipboardHoldsTheTextGiven) {
    const std::string text = "1. Calculator\r\n2. Notepad\r\n";
    ASSERT_TRUE(kit->setClipboardText(text));
    EXPECT_EQ(kit->clipboardText(), text);
}

TEST_F(Win32ToolkitTest, TheBackgroundPictureAndPictureButtonsAreDrawn) {
    const wendrix::Colour red = wendrix::rgb(255, 0, 0), green = wendrix::rgb(0, 255, 0),
                          blue = wendrix::rgb(0, 0, 255);
    form->setPicture(solid(40, 30, red));
    form->button.setPictures(solid(16, 16, green), solid(16, 16, blue));
    // Without a caption no text can cover the centre pixel read below.
    form->button.setCaption("");
    form->show();
    pump();
    // Paints what is still invalid at once, so the pixels are read after the drawing and not
    // before it.
    UpdateWindow(window());
    auto pixel = [](HWND hwnd, int x, int y) {
        HDC dc = GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    };
    EXPECT_EQ(pixel(window(), 2, 2), RGB(255, 0, 0));
    RECT r;
    GetClientRect(native(form->button), &r);
    // The middle of the button lies inside the centred 16 by 16 picture: the first picture shows
    // while the button is enabled, the second once it is disabled.
    EXPECT_EQ(pixel(native(form->button), r.right / 2, r.bottom / 2), RGB(0, 255, 0));
    form->button.setEnabled(false);
    UpdateWindow(native(form->button));
    EXPECT_EQ(pixel(native(form->button), r.right / 2, r.bottom / 2), RGB(0, 0, 255));
}

// Stores the first tooltip window through the pointer passed as found. Returning FALSE ends the
// enumeration, TRUE goes on to the next window.
BOOL CALLBACK findToolTips(HWND hwnd, LPARAM found) {
    char name[64];
    GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

TEST_F(Win32ToolkitTest, ToolTipsCarryTheControlsText) {
    form->button.setToolTipText("Hides the task");
    form->show();
    pump();
    HWND tips = nullptr;
    // A tooltip is a top-level window of the thread, not a child of the form, so it is looked for
    // among the thread's windows.
    EnumThreadWindows(GetCurrentThreadId(), findToolTips, reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    // Only the button was given a text, so just one tool is registered.
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[80] = "";
    TOOLINFOA tool{};
    // The size tells the control which layout it gets. This one leaves out the last, later added
    // field, which older common controls do not accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = window();
    // A tool is looked up by its owner window and id together; here the id is the button's own
    // handle.
    tool.uId = reinterpret_cast<UINT_PTR>(native(form->button));
    tool.lpszText = text;
    SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "Hides the task");
}

}  // namespace
