// The win32 renderer's form view: the native windows that show a form and its controls,
// the toolkit's state, and the window procedures that turn the user's input into the
// model's events. Shared by the files of the win32 renderer only.
#pragma once

#include "platform/win32/win32_handles.h"

#include <commctrl.h>
#include <windowsx.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32_convert.h"
#include "platform/win32/win32_toolkit.h"

namespace wendrix {

using win32::Dib;

inline constexpr wchar_t kFormClass[] = L"WendrixForm";
inline constexpr wchar_t kToolkitClass[] = L"WendrixToolkit";
// Posted to the toolkit's own window: refill the lists whose items changed.
inline constexpr UINT kRefillMessage = WM_APP + 1;
// Native control ids stay clear of IDOK and IDCANCEL, which Enter and Esc send.
inline constexpr int kControlIdBase = 100;
inline constexpr UINT kFirstMenuId = 40000;
inline constexpr int kProgramIcon = 1;  // the icon resource of the executable
inline constexpr int kPointerHourglass = 11;

inline ::HINSTANCE instance() { return win32::moduleInstance(); }

struct FormWindow;

struct ControlWindow {
    FormWindow* owner = nullptr;
    Control* control = nullptr;
    ::HWND hwnd = nullptr;
    WNDPROC baseProc = nullptr;  // the class's own procedure (list boxes are subclassed)
    std::string toolTip;         // the text registered with the form's tooltip window
    std::optional<Dib> picture, disabledPicture;
    bool ownerDrawn = false;
};

struct MenuEntry {
    MenuItem* item = nullptr;
    HMENU parent = nullptr;
    UINT position = 0;
};

struct FormWindow {
    Win32Toolkit::State* state = nullptr;
    Form* form = nullptr;
    int serial = 0;
    ::HWND hwnd = nullptr;
    ::HWND toolTips = nullptr;
    HMENU menuBar = nullptr;
    HACCEL accelerators = nullptr;
    HICON icon = nullptr;  // made from the form's Icon picture (the class icon otherwise)
    std::optional<Dib> background;
    std::map<const Control*, std::unique_ptr<ControlWindow>> controls;
    std::map<UINT, MenuEntry> menuById;
    std::map<const MenuItem*, UINT> menuIds;
    int applying = 0;         // >0 while we move the window ourselves: no echo to the model
    bool destroying = false;  // the model is done with it: no more events
    bool shown = false;
    int designClientWidth = 0, designClientHeight = 0;  // twips, before the real frame
    int createdWidth = 0, createdHeight = 0;            // the outer size we created it at
    ::HWND lastFocus = nullptr;
    std::vector<::HWND> disabledForModal;
};

struct Win32Toolkit::State {
    std::map<const Form*, std::unique_ptr<FormWindow>> forms;
    // Destroyed windows' records, freed when the event loop next turns: a window procedure
    // that called into the model may still be running on one of them.
    std::vector<std::unique_ptr<FormWindow>> released;
    std::set<ControlWindow*> pendingRefill;
    bool refillPosted = false;
    ::HWND messageWindow = nullptr;
    HFONT normalFont = nullptr;
    HFONT boldFont = nullptr;
    HICON programIcon = nullptr;
    int pointer = 0;
    // The dots per inch the forms are laid out at: the monitor's, followed when it changes.
    int dpi = 96;
    int nextSerial = 1;
    UINT nextMenuId = kFirstMenuId;

    FormWindow* find(const Form& form) {
        auto it = forms.find(&form);
        return it == forms.end() ? nullptr : it->second.get();
    }
    FormWindow* findByHandle(::HWND hwnd) {
        for (auto& [form, fw] : forms)
            if (fw->hwnd == hwnd) return fw.get();
        return nullptr;
    }
    ControlWindow* find(const Control& control) {
        FormWindow* fw = find(control.form());
        if (!fw) return nullptr;
        auto it = fw->controls.find(&control);
        return it == fw->controls.end() ? nullptr : it->second.get();
    }

    // Twips to pixels and back at the real scale, 1440 twips to the inch.
    int px(int twips) const { return MulDiv(twips, dpi, 1440); }
    int py(int twips) const { return MulDiv(twips, dpi, 1440); }
    int tw(int pixels) const { return MulDiv(pixels, 1440, dpi); }
    // The forms' fonts at the current DPI.
    void makeFonts();
    // The monitor's DPI changed under a form: everything is laid out again at the new one.
    void onDpiChanged(FormWindow& fw, int newDpi, const ::RECT& suggested);
    // A label never cuts its one line of text: its native width grows to the text's.
    int labelWidthPixels(const ControlWindow& cw, int designPixels) const;

    // --- building ---------------------------------------------------------------------
    void buildMenus(FormWindow& fw);
    void createControl(FormWindow& fw, Control& control);
    void createMissingControls(FormWindow& fw) {
        for (const auto& c : fw.form->controls())
            if (!fw.controls.count(c.get())) createControl(fw, *c);
    }
    void applyControlLook(ControlWindow& cw);
    void applyIcon(FormWindow& fw);

    // --- mirroring the model ----------------------------------------------------------
    void placeControl(ControlWindow& cw);
    void scheduleRefill(ControlWindow& cw);
    void refillPending();
    void refill(ControlWindow& cw);
    void syncSelection(ControlWindow& cw);
    void syncComboText(ControlWindow& cw);
    void syncListExtras(ControlWindow& cw);
    void syncToolTip(ControlWindow& cw);
    void syncPictures(ControlWindow& cw);
    void syncFormGeometry(FormWindow& fw);
    void syncFormState(FormWindow& fw);
    void syncFocus(FormWindow& fw);

    // --- the user's input -------------------------------------------------------------
    void reportGeometry(FormWindow& fw);
    void reportTopIndex(ControlWindow& cw);
    void onCommand(FormWindow& fw, WPARAM wParam, LPARAM lParam);
    void onPaint(FormWindow& fw);
    bool onDrawItem(const DRAWITEMSTRUCT& item);

    void releaseDead() { released.clear(); }
    void dispatch(MSG& msg);
};

namespace win32 {

extern Win32Toolkit::State* g_state;  // the one toolkit of the process

::LRESULT CALLBACK formProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);
::LRESULT CALLBACK listBoxProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);
::LRESULT CALLBACK toolkitProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);

}  // namespace win32
}  // namespace wendrix
