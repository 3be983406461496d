// Global keys on a Wayland desktop through the desktop portal's GlobalShortcuts interface
// (org.freedesktop.portal.GlobalShortcuts, on the session bus): KDE Plasma and GNOME offer
// it. The program asks for a session and for its keys in one request; the desktop lets the
// user confirm or change them, so the answer comes later: a refusal reaches `refused`, a key
// pressed `pressed`. Where the portal has no such interface, the constructor throws and the
// program says to bind the commands in the desktop's settings instead.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

#include "platform/os/global_keys.h"


namespace wendrix {

class PortalShortcuts : public GlobalKeys {
public:
    // Throws std::runtime_error without a session bus or without the interface.
    PortalShortcuts();
    ~PortalShortcuts() override;

    const char* name() const override { return "portal"; }
    // Collects the key; commit() asks for all of them in one request.
    std::string grab(int id, const KeyChord& chord) override;
    void releaseAll() override;
    void commit() override;

    int fd() const;
    // Handles what has come. False once the bus is gone: nothing more comes.
    bool dispatch();

    // The trigger in the portal's form ("CTRL+ALT+h").
    static std::string triggerText(const KeyChord& chord);

private:
    static int onResponse(sd_bus_message* m, void* self, sd_bus_error* error);
    static int onActivated(sd_bus_message* m, void* self, sd_bus_error* error);
    void requestSession();
    void bind();

    sd_bus* bus_ = nullptr;
    sd_bus_slot* responses_ = nullptr;
    sd_bus_slot* activations_ = nullptr;
    std::map<int, KeyChord> wanted_;
    bool pending_ = false;         // keys collected, not yet asked for
    std::string sessionRequest_;   // the request of CreateSession, while it is open
    std::string bindRequest_;      // the request of BindShortcuts, while it is open
    std::string session_;          // the session's handle, once the portal made it
    int token_ = 0;
};

}  // namespace wendrix
