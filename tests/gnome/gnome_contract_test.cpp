// The window-system contract on the headless GNOME desktop: the foreign windows are XWayland
// windows of wendrix_x11_client, one client process for each window; a window "never shown"
// is one hidden through the extension before the case sees it, for the Shell lists no windows
// it does not show.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "gnome_test_support.h"
#include "platform/winsys/win_constants.h"
#include "support/window_system_contract.h"

namespace wendrix::contract {
namespace {

using namespace std::chrono_literals;
using gnometest::binary;
using gnometest::eventually;
using gnometest::Process;

class GnomeDriver : public DesktopDriver {
public:
    explicit GnomeDriver(GnomeDesktop& ws) : ws_(ws) {}
    ~GnomeDriver() override {
        std::vector<HWND> open;
        for (const auto& [h, client] : clients_) open.push_back(h);
        for (HWND h : open) destroy(h);
    }

    HWND open(const std::string& title, bool visible) override {
        auto client = std::make_unique<Process>(std::vector<std::string>{binary("wendrix_x11_client"), "--title", title});
        const std::string ready = client->readLine();
        if (ready.rfind("ready", 0) != 0) throw std::runtime_error("the X client did not start");
        const DWORD pid = static_cast<DWORD>(client->pid());
        HWND h = 0;
        if (!eventually([&] { return (h = byProcess(ws_, pid)) != 0; }, 15s))
            throw std::runtime_error("GNOME Shell did not take the window \"" + title + "\"");
        if (!visible) {
            GnomeDesktop mine;  // another program hides it
            if (!mine.ShowWindow(byProcess(mine, pid), SW_HIDE)) throw std::runtime_error("cannot hide the window");
        }
        xids_[h] = ready.size() > 6 ? ready.substr(6) : "";
        clients_[h] = std::move(client);
        return h;
    }
    void retitle(HWND window, const std::string& title) override {
        Process set({"xdotool", "set_window", "--name", title, xids_[window]});
        set.waitExit(10s);
    }
    void destroy(HWND window) override {
        clients_.erase(window);  // the client ends, and its window with it
        eventually([&] { return ws_.IsWindow(window) == 0; });
    }
    DWORD processId(HWND window) override {
        auto it = clients_.find(window);
        return it == clients_.end() ? 0 : static_cast<DWORD>(it->second->pid());
    }
    std::string imagePath() override { return std::filesystem::canonical(binary("wendrix_x11_client")).string(); }
    std::string className() override { return "WendrixX11Client"; }
    bool settle(const std::function<bool()>& condition) override { return eventually(condition); }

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

    GnomeDesktop& ws_;
    std::map<HWND, std::unique_ptr<Process>> clients_;
    std::map<HWND, std::string> xids_;
};

Backend makeGnome() {
    Backend b;
    if (!gnometest::inTestDesktop()) return b;  // only on the test desktop
    auto desk = std::make_shared<GnomeDesktop>();
    b.driver = std::make_unique<GnomeDriver>(*desk);
    b.windows = desk;
    // GNOME has no taskbar window (its top bar is the Shell's own); no icons to arrange; no
    // module of another program is loaded in ours.
    b.can.taskbar = false;
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    b.ownProcessId = static_cast<DWORD>(getpid());
    b.ownImagePath = std::filesystem::canonical("/proc/self/exe").string();
    return b;
}

INSTANTIATE_TEST_SUITE_P(Gnome, WindowSystemContract, ::testing::Values(BackendFactory{"gnome", makeGnome}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
