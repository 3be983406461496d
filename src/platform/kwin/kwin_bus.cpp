#include "platform/kwin/kwin_bus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/errors/runtime_error.h"
#include "wendrix_kwin_script.h"  // kHelperScript: the text of wendrix_kwin.js

namespace wendrix::kwin {

namespace {

using Clock = std::chrono::steady_clock;

struct ErrorFree {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    ~ErrorFree() { sd_bus_error_free(&e); }
};

struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

[[noreturn]] void fail(const std::string& what) {
    throw RuntimeError(err::kWindowSystem, "KWin: " + what);
}

// Creates the last folder of the path or accepts an existing one, which must be a real directory
// of this user: lstat does not follow links, so a symlink fails S_ISDIR. Rights for group and
// others are removed, so 0755 becomes 0700.
bool ensureFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

// The state of one call(), written by the bus handlers and by the callback in startScript. The
// request is only borrowed from the caller of call(), which waits until the flight is over.
struct Bus::Flight {
    std::string token;
    const Request* request = nullptr;
    bool handedOut = false;
    bool answered = false;
    std::string answer;
    bool runFailed = false;
    std::string runError;
    // Set when the object, method or interface does not exist at the path tried, which sends
    // startScript on to the next path.
    bool runUnknownObject = false;
    bool runDone = false;
    std::string refusal;  // why the earlier values could not be kept
};

// A variable counts only if it holds an absolute path. With neither set, user 1000 gets
// /tmp/wendrix-1000; the number keeps users apart in a shared folder.
std::string stateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime && *runtime == '/') {
        base = std::string(runtime) + "/wendrix";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        base = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/wendrix-" + std::to_string(geteuid());
    }
    if (!ensureFolder(base)) throw std::runtime_error("cannot use the folder " + base);
    return base;
}

std::string writeScript() {
    const std::string folder = stateFolder();
    const std::string path = folder + "/kwin-helper.js";
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream have;
        have << in.rdbuf();
        // A file that already holds the current text is kept. A missing one leaves the stream
        // failed and is written below.
        if (in && have.str() == kHelperScript) return path;
    }
    // A temporary of its own (mode 600), then in place at once.
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the six X in place, so temp is the real name from here on. It lies in the
    // target's folder, since rename cannot cross file systems.
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error("cannot write " + path);
    const std::string_view text(kHelperScript);
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from done; an error leaves done
    // short, which the check below catches.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // close comes first in the condition so that the descriptor is released after a short write
    // too.
    if (close(fd) != 0 || done != text.size()) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

Bus::Bus() {
    if (sd_bus_open_user(&bus_) < 0) throw std::runtime_error("no session bus");
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus_, &unique) < 0 || !unique) {
        // No destructor runs when the constructor throws, so each failing step from here on
        // releases what the earlier ones took.
        sd_bus_flush_close_unref(bus_);
        throw std::runtime_error("no session bus");
    }
    me_ = unique;
    if (nameOwner(kKWinService).empty()) {
        sd_bus_flush_close_unref(bus_);
        throw std::runtime_error("KWin is not on the session bus");
    }
    // Static because sd-bus keeps using the table after registration. The unprivileged flag leaves
    // it to the handlers to check who calls, which they do with fromKWin.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Request", "", "ssss", &Bus::onRequest, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Remember", "sss", "b", &Bus::onRemember, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Reply", "ss", "", &Bus::onReply, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    if (sd_bus_add_object_vtable(bus_, &object_, kOurPath, kOurInterface, vtable, this) < 0) {
        sd_bus_flush_close_unref(bus_);
        throw std::runtime_error("cannot offer our D-Bus object");
    }
    try {
        scriptPath_ = writeScript();
    } catch (...) {
        sd_bus_slot_unref(object_);
        sd_bus_flush_close_unref(bus_);
        throw;
    }
}

Bus::~Bus() {
    // Scripts left waiting would otherwise stay loaded in KWin after this object is gone. This has
    // to come before the connection closes.
    for (const std::string& plugin : lingering_) {
        sd_bus_call_method(bus_, kKWinService, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                           nullptr, nullptr, "s", plugin.c_str());
    }
    sd_bus_slot_unref(object_);
    sd_bus_flush_close_unref(bus_);
}

// Returns the unique name of the connection that owns the name, or an empty string when there is
// none or the bus gives no usable answer.
std::string Bus::nameOwner(const char* name) {
    ErrorFree error;
    sd_bus_message* raw = nullptr;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error.e, &raw, "s", name) < 0) {
        return {};
    }
    Message reply(raw);
    const char* owner = nullptr;
    if (sd_bus_message_read(reply.get(), "s", &owner) < 0 || !owner) return {};
    return owner;
}

// The bus stamps each message with the sender's unique name, such as :1.23, not its well-known
// one, so that is what is compared. Before the first call() kwin_ is empty and nobody matches.
bool Bus::fromKWin(sd_bus_message* m) const {
    const char* sender = sd_bus_message_get_sender(m);
    return sender && !kwin_.empty() && kwin_ == sender;
}

int Bus::onRequest(sd_bus_message* m, void* self, sd_bus_error* error) {
    auto* bus = static_cast<Bus*>(self);
    if (!bus->fromKWin(m)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not KWin");
    Flight* f = bus->flight_.get();
    if (!f || f->handedOut) {
        // Nothing in flight (or handed out already): an operation the script does not know.
        return sd_bus_reply_method_return(m, "ssss", "", "none", "", "{}");
    }
    // Marked before the answer goes out, so a script asking again, or an older one still loaded,
    // does not get the same work twice.
    f->handedOut = true;
    return sd_bus_reply_method_return(m, "ssss", f->token.c_str(), f->request->op.c_str(),
                                      f->request->id.c_str(), f->request->data.c_str());
}

int Bus::onRemember(sd_bus_message* m, void* self, sd_bus_error* error) {
    auto* bus = static_cast<Bus*>(self);
    if (!bus->fromKWin(m)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not KWin");
    const char *token = nullptr, *id = nullptr, *json = nullptr;
    const int r = sd_bus_message_read(m, "sss", &token, &id, &json);
    if (r < 0) return r;
    Flight* f = bus->flight_.get();
    if (!f || f->token != token) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no such request");
    bool kept = true;
    if (f->request->remember) {
        // An exception must not travel through the C code of sd-bus that called this handler, so
        // it is turned into an answer and a stored reason.
        try {
            f->request->remember(id, json);
        } catch (const std::exception& e) {
            // Without the earlier values kept, the window is not to be touched: the script is
            // told so, and the request fails with the reason.
            kept = false;
            f->refusal = e.what();
        }
    }
    return sd_bus_reply_method_return(m, "b", kept ? 1 : 0);
}

int Bus::onReply(sd_bus_message* m, void* self, sd_bus_error* error) {
    auto* bus = static_cast<Bus*>(self);
    if (!bus->fromKWin(m)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not KWin");
    const char *token = nullptr, *json = nullptr;
    const int r = sd_bus_message_read(m, "ss", &token, &json);
    if (r < 0) return r;
    Flight* f = bus->flight_.get();
    // Only the first answer with the current token counts. A late one from an earlier request is
    // acknowledged but changes nothing.
    if (f && !f->answered && f->token == token) {
        f->answered = true;
        f->answer = json;
    }
    return sd_bus_reply_method_return(m, "");
}

// Processes one step of bus work, or sleeps until there is some. True means the caller should test
// its condition again; false means the deadline has passed or the bus failed. Pending work is
// taken before the clock is looked at, so true can still come after the deadline.
bool Bus::pump(Clock::time_point deadline) {
    while (true) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) return false;
        if (r > 0) return true;  // something happened: let the caller look
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        if (sd_bus_wait(bus_, static_cast<uint64_t>(left.count())) < 0) return false;
    }
}

bool Bus::takeName(Clock::time_point deadline) {
    // Positive means the name is ours at once, -EALREADY that we held it before, and 0 that we
    // wait in the queue.
    const int r = sd_bus_request_name(bus_, kOurService, SD_BUS_NAME_QUEUE);
    if (r > 0 || r == -EALREADY) return true;
    if (r < 0) return false;
    // Queued behind another instance: ours once it has given the name back.
    while (Clock::now() < deadline) {
        if (nameOwner(kOurService) == me_) return true;
        // Ownership is asked for again about every 20 ms, and the bus is served in between.
        const auto step = std::min(deadline, Clock::now() + std::chrono::milliseconds(20));
        while (pump(step)) {
        }
    }
    return false;
}

// Lets the next instance in the queue have its turn.
void Bus::giveBackName() { sd_bus_release_name(bus_, kOurService); }

bool Bus::kwinAnswersPing() {
    ErrorFree error;
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_, &call, kKWinService, "/", "org.freedesktop.DBus.Peer", "Ping") < 0)
        return false;
    Message owned(call);
    sd_bus_message* raw = nullptr;
    const int r = sd_bus_call(bus_, call, std::chrono::microseconds(kPingTimeout).count(), &error.e, &raw);
    if (raw) sd_bus_message_unref(raw);
    return r >= 0;
}

bool Bus::pumpUntil(const std::function<bool()>& done, Patience& patience, const std::function<bool()>& kwinOwesReply) {
    while (!done()) {
        if (pump(patience.deadline)) continue;
        const auto now = Clock::now();
        if (now < patience.deadline) return false;  // the bus itself failed
        // KWin has taken a call of ours and not answered it yet: its main thread is busy.
        // While KWin is alive (it still answers a ping) it is given more time, up to the limit.
        if (!kwinOwesReply() || now >= patience.limit || !kwinAnswersPing()) return false;
        patience.deadline = std::min(Clock::now() + timeout_, patience.limit);
    }
    return true;
}

int Bus::loadScript(const std::string& plugin, Patience& patience) {
    for (;;) {
        struct Load {
            bool done = false;
            int32_t id = -1;
            std::string errorName, errorMessage;
        } load;
        auto loaded = [](sd_bus_message* m, void* userdata, sd_bus_error*) -> int {
            auto* l = static_cast<Load*>(userdata);
            l->done = true;
            if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
                l->errorName = e->name ? e->name : "";
                l->errorMessage = e->message ? e->message : "";
            } else if (sd_bus_message_read(m, "i", &l->id) < 0) {
                l->id = -1;
            }
            return 0;
        };
        sd_bus_slot* slot = nullptr;
        if (sd_bus_call_method_async(bus_, &slot, kKWinService, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                     loaded, &load, "ss", scriptPath_.c_str(), plugin.c_str()) < 0) {
            fail("the scripting service cannot be reached");
        }
        const bool answered = pumpUntil([&] { return load.done; }, patience, [&] { return !load.done; });
        sd_bus_slot_unref(slot);  // a reply still to come is dropped
        if (!answered) fail("KWin did not take the helper script in time");
        if (load.errorName.empty()) return load.id;
        // A KWin that has only just started offers its scripting a moment after its name (at
        // log-in, when the AutoHide pass runs): it is waited for, within the request's time.
        const char* name = load.errorName.c_str();
        const bool notYet = std::strcmp(name, SD_BUS_ERROR_UNKNOWN_OBJECT) == 0 ||
                            std::strcmp(name, SD_BUS_ERROR_UNKNOWN_METHOD) == 0 ||
                            std::strcmp(name, SD_BUS_ERROR_UNKNOWN_INTERFACE) == 0;
        if (!notYet || Clock::now() + std::chrono::milliseconds(100) >= patience.deadline) {
            fail(std::string("the scripting service does not answer") +
                 (load.errorMessage.empty() ? std::string() : " (" + load.errorMessage + ")"));
        }
        const auto step = Clock::now() + std::chrono::milliseconds(100);
        while (pump(step)) {
        }
    }
}

void Bus::unloadScript(const std::string& plugin) {
    // Waited for briefly only: a KWin too busy to answer carries it out when it can.
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_, &call, kKWinService, "/Scripting", "org.kde.kwin.Scripting",
                                       "unloadScript") < 0)
        return;
    Message owned(call);
    if (sd_bus_message_append(call, "s", plugin.c_str()) < 0) return;
    ErrorFree error;
    sd_bus_message* reply = nullptr;
    sd_bus_call(bus_, call, std::chrono::microseconds(kUnloadTimeout).count(), &error.e, &reply);
    if (reply) sd_bus_message_unref(reply);
}

void Bus::startScript(int scriptId, Patience& patience) {
    // KWin 5.27 offers a loaded script at /<N>, later versions at /Scripting/Script<N>.
    const std::string paths[] = {"/" + std::to_string(scriptId), "/Scripting/Script" + std::to_string(scriptId)};
    for (const std::string& path : paths) {
        Flight& f = *flight_;
        f.runDone = f.runFailed = f.runUnknownObject = false;
        sd_bus_slot* slot = nullptr;
        auto done = [](sd_bus_message* m, void* userdata, sd_bus_error*) -> int {
            auto* fl = static_cast<Flight*>(userdata);
            fl->runDone = true;
            if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
                fl->runFailed = true;
                fl->runError = e->message ? e->message : (e->name ? e->name : "");
                fl->runUnknownObject = e->name && (std::strcmp(e->name, SD_BUS_ERROR_UNKNOWN_OBJECT) == 0 ||
                                                   std::strcmp(e->name, SD_BUS_ERROR_UNKNOWN_METHOD) == 0 ||
                                                   std::strcmp(e->name, SD_BUS_ERROR_UNKNOWN_INTERFACE) == 0);
            }
            return 0;
        };
        if (sd_bus_call_method_async(bus_, &slot, kKWinService, path.c_str(), "org.kde.kwin.Script", "run", done,
                                     &f, "") < 0) {
            fail("cannot start the helper script");
        }
        pumpUntil([&] { return f.runDone || f.answered; }, patience, [&] { return !f.runDone; });
        sd_bus_slot_unref(slot);
        if (f.answered || !f.runDone) return;  // answered, or out of time: the caller sees it
        if (!f.runFailed) return;
        if (!f.runUnknownObject) fail("the helper script did not start (" + f.runError + ")");
    }
    fail("the helper script cannot be started on this KWin");
}

std::string Bus::newToken() {
    std::string token;
    // A token nobody can guess, so that no stray call is taken for the answer.
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[16] = {};
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    static const char* hex = "0123456789abcdef";
    for (unsigned char b : bytes) {
        token.push_back(hex[b >> 4]);
        token.push_back(hex[b & 15]);
    }
    return token + "-" + std::to_string(serial_);
}

Json Bus::call(const Request& request) {
    const auto start = Clock::now();
    Patience patience{start + timeout_, start + std::max(timeout_, slowLimit_)};
    kwin_ = nameOwner(kKWinService);
    if (kwin_.empty()) fail("KWin is no longer on the session bus");
    if (!takeName(patience.deadline)) {
        const std::string holder = nameOwner(kOurService);
        fail(holder.empty() ? "KWin's scripting is busy with another program"
                            : "another instance of the program keeps KWin busy (" + std::string(kOurService) +
                                  " is held by " + holder + ")");
    }

    if (request.linger) {
        // A newer wish for the same kind of wait replaces the older ones.
        for (const std::string& old : lingering_) unloadScript(old);
        lingering_.clear();
    }
    std::string problem;
    std::string answer;
    // A script that KWin ran but that never answered is taken for lost: sent once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string plugin = "wendrix-" + std::to_string(getpid()) + "-" + std::to_string(++serial_);
        flight_ = std::make_unique<Flight>();
        flight_->request = &request;
        flight_->token = newToken();
        bool loaded = false;
        bool lost = false;
        problem.clear();
        try {
            const int id = loadScript(plugin, patience);
            if (id < 0) fail("the helper script could not be loaded");
            loaded = true;
            startScript(id, patience);
            pumpUntil([&] { return flight_->answered; }, patience, [] { return false; });
            if (!flight_->answered) {
                lost = flight_->runDone && !flight_->handedOut;
                problem = "no answer from the helper script in time";
            }
        } catch (const RuntimeError& e) {
            problem = e.description();
            loaded = true;  // perhaps loaded by a KWin that answered too late: unloaded all the same
        }
        if (!problem.empty() && nameOwner(kKWinService) != kwin_) problem = "KWin left the session bus during the request";
        bool keep = false;
        if (request.linger && flight_->answered) {
            const auto parsed = Json::parse(flight_->answer);
            keep = parsed && (*parsed)["waiting"].asBool();
        }
        if (loaded) {
            if (keep) lingering_.push_back(plugin);
            else unloadScript(plugin);
        }
        answer = flight_->answer;
        if (problem.empty() && !flight_->refusal.empty()) problem = "the window's earlier values cannot be kept: " + flight_->refusal;
        flight_.reset();
        if (!lost || Clock::now() >= patience.limit) break;
        patience.deadline = std::min(Clock::now() + timeout_, patience.limit);
    }
    giveBackName();
    if (!problem.empty()) {
        if (problem.rfind("KWin: ", 0) == 0) problem = problem.substr(6);
        fail(problem);
    }
    auto parsed = Json::parse(answer);
    if (!parsed || !parsed->isObject()) fail("the helper script's answer cannot be read");
    if (!(*parsed)["ok"].asBool()) fail("the helper script refused: " + (*parsed)["error"].asString());
    return *parsed;
}

}  // namespace wendrix::kwin
