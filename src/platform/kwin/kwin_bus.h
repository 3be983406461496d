// The conversation with KWin over the session bus (sd-bus). One request at a time: the
// program takes its own bus name, loads the helper script under a name of its own, runs it,
// answers the script's calls on its own object until the answer comes, then unloads the
// script and gives the name back (so that several instances take turns).
//
// The script (a fixed file) asks the program for its request and hands back its answer as
// JSON text; the program only ever accepts calls from the process that owns KWin's name, with
// the token of the request in flight. A request that is not answered in time is an error.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kwin/kwin_json.h"

#include <systemd/sd-bus.h>

namespace wendrix::kwin {

// The names of our end of the conversation, written the same in the script.
inline constexpr const char* kOurService = "org.ketravo.Wendrix";
inline constexpr const char* kOurPath = "/org/ketravo/Wendrix";
inline constexpr const char* kOurInterface = "org.ketravo.Wendrix.KWin";
inline constexpr const char* kKWinService = "org.kde.KWin";

struct Request {
    std::string op;
    std::string id;    // a window's internal id, or empty
    std::string data;  // JSON text of the parameters ("{}" for none)
    // The script's report of a window's earlier values before it changes them: (id, JSON).
    std::function<void(const std::string&, const std::string&)> remember;
    // Leave the script loaded after an answer that says it is "waiting" (for a window still to
    // come); it is unloaded by the next such request, or when this object goes.
    bool linger = false;
};

class Bus {
public:
    // Connects to the session bus. Throws std::runtime_error when there is none, or when KWin's
    // scripting service is not on it.
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Sends one request and gives back the script's answer. Throws RuntimeError when KWin
    // cannot be reached or does not answer in time.
    Json call(const Request& request);

    // timeout: how long a request waits for KWin. slowLimit: how long in all it may wait for a
    // KWin that has taken one of its calls and is alive but busy (its main thread held up,
    // as at log-in while it maps many windows).
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void setSlowLimit(std::chrono::milliseconds limit) { slowLimit_ = limit; }
    // Where the helper script lies (written once per process).
    const std::string& scriptPath() const { return scriptPath_; }

private:
    static int onRequest(sd_bus_message* m, void* self, sd_bus_error* error);
    static int onRemember(sd_bus_message* m, void* self, sd_bus_error* error);
    static int onReply(sd_bus_message* m, void* self, sd_bus_error* error);
    bool fromKWin(sd_bus_message* m) const;
    std::string nameOwner(const char* name);
    bool takeName(std::chrono::steady_clock::time_point deadline);
    void giveBackName();
    // When the request is to be answered by: the deadline, moved on while KWin is busy
    // with a call of ours, never past the limit.
    struct Patience {
        std::chrono::steady_clock::time_point deadline;
        std::chrono::steady_clock::time_point limit;
    };
    int loadScript(const std::string& plugin, Patience& patience);
    void unloadScript(const std::string& plugin);
    void startScript(int scriptId, Patience& patience);
    bool pump(std::chrono::steady_clock::time_point deadline);
    // Pumps the bus until done() holds; false when the patience ran out or the bus failed.
    bool pumpUntil(const std::function<bool()>& done, Patience& patience,
                   const std::function<bool()>& kwinOwesReply);
    bool kwinAnswersPing();
    std::string newToken();

    sd_bus* bus_ = nullptr;
    sd_bus_slot* object_ = nullptr;
    std::string me_;
    std::string kwin_;  // KWin's unique name for the request in flight
    std::string scriptPath_;
    std::chrono::milliseconds timeout_{5000};
    std::chrono::milliseconds slowLimit_{30000};
    static constexpr std::chrono::milliseconds kPingTimeout{1000};
    static constexpr std::chrono::milliseconds kUnloadTimeout{2000};
    unsigned long serial_ = 0;
    std::vector<std::string> lingering_;

    // The request in flight.
    struct Flight;
    std::unique_ptr<Flight> flight_;
};

// Writes the helper script where KWin can read it and nobody else can change it: a folder of
// ours (mode 700) in $XDG_RUNTIME_DIR, else in the temporary folder. Throws std::runtime_error.
std::string writeScript();
// The folder for the program's KWin files (the script, the hidden windows' earlier values).
std::string stateFolder();

}  // namespace wendrix::kwin
