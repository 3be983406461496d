#include "platform/posix/portal_shortcuts.h"

#include <systemd/sd-bus.h>

#include <cctype>

namespace wendrix {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";

// The ids the keys have at the portal, and what the desktop's settings show for them.
struct Named {
    int id;
    const char* name;
    const char* description;
};
constexpr Named kNames[] = {
    {1, "hide-active", "Hide the active window"},
    {2, "unhide-last", "Unhide the last hidden window"},
    {3, "unhide-all", "Unhide all hidden windows"},
    {4, "show-hidden-list", "Show the list of hidden windows"},
};

std::string nameOf(int id) {
    for (const Named& n : kNames)
        if (n.id == id) return n.name;
    return "key-" + std::to_string(id);
}
const char* descriptionOf(int id) {
    for (const Named& n : kNames)
        if (n.id == id) return n.description;
    return "Ketravo Wendrix";
}

// The session handle in a Response's results (a{sv}); empty when absent.
std::string sessionHandleOf(sd_bus_message* m) {
    std::string handle;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return handle;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(m, "s", &key);
        const char* value = nullptr;
        if (key && std::string(key) == "session_handle" &&
            (sd_bus_message_read(m, "v", "s", &value) >= 0 || sd_bus_message_read(m, "v", "o", &value) >= 0) && value)
            handle = value;
        else
            sd_bus_message_skip(m, "v");
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return handle;
}

}  // namespace

PortalShortcuts::PortalShortcuts() {
    if (sd_bus_open_user(&bus_) < 0) throw std::runtime_error("no session bus");
    sd_bus_error error = SD_BUS_ERROR_NULL;
    uint32_t version = 0;
    const int r = sd_bus_get_property_trivial(bus_, kPortal, kPortalPath, kShortcuts, "version", &error, 'u', &version);
    sd_bus_error_free(&error);
    if (r < 0 || version == 0) {
        sd_bus_unref(bus_);
        throw std::runtime_error("the desktop portal offers no global shortcuts");
    }
    sd_bus_match_signal(bus_, &responses_, nullptr, nullptr, "org.freedesktop.portal.Request", "Response",
                        &PortalShortcuts::onResponse, this);
    sd_bus_match_signal(bus_, &activations_, nullptr, kPortalPath, kShortcuts, "Activated",
                        &PortalShortcuts::onActivated, this);
}

PortalShortcuts::~PortalShortcuts() {
    sd_bus_slot_unref(responses_);
    sd_bus_slot_unref(activations_);
    sd_bus_flush_close_unref(bus_);
}

std::string PortalShortcuts::triggerText(const KeyChord& chord) {
    std::string text;
    if (chord.modifiers & kModControl) text += "CTRL+";
    if (chord.modifiers & kModAlt) text += "ALT+";
    if (chord.modifiers & kModShift) text += "SHIFT+";
    if (chord.modifiers & kModWin) text += "LOGO+";
    const UINT vk = chord.virtualKey;
    if (vk >= 'A' && vk <= 'Z') return text + static_cast<char>(std::tolower(static_cast<int>(vk)));
    if (vk >= '0' && vk <= '9') return text + static_cast<char>(vk);
    if (vk >= 0x70 && vk <= 0x87) return text + "F" + std::to_string(vk - 0x70 + 1);
    switch (vk) {
    case 0x20: return text + "space";
    case 0x21: return text + "Page_Up";
    case 0x22: return text + "Page_Down";
    case 0x23: return text + "End";
    case 0x24: return text + "Home";
    case 0x25: return text + "Left";
    case 0x26: return text + "Up";
    case 0x27: return text + "Right";
    case 0x28: return text + "Down";
    case 0x2D: return text + "Insert";
    case 0x2E: return text + "Delete";
    case 0x13: return text + "Pause";
    default: return text;
    }
}

std::string PortalShortcuts::grab(int id, const KeyChord& chord) {
    wanted_[id] = chord;
    return {};
}

void PortalShortcuts::releaseAll() {
    wanted_.clear();
    pending_ = false;
}

int PortalShortcuts::fd() const { return sd_bus_get_fd(bus_); }

void PortalShortcuts::commit() {
    pending_ = true;
    // One request at a time: a bind asked for while one is open follows its answer.
    if (sessionRequest_.empty() && bindRequest_.empty()) {
        pending_ = false;
        if (session_.empty()) requestSession();
        else bind();
    }
    dispatch();
}

bool PortalShortcuts::dispatch() {
    // The calls above may have read signals already: handled here, not only when the
    // connection is readable again.
    int r = 0;
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    sd_bus_flush(bus_);
    return r >= 0;
}

void PortalShortcuts::requestSession() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const std::string token = "wendrix" + std::to_string(++token_);
    const int r = sd_bus_call_method(bus_, kPortal, kPortalPath, kShortcuts, "CreateSession", &error, &reply, "a{sv}", 2,
                                     "handle_token", "s", token.c_str(), "session_handle_token", "s", token.c_str());
    const char* path = nullptr;
    if (r >= 0 && sd_bus_message_read(reply, "o", &path) >= 0 && path) sessionRequest_ = path;
    else if (refused) refused(std::string("the desktop portal did not make a session: ") + (error.message ? error.message : "no answer"));
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

void PortalShortcuts::bind() {
    if (wanted_.empty()) return;
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call(bus_, &call, kPortal, kPortalPath, kShortcuts, "BindShortcuts");
    sd_bus_message_append(call, "o", session_.c_str());
    sd_bus_message_open_container(call, 'a', "(sa{sv})");
    for (const auto& [id, chord] : wanted_) {
        const std::string name = nameOf(id), trigger = triggerText(chord);
        sd_bus_message_append(call, "(sa{sv})", name.c_str(), 2, "description", "s", descriptionOf(id),
                              "preferred_trigger", "s", trigger.c_str());
    }
    sd_bus_message_close_container(call);
    const std::string token = "wendrix" + std::to_string(++token_);
    sd_bus_message_append(call, "sa{sv}", "", 1, "handle_token", "s", token.c_str());
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    if (sd_bus_call(bus_, call, 0, &error, &reply) >= 0 && sd_bus_message_read(reply, "o", &path) >= 0 && path)
        bindRequest_ = path;
    else if (refused)
        refused(std::string("the desktop portal refused the keys: ") + (error.message ? error.message : "no answer"));
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_error_free(&error);
}

int PortalShortcuts::onResponse(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<PortalShortcuts*>(data);
    const std::string path = sd_bus_message_get_path(m) ? sd_bus_message_get_path(m) : "";
    uint32_t response = 2;
    if (sd_bus_message_read(m, "u", &response) < 0) return 0;
    if (path == self->sessionRequest_) {
        self->sessionRequest_.clear();
        self->session_ = response == 0 ? sessionHandleOf(m) : std::string();
        if (self->session_.empty()) {
            if (self->refused) self->refused("the desktop did not let the program register keys");
        } else {
            self->bind();
        }
    } else if (path == self->bindRequest_) {
        self->bindRequest_.clear();
        // 1: the user said no in the desktop's dialog; 2: it ended otherwise.
        if (response != 0 && self->refused)
            self->refused(response == 1 ? "the keys were declined in the desktop's dialog"
                                        : "the desktop did not register the keys");
        if (self->pending_) {
            self->pending_ = false;
            self->bind();
        }
    }
    return 0;
}

int PortalShortcuts::onActivated(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<PortalShortcuts*>(data);
    const char* session = nullptr;
    const char* name = nullptr;
    if (sd_bus_message_read(m, "os", &session, &name) < 0 || !name || self->session_ != session) return 0;
    for (const Named& n : kNames)
        if (name == std::string(n.name) && self->wanted_.count(n.id) && self->pressed) self->pressed(n.id);
    return 0;
}

}  // namespace wendrix
