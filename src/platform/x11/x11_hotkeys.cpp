#include "platform/x11/x11_hotkeys.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace wendrix {
namespace {

// The modifier masks of the core protocol.
constexpr uint16_t kShiftMask = XCB_MOD_MASK_SHIFT, kLockMask = XCB_MOD_MASK_LOCK,
                   kControlMask = XCB_MOD_MASK_CONTROL, kAltMask = XCB_MOD_MASK_1,
                   kNumLockMask = XCB_MOD_MASK_2, kSuperMask = XCB_MOD_MASK_4;

uint16_t maskOf(UINT modifiers) {
    uint16_t mask = 0;
    if (modifiers & kModShift) mask |= kShiftMask;
    if (modifiers & kModControl) mask |= kControlMask;
    if (modifiers & kModAlt) mask |= kAltMask;
    if (modifiers & kModWin) mask |= kSuperMask;
    return mask;
}

constexpr uint16_t kLockVariants[] = {0, kLockMask, kNumLockMask, kLockMask | kNumLockMask};

}  // namespace

uint32_t keysymOfVirtualKey(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return vk;
    if (vk >= 0x70 && vk <= 0x87) return 0xffbe + (vk - 0x70);  // XK_F1 ...
    switch (vk) {
    case 0x20: return 0x0020;  // space
    case 0x21: return 0xff55;  // Prior
    case 0x22: return 0xff56;  // Next
    case 0x23: return 0xff57;  // End
    case 0x24: return 0xff50;  // Home
    case 0x25: return 0xff51;  // Left
    case 0x26: return 0xff52;  // Up
    case 0x27: return 0xff53;  // Right
    case 0x28: return 0xff54;  // Down
    case 0x2D: return 0xff63;  // Insert
    case 0x2E: return 0xffff;  // Delete
    case 0x13: return 0xff13;  // Pause
    default: return 0;
    }
}

X11Hotkeys::X11Hotkeys(const char* display) {
    c_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        throw std::runtime_error("cannot open the X display for the global keys");
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

X11Hotkeys::~X11Hotkeys() {
    releaseAll();
    xcb_disconnect(c_);
}

int X11Hotkeys::fd() const { return xcb_get_file_descriptor(c_); }

xcb_keycode_t X11Hotkeys::keycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, static_cast<uint8_t>(count)), nullptr);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int perCode = map->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    // The first keysym of a key is its unshifted one; a letter's upper case is its second.
    for (int level = 0; level < perCode && !found; ++level)
        for (int i = 0; i < count; ++i)
            if (syms[i * perCode + level] == keysym) {
                found = static_cast<xcb_keycode_t>(first + i);
                break;
            }
    std::free(map);
    return found;
}

std::string X11Hotkeys::grab(int id, const KeyChord& chord) {
    const uint32_t keysym = keysymOfVirtualKey(chord.virtualKey);
    const xcb_keycode_t keycode = keysym ? keycodeOf(keysym) : 0;
    if (keycode == 0) return "the keyboard has no such key";
    const uint16_t mask = maskOf(chord.modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    for (const uint16_t locks : kLockVariants)
        cookies.push_back(xcb_grab_key_checked(c_, 1, root_, mask | locks, keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    bool taken = false, failed = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c_, cookie)) {
            (error->error_code == XCB_ACCESS ? taken : failed) = true;
            std::free(error);
        }
    }
    if (taken || failed) {
        // A key held only in part would work by the state of NumLock: none of it, then.
        for (const uint16_t locks : kLockVariants) xcb_ungrab_key(c_, keycode, root_, mask | locks);
        xcb_flush(c_);
        return taken ? "another program has taken the key" : "the X server refused the key";
    }
    grabs_[id] = Grab{keycode, mask};
    return {};
}

void X11Hotkeys::releaseAll() {
    for (const auto& [id, g] : grabs_)
        for (const uint16_t locks : kLockVariants) xcb_ungrab_key(c_, g.keycode, root_, g.modifiers | locks);
    grabs_.clear();
    held_ = 0;
    xcb_flush(c_);
}

bool X11Hotkeys::dispatch() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        const uint8_t type = event->response_type & 0x7F;
        const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        int fire = 0;
        if (type == XCB_KEY_PRESS) {
            const uint16_t state = key->state & (kShiftMask | kControlMask | kAltMask | kSuperMask);
            for (const auto& [id, g] : grabs_)
                if (g.keycode == key->detail && g.modifiers == state) held_ = id;
        } else if (type == XCB_KEY_RELEASE && held_ != 0) {
            // Acted on at the key's release, when the grab that came with the press is over:
            // what the action opens (a menu) can take the keyboard then.
            const auto it = grabs_.find(held_);
            if (it != grabs_.end() && it->second.keycode == key->detail) fire = std::exchange(held_, 0);
        }
        std::free(event);
        // The action may change the keys (the dialog's OK): called with no event held.
        if (fire != 0 && pressed) pressed(fire);
    }
    return xcb_connection_has_error(c_) == 0;
}

}  // namespace wendrix
