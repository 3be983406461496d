// The window-system contract's driver for the headless Wayland desktops (KWin, GNOME Shell):
// the foreign windows are XWayland windows of wendrix_x11_client, one client process for each
// window; a window "never shown" is one that another program (a backend of its own) hides
// before the case sees it, for these desktops list no windows they do not show.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/winsys/win_constants.h"
#include "support/compositor_test_support.h"
#include "support/window_system_contract.h"

namespace wendrix::contract {

using namespace std::chrono_literals;

template <class Desktop>
class XWaylandClientDriver : public DesktopDriver {
public:
    XWaylandClientDriver(Desktop& ws, std::string clientProgram, std::string desktopName)
        : ws_(ws), program_(std::move(clientProgram)), desktopName_(std::move(desktopName)) {}
    ~XWaylandClientDriver() override {
        std::vector<HWND> open;
        for (const auto& [h, client] : clients_) open.push_back(h);
        for (HWND h : open) destroy(h);
    }

    HWND open(const std::string& title, bool visible) override {
        auto client = std::make_unique<compositortest::Process>(std::vector<std::string>{program_, "--title", title});
        const std::string ready = client->readLine(15s);
        if (ready.rfind("ready", 0) != 0) throw std::runtime_error("the X client did not start");
        const DWORD pid = static_cast<DWORD>(client->pid());
        HWND h = 0;
        if (!compositortest::eventually([&] { return (h = byProcess(ws_, pid)) != 0; }, 15s))
            throw std::runtime_error(desktopName_ + " did not take the window \"" + title + "\"");
        if (!visible) {
            Desktop mine;  // another program hides it
            if (!mine.ShowWindow(byProcess(mine, pid), SW_HIDE)) throw std::runtime_error("cannot hide the window");
        }
        xids_[h] = ready.size() > 6 ? ready.substr(6) : "";
        clients_[h] = std::move(client);
        return h;
    }
    void retitle(HWND window, const std::string& title) override {
        compositortest::Process set({"xdotool", "set_window", "--name", title, xids_[window]});
        set.waitExit(10s);
    }
    void destroy(HWND window) override {
        clients_.erase(window);  // the client ends, and its window with it
        compositortest::eventually([&] { return ws_.IsWindow(window) == 0; });
    }
    DWORD processId(HWND window) override {
        auto it = clients_.find(window);
        return it == clients_.end() ? 0 : static_cast<DWORD>(it->second->pid());
    }
    std::string imagePath() override { return std::filesystem::canonical(program_).string(); }
    std::string className() override { return "WendrixX11Client"; }
    bool settle(const std::function<bool()>& condition) override { return compositortest::eventually(condition); }

private:
    // A whole walk (so that the backend answers later calls from the desktop again).
    static HWND byProcess(WindowSystem& ws, DWORD pid) {
        HWND found = 0;
        for (HWND h = ws.GetWindow(0, GW_HWNDFIRST); h; h = ws.GetWindow(h, GW_HWNDNEXT)) {
            DWORD p = 0;
            ws.GetWindowThreadProcessId(h, &p);
            if (p == pid && !found) found = h;
        }
        return found;
    }

    Desktop& ws_;
    std::string program_;
    std::string desktopName_;
    std::map<HWND, std::unique_ptr<compositortest::Process>> clients_;
    std::map<HWND, std::string> xids_;
};

// The backend on such a desktop, with the program as its own process; what it can do is left to
// the caller.
template <class Desktop>
Backend compositorBackend(std::string clientProgram, std::string desktopName) {
    Backend b;
    auto desk = std::make_shared<Desktop>();
    b.driver = std::make_unique<XWaylandClientDriver<Desktop>>(*desk, std::move(clientProgram), std::move(desktopName));
    b.windows = desk;
    b.ownProcessId = static_cast<DWORD>(getpid());
    b.ownImagePath = std::filesystem::canonical("/proc/self/exe").string();
    return b;
}

}  // namespace wendrix::contract
