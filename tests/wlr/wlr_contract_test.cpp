// The window-system contract on the headless labwc desktop: the foreign windows are XWayland
// windows of wendrix_x11_client, one client process for each, found by their (unique) titles;
// a window "never shown" is one that another program (a backend of its own) hides before the
// case sees it, for labwc lists no windows it does not map.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/winsys/win_constants.h"
#include "support/window_system_contract.h"
#include "wlr_test_support.h"

namespace wendrix::contract {
namespace {

using namespace std::chrono_literals;
using wlrtest::eventually;

class LabwcDriver : public DesktopDriver {
public:
    explicit LabwcDriver(WlrDesktop& ws) : ws_(ws) {}
    ~LabwcDriver() override {
        std::vector<HWND> open;
        for (const auto& [h, client] : clients_) open.push_back(h);
        for (HWND h : open) destroy(h);
    }

    HWND open(const std::string& title, bool visible) override {
        std::unique_ptr<wlrtest::Process> client;
        std::string ready;
        HWND h = 0;
        // Now and then (once in about five runs of the suite) labwc lists no new XWayland
        // window for as long as the case waits, nor any other; the cause is not known here.
        // A second client then, so that the case tests the backend, not that moment.
        for (int attempt = 0; attempt < 2 && !h; ++attempt) {
            client = std::make_unique<wlrtest::Process>(std::vector<std::string>{program(), "--title", title});
            ready = client->readLine(15s);
            if (ready.rfind("ready", 0) != 0) throw std::runtime_error("the X client did not start");
            eventually([&] { return (h = byTitle(ws_, title, handedOut())) != 0; }, 7s);
        }
        if (!h) throw std::runtime_error("labwc did not list the window \"" + title + "\"; it lists " + titles());
        if (!visible) {
            WlrDesktop mine;  // another program hides it
            if (!mine.ShowWindow(byTitle(mine, title), SW_HIDE)) throw std::runtime_error("cannot hide the window");
        }
        xids_[h] = ready.size() > 6 ? ready.substr(6) : "";
        clients_[h] = std::move(client);
        return h;
    }
    // As a program retitles its window: _NET_WM_NAME in UTF-8 (wlroots then ignores a plain
    // STRING title, as xdotool would set it).
    void retitle(HWND window, const std::string& title) override {
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        const auto atom = [&](const char* name) {
            auto* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
            const xcb_atom_t a = r ? r->atom : XCB_NONE;
            std::free(r);
            return a;
        };
        const auto xid = static_cast<xcb_window_t>(std::stoul(xids_[window], nullptr, 0));
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, xid, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            static_cast<uint32_t>(title.size()), title.data());
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        xcb_disconnect(x);
        eventually([&] { return byTitle(ws_, title) == window; });
    }
    void destroy(HWND window) override {
        clients_.erase(window);  // the client ends, and its window with it
        eventually([&] { return ws_.IsWindow(window) == 0; });
    }
    DWORD processId(HWND window) override {
        auto it = clients_.find(window);
        return it == clients_.end() ? 0 : static_cast<DWORD>(it->second->pid());
    }
    std::string imagePath() override { return std::filesystem::canonical(program()).string(); }
    // labwc gives an XWayland window the instance part of its WM_CLASS as its app id.
    std::string className() override { return "wendrix_x11_client"; }
    bool settle(const std::function<bool()>& condition) override { return eventually(condition); }

private:
    static std::string program() { return wlrtest::binary("wendrix_x11_client"); }
    // What a backend of its own lists now, for the message of a failure.
    static std::string titles() {
        std::string out;
        for (const wlr::Window& w : WlrDesktop().windows()) {
            out += "\"" + w.title + "\" (" + w.appId + (w.minimized ? ", minimized" : "") + ") ";
        }
        return out + "; XWayland has " + testsupport::shellOutput("xprop -root _NET_CLIENT_LIST 2>&1");
    }
    std::set<HWND> handedOut() const {
        std::set<HWND> out;
        for (const auto& [h, client] : clients_) out.insert(h);
        return out;
    }
    // The first window of this title that is not one of `besides` (a twin opened before), in a
    // whole walk (so that the backend answers later calls from the desktop again).
    static HWND byTitle(WindowSystem& ws, const std::string& title, const std::set<HWND>& besides = {}) {
        HWND found = 0;
        for (HWND h = ws.GetWindow(0, GW_HWNDFIRST); h; h = ws.GetWindow(h, GW_HWNDNEXT)) {
            char text[512] = {};
            ws.GetWindowTextA(h, text, sizeof text);
            if (!found && title == text && !besides.count(h)) found = h;
        }
        return found;
    }

    WlrDesktop& ws_;
    std::map<HWND, std::unique_ptr<wlrtest::Process>> clients_;
    std::map<HWND, std::string> xids_;
};

Backend makeLabwc() {
    Backend b;
    if (!wlrtest::inTestDesktop()) return b;  // only on the test desktop
    auto desk = std::make_shared<WlrDesktop>();
    b.windows = desk;
    b.driver = std::make_unique<LabwcDriver>(*desk);
    // The protocols have no always-on-top, no placement and no taskbar; the process of an
    // XWayland window (all the contract's windows are such) comes from X11.
    b.can.topmostBand = false;
    b.can.placement = false;
    b.can.taskbar = false;
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    b.ownProcessId = static_cast<DWORD>(getpid());
    b.ownImagePath = std::filesystem::canonical("/proc/self/exe").string();
    b.laterRun = [] { return std::make_shared<WlrDesktop>(); };
    return b;
}

INSTANTIATE_TEST_SUITE_P(Labwc, WindowSystemContract, ::testing::Values(BackendFactory{"wlr", makeLabwc}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
