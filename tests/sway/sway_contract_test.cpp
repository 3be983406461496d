// The window-system contract on the headless sway desktop: the foreign windows are XWayland
// windows of wendrix_x11_client, one client process for each; a hidden one is one that the
// user put in the scratchpad.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "support/window_system_contract.h"
#include "sway_test_support.h"

namespace wendrix::contract {
namespace {

using namespace std::chrono_literals;
using swaytest::eventually;
using swaytest::Observer;
using swaytest::XClient;

class SwayDriver : public DesktopDriver {
public:
    SwayDriver() : observer_(std::make_unique<Observer>()), x_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(x_)) throw std::runtime_error("cannot reach XWayland");
    }
    ~SwayDriver() override {
        std::vector<HWND> open;
        for (const auto& [h, client] : clients_) open.push_back(h);
        for (HWND h : open) destroy(h);
        xcb_disconnect(x_);
    }

    HWND open(const std::string& title, bool visible) override {
        auto client = std::make_unique<XClient>(std::vector<std::string>{title});
        const auto seen = observer_->byXWindow(client->windows.at(0));
        if (!seen) throw std::runtime_error("sway does not list the window \"" + title + "\"");
        const auto h = static_cast<HWND>(seen->id);
        if (!visible && !observer_->command("[con_id=" + std::to_string(seen->id) + "] move container to scratchpad"))
            throw std::runtime_error("cannot put the window in the scratchpad");
        clients_[h] = std::move(client);
        return h;
    }
    void retitle(HWND window, const std::string& title) override {
        auto it = clients_.find(window);
        if (it == clients_.end()) return;
        const auto atom = [&](const char* name) {
            auto* r = xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
            const xcb_atom_t a = r ? r->atom : XCB_NONE;
            std::free(r);
            return a;
        };
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, it->second->windows.at(0), atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, static_cast<uint32_t>(title.size()), title.data());
        std::free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
        eventually([&] {
            auto s = observer_->byXWindow(it->second->windows.at(0));
            return s && s->title == title;
        });
    }
    void destroy(HWND window) override {
        auto it = clients_.find(window);
        if (it == clients_.end()) return;
        const std::uint32_t x = it->second->windows.at(0);
        clients_.erase(it);  // the client ends, and its window with it
        eventually([&] { return !observer_->byXWindow(x); });
    }
    DWORD processId(HWND window) override {
        auto it = clients_.find(window);
        return it == clients_.end() ? 0 : static_cast<DWORD>(it->second->pid());
    }
    std::string imagePath() override { return std::filesystem::canonical(swaytest::testBin("wendrix_x11_client")).string(); }
    std::string className() override { return "WendrixX11Client"; }
    bool settle(const std::function<bool()>& condition) override { return eventually(condition); }

private:
    std::unique_ptr<Observer> observer_;
    xcb_connection_t* x_;
    std::map<HWND, std::unique_ptr<XClient>> clients_;
};

Backend makeSway() {
    Backend b;
    if (!swaytest::onTestDesktop()) return b;  // only on the test desktop
    b.windows = std::make_shared<SwayDesktop>();
    b.driver = std::make_unique<SwayDriver>();
    // The walk follows focus, the most recent first: floating windows are drawn above tiled
    // ones, but a focused tiled window comes before a floating one in the walk.
    b.can.topmostBand = false;
    // The tiling layout places windows, not their programs.
    b.can.placement = false;
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    b.ownProcessId = static_cast<DWORD>(getpid());
    b.ownImagePath = std::filesystem::canonical("/proc/self/exe").string();
    return b;
}

INSTANTIATE_TEST_SUITE_P(Sway, WindowSystemContract, ::testing::Values(BackendFactory{"sway", makeSway}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
