// The window-system contract on the X11 test desktop (Xvfb, openbox, a tint2 panel): the
// foreign windows are those of wendrix_x11_client, one client process for each window.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/window_system_contract.h"
#include "x11_test_support.h"

namespace wendrix::contract {
namespace {

using namespace std::chrono_literals;
using x11test::Client;
using x11test::eventually;
using x11test::Observer;
using x11test::testDisplay;

class X11Driver : public DesktopDriver {
public:
    X11Driver() : observer_(std::make_unique<Observer>()) {}
    ~X11Driver() override {
        std::vector<HWND> open;
        for (const auto& [h, client] : clients_) open.push_back(h);
        for (HWND h : open) destroy(h);
    }

    HWND open(const std::string& title, bool visible) override {
        std::vector<std::string> options{"--title", title};
        // A window never shown is one its own program took back after the window manager had
        // it (a window that was never managed is no task at all).
        if (!visible) options.push_back("--withdraws-itself");
        auto client = std::make_unique<Client>(options);
        const HWND h = client->windows.at(0);
        clients_[h] = std::move(client);
        if (visible && !eventually([&] { return observer_->managed(h) && observer_->viewable(h); }, 15s))
            throw std::runtime_error("the window manager did not take the window \"" + title + "\"");
        return h;
    }
    void retitle(HWND window, const std::string& title) override { observer_->setTitle(window, title); }
    void destroy(HWND window) override {
        // Not while the window manager is still taking or releasing the window: a client that
        // dies then may stay on its list.
        eventually([&] { return quiet(window); }, 2s);
        clients_.erase(window);  // the client ends, and its window with it
        eventually([&] { return !observer_->exists(window) && !observer_->managed(window); });
    }
    DWORD processId(HWND window) override {
        auto it = clients_.find(window);
        return it == clients_.end() ? 0 : static_cast<DWORD>(it->second->pid());
    }
    std::string imagePath() override { return std::filesystem::canonical(Client::path()).string(); }
    std::string className() override { return "WendrixX11Client"; }
    // The condition, once the window manager has done what it was asked (each client window
    // is on its list exactly when it is mapped, and so is each of our own once shown).
    void watch(HWND ownWindow, bool shown) override { own_[ownWindow] = shown; }
    bool settle(const std::function<bool()>& condition) override {
        return eventually([&] { return quiet() && condition(); });
    }

    Observer& observer() { return *observer_; }

private:
    bool quiet(HWND window) { return observer_->managed(window) == observer_->viewable(window); }
    bool quiet() {
        for (const auto& [h, client] : clients_)
            if (!quiet(h)) return false;
        // Our own windows: on its list exactly when we showed them (mapped and unmanaged
        // are both "not yet" while it has still to take one).
        for (const auto& [h, shown] : own_)
            if (observer_->exists(h) && (observer_->managed(h) != shown || observer_->viewable(h) != shown))
                return false;
        return true;
    }

    std::unique_ptr<Observer> observer_;
    std::map<HWND, std::unique_ptr<Client>> clients_;
    std::map<HWND, bool> own_;  // the program's own windows: shown or not
};

Backend makeX11() {
    Backend b;
    if (!testDisplay()) return b;  // only on the test desktop
    auto driver = std::make_unique<X11Driver>();
    if (!driver->observer().onlyThePanelIsManaged())
        throw std::runtime_error("the test desktop holds windows of an earlier test");
    b.windows = std::make_shared<X11Desktop>(testDisplay());
    b.driver = std::move(driver);
    // Icons are the panel's business; no module of another program is loaded in ours.
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    b.laterRun = [] { return std::make_shared<X11Desktop>(testDisplay()); };
    b.ownProcessId = static_cast<DWORD>(getpid());
    b.ownImagePath = std::filesystem::canonical("/proc/self/exe").string();
    return b;
}

INSTANTIATE_TEST_SUITE_P(X11, WindowSystemContract,
                         ::testing::Values(BackendFactory{"x11", makeX11}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
