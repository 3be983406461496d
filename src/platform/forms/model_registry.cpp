/*
 * Keeps two lookup tables, one from generated handles to controls and one from top-level window
 * handles to forms. Neither owns what it points to, so an object has to be unregistered before it
 * dies, or a later lookup returns a dangling pointer.
 */
#include "platform/forms/model_registry.h"

#include <map>

namespace wendrix {


// ---------------------------------------------------------------------------------------
// The registry of model handles.
namespace model {
namespace {
std::map<HWND, Control*>& controls() {
    static std::map<HWND, Control*> table;
    return table;
}
std::map<HWND, Form*>& forms() {
    static std::map<HWND, Form*> table;
    return table;
}
HWND nextControlHandle = kFirstControlHandle;
}  // namespace

HWND registerControl(Control& control) {
    const HWND hwnd = nextControlHandle++;
    controls()[hwnd] = &control;
    return hwnd;
}
void unregisterControl(HWND hwnd) { controls().erase(hwnd); }
Control* control(HWND hwnd) {
    // Window handles and 0 lie below the first model handle and are answered without a search.
    if (hwnd < kFirstControlHandle) return nullptr;
    auto it = controls().find(hwnd);
    return it == controls().end() ? nullptr : it->second;
}
void registerForm(HWND hwnd, Form& form) {
    // A form without a window has handle 0 and is not entered, so form(0) finds nothing.
    if (hwnd) forms()[hwnd] = &form;
}
void unregisterForm(HWND hwnd) { forms().erase(hwnd); }
Form* form(HWND hwnd) {
    auto it = forms().find(hwnd);
    return it == forms().end() ? nullptr : it->second;
}
}  // namespace model

}  // namespace wendrix
