// The window-system services on KDE Plasma's compositor (KWin 5.27 and 6, Wayland or X11),
// through KWin's scripting interface over D-Bus (see kwin_bus.h).
//
// Top-level windows are KWin's windows, native Wayland and XWayland alike, each listed once,
// topmost first in KWin's stacking order. A handle stands for KWin's internal id of a window
// for the life of this object. Hidden means minimized and kept out of the taskbar, the task
// switcher and the pager; the window's earlier values of those four are kept in a file of the
// session (kwin_memory.h), so that unhiding restores them even after this program was killed.
// A window the user minimized is still a visible task. KWin does not let a script hide
// Plasma's panel: hiding the taskbar reports that.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted/scripted_desktop.h"

namespace wendrix {

namespace kwin {
class Bus;
class Memory;

struct Window {
    HWND handle = 0;
    std::string id;  // KWin's internal id
    std::string title;
    DWORD pid = 0;
    std::string resourceClass, resourceName;
    bool minimized = false, skipTaskbar = false, skipSwitcher = false, skipPager = false;
    bool keepAbove = false, dock = false, desktop = false, active = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool hidden() const { return minimized && skipTaskbar && skipSwitcher && skipPager; }
};

// KWin marks windows of the same caption with " <N>" and a left-to-right mark; the title is the
// caption without that mark.
std::string titleOfCaption(const std::string& caption);
}  // namespace kwin

// The walk, the reads, the own forms and what the calls ask for are ScriptedDesktop's; this
// class lists KWin's windows and makes the requests through the helper script.
class KWinDesktop : public ScriptedDesktop<kwin::Window, std::string> {
public:
    // Throws std::runtime_error when there is no session bus or KWin is not on it.
    KWinDesktop();
    ~KWinDesktop() override;

    const char* name() const override { return "kwin"; }
    HWND FindWindowA(const char* className, const char* windowName) override;

    // How long one request to KWin may take before it counts as failed.
    void setTimeout(std::chrono::milliseconds timeout);
    void setSlowLimit(std::chrono::milliseconds limit);
    // The file that keeps hidden windows' earlier values.
    const std::string& memoryPath() const;
    // KWin's windows now, topmost first.
    std::vector<kwin::Window> windows() override;

private:
    bool isHidden(const kwin::Window& w) const override { return w.hidden(); }
    bool isActive(const kwin::Window& w) const override { return w.active && !w.dock && !w.desktop; }
    std::vector<std::string> classesOf(const kwin::Window& w) const override {
        std::vector<std::string> names;
        for (const std::string* n : {&w.resourceClass, &w.resourceName})
            if (!n->empty()) names.push_back(*n);
        return names;
    }
    void markStandIn(kwin::Window& w, bool hidden, bool above) const override;
    BOOL requestHide(const std::string& id) override;
    BOOL requestShow(const std::string& id, bool minimize, bool activate) override;
    bool requestRaise(const std::string& id) override;
    void requestAbove(HWND hwnd, const std::optional<kwin::Window>& target, bool above) override;
    void requestMove(const kwin::Window& target, int x, int y, int cx, int cy, UINT flags) override;
    void requestClose(const std::string& id) override;
    // A read-ahead's hides and shows: one run of the helper script for all of them.
    void requestBatch(const std::vector<Change>& changes) override;
    // What keeps a window's earlier values when the script reports them, before it hides it.
    std::function<void(const std::string&, const std::string&)> rememberEarlier();
    std::optional<BOOL> showOrHideKeptByShell(const kwin::Window& target, UINT flags) override;
    // One request about one window; whether KWin found it.
    bool act(const std::string& op, const std::string& id, const std::string& data = "{}");

    std::unique_ptr<kwin::Bus> bus_;
    std::unique_ptr<kwin::Memory> memory_;
};

std::shared_ptr<WindowSystem> makeKWinDesktop();

}  // namespace wendrix
