// The window-system contract on the headless KWin desktop: the foreign windows are XWayland
// windows of wendrix_x11_client, one client process for each window; a window "never shown"
// is one hidden the KWin way (minimized, out of the taskbar, the switcher and the pager) before
// the case sees it, for KWin knows no windows it does not show.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "kwin_test_support.h"
#include "platform/winsys/win_constants.h"
#include "support/window_system_contract.h"

namespace wendrix::contract {
namespace {

using namespace std::chrono_literals;
using kwintest::binary;
using kwintest::eventually;
using kwintest::Process;

class KWinDriver : public DesktopDriver {
public:
    explicit KWinDriver(KWinDesktop& ws) : ws_(ws) {}
    ~KWinDriver() override {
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
            throw std::runtime_error("KWin did not take the window \"" + title + "\"");
        if (!visible) {
            KWinDesktop mine;  // another program hides it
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

    KWinDesktop& ws_;
    std::map<HWND, std::unique_ptr<Process>> clients_;
    std::map<HWND, std::string> xids_;
};

Backend makeKWin() {
    Backend b;
    if (!kwintest::inTestDesktop()) return b;  // only on the test desktop
    auto desk = std::make_shared<KWinDesktop>();
    b.driver = std::make_unique<KWinDriver>(*desk);
    b.windows = desk;
    // No panel on the test desktop, and KWin lets no script hide Plasma's; icons are the
    // panel's business; no module of another program is loaded in ours.
    b.can.taskbar = false;
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    b.ownProcessId = static_cast<DWORD>(getpid());
    b.ownImagePath = std::filesystem::canonical("/proc/self/exe").string();
    return b;
}

INSTANTIATE_TEST_SUITE_P(KWin, WindowSystemContract, ::testing::Values(BackendFactory{"kwin", makeKWin}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
