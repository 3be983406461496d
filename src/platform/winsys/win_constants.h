// Values of the Win32 constants that the program passes to the window-system operations.
// Kept apart from win_types.h because <windows.h> defines the same names as macros: the
// win32 backend includes the real headers and never this file.
#pragma once

#include "platform/winsys/win_types.h"

namespace wendrix {

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
// Next goes down the stacking order and previous goes up, so a walk from GW_HWNDFIRST with
// GW_HWNDNEXT runs from the topmost window to the bottom one.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;  // of the desktop window: the topmost top-level window

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;

// SetWindowPos
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
// HWND is unsigned here, so the casts give 0xFFFFFFFF and 0xFFFFFFFE; compare with these names,
// never with a plain negative test.
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
// A target for SendMessageA, meaning all top-level windows; unlike the four above it is no place
// in the stacking order.
constexpr HWND HWND_BROADCAST = 0xFFFF;
// The SWP_NO flags make SetWindowPos ignore some of its arguments: this one cx and cy, SWP_NOMOVE
// x and y, SWP_NOZORDER the insert-after handle.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetWindowLongA / SetWindowWord
constexpr int GWL_HINSTANCE = -6;
// For a top-level window this slot holds its owner, not a parent.
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// Window styles (GWL_STYLE) and extended styles (GWL_EXSTYLE)
constexpr LONG WS_CAPTION = 0x00C00000;
constexpr LONG WS_VISIBLE = 0x10000000;
constexpr LONG WS_DISABLED = 0x08000000;
// The top bit makes this LONG negative, so test it with & and != 0, not with > 0.
constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);
// Includes both bits of WS_CAPTION. Test for a caption by comparing the masked value with
// WS_CAPTION: a window with only a thin border (0x00800000) also gives a nonzero &.
constexpr LONG WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr LONG WS_EX_TOOLWINDOW = 0x00000080;
constexpr LONG WS_EX_APPWINDOW = 0x00040000;

// Error codes (GetLastError)
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_TIMEOUT = 1460;  // the window does not answer

// Messages
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// Goes in wParam of WM_SYSCOMMAND.
constexpr WPARAM SC_CLOSE = 0xF060;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
// Takes the new state in wParam and the index in lParam, for multiple-selection lists;
// LB_SETCURSEL takes the index in wParam.
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
// The length leaves out the NUL, so a buffer for LB_GETTEXT needs one byte more.
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_DIR = 0x018D;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
// Matches the whole item, where LB_FINDSTRING accepts one that begins with the text.
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

// Combo boxes have their own numbers for the same operations, so an LB_ message cannot be sent to
// one.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_DIR = 0x0145;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

// Index 0 is a real item, so compare with this value instead of testing for zero.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT CB_ERR = -1;

// File attribute flags of LB_DIR, CB_DIR and DlgDirListComboBoxA
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_READONLY = 0x0001;
constexpr UINT DDL_HIDDEN = 0x0002;
constexpr UINT DDL_SYSTEM = 0x0004;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_ARCHIVE = 0x0020;
constexpr UINT DDL_DRIVES = 0x4000;
// Without this flag ordinary files are listed besides the kinds asked for.
constexpr UINT DDL_EXCLUSIVE = 0x8000;

// Message boxes
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
// Icons are numbers in one hex digit, not single bits: 0x30 contains both 0x10 and 0x20, so mask
// with 0xF0 before comparing.
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
// Combined with | from separate digits: MB_YESNO, MB_ICONQUESTION and this give 0x0124, a question
// whose default answer is No.
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ExitWindowsEx
constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
// Added to one of the actions; EWX_LOGOFF is 0, so no & can test for it.
constexpr UINT EWX_FORCE = 4;
constexpr UINT EWX_POWEROFF = 8;

}  // namespace wendrix
