/*
 * Routes Win32-shaped calls to whichever part of the program holds the answer. Several calls that
 * take a window handle look it up in the form model first, and handles the model does not claim go
 * on to the installed window system. The model measures in twips and callers in pixels, so the
 * geometry calls convert between them with the screen's current ratio. Profile calls go to a
 * separate, replaceable store. A window system must be installed before a call reaches it, whereas
 * the profile store falls back to the native one.
 */
#include "platform/winsys/winapi.h"

#include <cstring>

#include "platform/os/dir_list.h"
#include "platform/errors/faults.h"
#include "platform/forms/forms.h"
#include "platform/forms/model_registry.h"
#include "platform/profile/profile_api.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"

namespace wendrix {
namespace {

// The pointer is a function-local static, built on first use, so a backend can be installed even
// during static initialization elsewhere. It stays null until setWindowSystem runs.
std::shared_ptr<WindowSystem>& activeWindowSystem() {
    static std::shared_ptr<WindowSystem> backend;
    return backend;
}

std::shared_ptr<ProfileApi>& activeProfileApi() {
    static std::shared_ptr<ProfileApi> api;
    return api;
}

// A form's client-area origin on the screen, in pixels.
POINT clientOrigin(const Form& form) {
    // Half the frame width is the border on one side; the frame height less one such border is
    // what lies above the client area. With 15 twips a pixel, left 1500 and frame width 120 give
    // (1500 + 60) / 15 = 104; top 3000 and frame height 405 give (3000 + 405 - 60) / 15 = 223.
    const ScreenInfo s = Screen();
    const int border = form.frameWidth() / 2;
    return POINT{(form.left() + border) / s.twipsPerPixelX,
                 (form.top() + form.frameHeight() - border) / s.twipsPerPixelY};
}

}  // namespace

// Throws when no backend is installed, so callers need no null test. The reference does not share
// ownership: do not keep it across setWindowSystem, which may destroy the old backend.
WindowSystem& windowSystem() {
    auto& backend = activeWindowSystem();
    if (!backend) throw RuntimeError(err::kWindowSystem, "No window system");
    return *backend;
}
// Passing null uninstalls the backend; hasWindowSystem then answers false and windowSystem throws.
void setWindowSystem(std::shared_ptr<WindowSystem> backend) {
    activeWindowSystem() = std::move(backend);
}
bool hasWindowSystem() { return activeWindowSystem() != nullptr; }

ProfileApi& profileApi() {
    auto& api = activeProfileApi();
    // The native store is fetched on first need and kept. Setting a null api therefore restores
    // the native store at the next call.
    if (!api) api = nativeProfileApi();
    return *api;
}
void setProfileApi(std::shared_ptr<ProfileApi> api) { activeProfileApi() = std::move(api); }

// The fault check comes before the backend is looked up, so if it throws, the window system is
// never touched. The forwarders below keep this order.
HWND GetWindow(HWND hwnd, UINT cmd) {
    faults::check("GetWindow");
    return windowSystem().GetWindow(hwnd, cmd);
}
int GetWindowTextLengthA(HWND hwnd) {
    faults::check("GetWindowTextLengthA");
    return windowSystem().GetWindowTextLengthA(hwnd);
}
int GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
    faults::check("GetWindowTextA");
    return windowSystem().GetWindowTextA(hwnd, buffer, maxCount);
}
BOOL IsWindowVisible(HWND hwnd) {
    faults::check("IsWindowVisible");
    return windowSystem().IsWindowVisible(hwnd);
}
BOOL IsWindow(HWND hwnd) {
    faults::check("IsWindow");
    // A control of the model counts as a window even if the backend does not know its handle.
    // Forms are not looked up here; the backend answers for them.
    if (model::control(hwnd)) return 1;
    return windowSystem().IsWindow(hwnd);
}
HWND FindWindowA(const char* className, const char* windowName) {
    faults::check("FindWindowA");
    return windowSystem().FindWindowA(className, windowName);
}
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    faults::check("ShowWindow");
    return windowSystem().ShowWindow(hwnd, cmdShow);
}
BOOL BringWindowToTop(HWND hwnd) {
    faults::check("BringWindowToTop");
    return windowSystem().BringWindowToTop(hwnd);
}
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    faults::check("SetWindowPos");
    return windowSystem().SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
}
LONG GetWindowLongA(HWND hwnd, int index) {
    faults::check("GetWindowLongA");
    // Only the id is answered for a model control; any other index, GWL_STYLE included, reads 0
    // without asking the backend.
    if (Control* c = model::control(hwnd)) return index == GWL_ID ? c->controlId() : 0;
    return windowSystem().GetWindowLongA(hwnd, index);
}
LONG SetWindowWord(HWND hwnd, int index, HWND newValue) {
    faults::check("SetWindowWord");
    return windowSystem().SetWindowWord(hwnd, index, newValue);
}
DWORD GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size) {
    faults::check("GetModuleFileNameA");
    return windowSystem().GetModuleFileNameA(instance, buffer, size);
}
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    faults::check("GetWindowThreadProcessId");
    return windowSystem().GetWindowThreadProcessId(hwnd, processId);
}
std::string ProcessImagePath(DWORD processId) {
    faults::check("ProcessImagePath");
    // Process id 0 gives an empty path without needing a backend. A path the backend cannot supply
    // also comes back empty, so callers cannot tell the two apart.
    if (processId == 0) return {};
    return windowSystem().ProcessImagePath(processId).value_or(std::string());
}
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    faults::check("SendMessageA");
    // The control handles the message during this call and its result is returned directly; the
    // backend's SendMessageA is not involved.
    if (Control* c = model::control(hwnd)) return c->handleMessage(msg, wParam, lParam);
    return windowSystem().SendMessageA(hwnd, msg, wParam, lParam);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    faults::check("GetWindowRect");
    const ScreenInfo s = Screen();
    if (Control* c = model::control(hwnd)) {
        const POINT origin = clientOrigin(c->form());
        // Position and size are converted separately, so a control's pixel width does not vary
        // with its position. With origin 104 and 15 twips a pixel, left 240 and width 1500 give
        // edges 120 and 220.
        rect->left = origin.x + c->left() / s.twipsPerPixelX;
        rect->top = origin.y + c->top() / s.twipsPerPixelY;
        rect->right = rect->left + c->width() / s.twipsPerPixelX;
        int heightPx = c->height() / s.twipsPerPixelY;
        // A height set through MoveWindow takes precedence, so a combo box moved to 200 pixels
        // high reports 200 here. Until a positive one is set, the control's own height is used.
        if (auto* combo = dynamic_cast<ComboBox*>(c); combo && combo->windowHeightPixels() > 0)
            heightPx = combo->windowHeightPixels();
        rect->bottom = rect->top + heightPx;
        return 1;
    }
    if (Form* f = model::form(hwnd)) {
        rect->left = f->left() / s.twipsPerPixelX;
        rect->top = f->top() / s.twipsPerPixelY;
        // The far edges are summed in twips before dividing, so rounding depends on position: left
        // 1510 and width 100 at 15 twips a pixel give 100 and 107, seven pixels, where 100 / 15
        // alone gives six.
        rect->right = (f->left() + f->width()) / s.twipsPerPixelX;
        rect->bottom = (f->top() + f->height()) / s.twipsPerPixelY;
        return 1;
    }
    return windowSystem().GetWindowRect(hwnd, rect);
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    faults::check("ScreenToClient");
    // Only forms are converted here; a control's handle goes to the backend. Points left of or
    // above the client area come out negative.
    if (Form* f = model::form(hwnd)) {
        const POINT origin = clientOrigin(*f);
        point->x -= origin.x;
        point->y -= origin.y;
        return 1;
    }
    return windowSystem().ScreenToClient(hwnd, point);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    faults::check("MoveWindow");
    // For a control, x and y are pixels from the form's client origin, not from the screen's, and
    // repaint is ignored. Forms are left to the backend.
    if (Control* c = model::control(hwnd)) {
        const ScreenInfo s = Screen();
        if (auto* combo = dynamic_cast<ComboBox*>(c)) {
            // A combo box's window height includes its drop-down list; the edit field
            // keeps its own height.
            combo->setWindowHeightPixels(height);
            c->move(x * s.twipsPerPixelX, y * s.twipsPerPixelY, width * s.twipsPerPixelX,
                    c->height());
        } else {
            c->move(x * s.twipsPerPixelX, y * s.twipsPerPixelY, width * s.twipsPerPixelX,
                    height * s.twipsPerPixelY);
        }
        return 1;
    }
    return windowSystem().MoveWindow(hwnd, x, y, width, height, repaint);
}

HWND GetDesktopWindow() {
    faults::check("GetDesktopWindow");
    return windowSystem().GetDesktopWindow();
}
UINT ArrangeIconicWindows(HWND hwnd) {
    faults::check("ArrangeIconicWindows");
    return windowSystem().ArrangeIconicWindows(hwnd);
}
UINT GlobalCompact(DWORD minFree) {
    faults::check("GlobalCompact");
    return windowSystem().GlobalCompact(minFree);
}
BOOL ExitWindowsEx(UINT flags, DWORD reserved) {
    faults::check("ExitWindowsEx");
    return windowSystem().ExitWindowsEx(flags, reserved);
}
// The error code pair skips the fault check but still throws when no window system is installed.
DWORD GetLastError() { return windowSystem().GetLastError(); }
void SetLastError(DWORD errorCode) { windowSystem().SetLastError(errorCode); }
bool StartProgram(const std::string& commandLine, int windowStyle) {
    faults::check("StartProgram");
    return windowSystem().StartProgram(commandLine, windowStyle);
}

int DlgDirListComboBoxA(HWND dialog, char* pathSpec, int comboBoxId, int /*staticPathId*/,
                        UINT fileType) {
    faults::check("DlgDirListComboBoxA");
    Form* form = model::form(dialog);
    auto* combo = form ? dynamic_cast<ComboBox*>(form->findControlById(comboBoxId)) : nullptr;
    // An unknown form, a missing id or a control that is not a combo box ends here with 0, before
    // any list or directory is changed.
    if (!combo) return 0;
    const std::string spec = pathSpec ? pathSpec : "";
    // The old items go before the listing is read, so a listing that throws leaves the box empty.
    // One that finds nothing also leaves it empty, yet the call returns 1.
    combo->clear();
    for (const std::string& name : DirectoryListing(spec, fileType)) combo->addItem(name);
    EnterSpecDirectory(spec);
    return 1;
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName) {
    // The profile calls from here on never consult the window system, so they need none installed.
    faults::check("GetPrivateProfileStringA");
    return profileApi().GetPrivateProfileStringA(section, key, defaultValue, buffer, size,
                                                 fileName);
}
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    faults::check("WritePrivateProfileStringA");
    return profileApi().WritePrivateProfileStringA(section, key, value, fileName);
}
DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size) {
    faults::check("GetProfileStringA");
    return profileApi().GetProfileStringA(section, key, defaultValue, buffer, size);
}
UINT GetProfileIntA(const char* section, const char* key, INT defaultValue) {
    faults::check("GetProfileIntA");
    return profileApi().GetProfileIntA(section, key, defaultValue);
}
BOOL WriteProfileStringA(const char* section, const char* key, const char* value) {
    faults::check("WriteProfileStringA");
    return profileApi().WriteProfileStringA(section, key, value);
}

}  // namespace wendrix
