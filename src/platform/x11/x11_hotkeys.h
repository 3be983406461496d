// Global keys on an X11 desktop: a passive grab of the key on the root window, on a
// connection of its own (the desktop backend's connection throws its events away). Each key
// is grabbed with NumLock and CapsLock on and off, so that it works whatever their state. A
// key that another client has grabbed already is refused by the server (BadAccess): said,
// never dropped silently.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/global_keys.h"

namespace wendrix {

class X11Hotkeys : public GlobalKeys {
public:
    // Throws std::runtime_error when the display cannot be opened.
    explicit X11Hotkeys(const char* display = nullptr);
    ~X11Hotkeys() override;

    const char* name() const override { return "x11"; }
    std::string grab(int id, const KeyChord& chord) override;
    void releaseAll() override;

    // The connection's file descriptor: readable when an event may have come.
    int fd() const;
    // Reads the events that have come and calls `pressed` for each registered key pressed
    // (when it is released). False once the connection is lost: nothing more comes.
    bool dispatch();

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };
    xcb_keycode_t keycodeOf(uint32_t keysym);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    std::map<int, Grab> grabs_;
    int held_ = 0;  // the key pressed and not yet released
};

// The X keysym of a Win32 virtual-key code (letters, digits, F1 to F24, the named keys of a
// shortcut); 0 for any other.
uint32_t keysymOfVirtualKey(UINT virtualKey);

}  // namespace wendrix
