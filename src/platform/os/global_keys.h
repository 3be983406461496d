// Keys that reach the program wherever the focus is (global shortcuts), through the
// platform's own means: a passive key grab on X11, RegisterHotKey on Windows. Opt-in: none is
// registered until the user sets one.
//
// A key is a chord of modifiers (Win32's MOD_* bits) and a Win32 virtual-key code, the same
// on every platform; a backend turns it into what its platform grabs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

constexpr UINT kModAlt = 0x0001;      // MOD_ALT
constexpr UINT kModControl = 0x0002;  // MOD_CONTROL
constexpr UINT kModShift = 0x0004;    // MOD_SHIFT
constexpr UINT kModWin = 0x0008;      // MOD_WIN (Super on Linux)

struct KeyChord {
    UINT modifiers = 0;
    UINT virtualKey = 0;  // 0: no key
    bool operator==(const KeyChord&) const = default;
};

class GlobalKeys {
public:
    virtual ~GlobalKeys() = default;
    virtual const char* name() const = 0;
    // Registers the chord under the id; empty when done, else why not (another program has
    // the key, the platform does not know it).
    virtual std::string grab(int id, const KeyChord& chord) = 0;
    virtual void releaseAll() = 0;
    // After a run of grabs: a platform that registers all keys in one request sends it now.
    virtual void commit() {}
    // Called with the id of a registered key when it is pressed.
    std::function<void(int id)> pressed;
    // Where the platform answers later (a desktop that asks the user first): why the keys
    // were not registered.
    std::function<void(const std::string& why)> refused;
};

// The platform's keys; null where the program has none (the tests, a desktop without).
GlobalKeys* globalKeys();
void setGlobalKeys(std::shared_ptr<GlobalKeys> keys);

}  // namespace wendrix
