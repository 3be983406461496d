// The window-system services on GNOME Shell (Wayland), through the program's Shell extension
// wendrix@ketravo over the session bus (see gnome_shell.h).
//
// Top-level windows are the Shell's windows, native Wayland and XWayland alike, each listed
// once, topmost first in Mutter's stacking order. A handle stands for Mutter's window id for the
// life of this object. Hidden means minimized through the extension: the extension keeps the
// window's earlier state inside the Shell, so a window hidden by a program that was killed is
// still found hidden, and restored, by the next one. A window the user minimized is still a
// visible task. Mutter lets no extension set a window's skip-taskbar state, so a hidden window
// still shows in the overview and Alt+Tab (as a minimized one). GNOME has no taskbar window.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gnome/gnome_shell.h"
#include "platform/scripted/scripted_desktop.h"

namespace wendrix {

namespace gnome {
struct Window : ShellWindow {
    HWND handle = 0;
};
}  // namespace gnome

// The walk, the reads, the own forms and what the calls ask for are ScriptedDesktop's; this
// class lists the Shell's windows and makes the requests through the extension.
class GnomeDesktop : public ScriptedDesktop<gnome::Window, std::uint64_t> {
public:
    // Throws std::runtime_error when there is no session bus or the extension is not on it.
    GnomeDesktop();
    ~GnomeDesktop() override;

    const char* name() const override { return "gnome"; }
    HWND FindWindowA(const char* className, const char* windowName) override;

    // How long one call to the Shell may take before it counts as failed.
    void setTimeout(std::chrono::milliseconds timeout);
    // The Shell's windows now, topmost first.
    std::vector<gnome::Window> windows() override;

private:
    bool isHidden(const gnome::Window& w) const override { return w.hidden; }
    bool isActive(const gnome::Window& w) const override { return w.focused; }
    std::vector<std::string> classesOf(const gnome::Window& w) const override {
        if (w.wmClass.empty()) return {};
        return {w.wmClass};
    }
    void markStandIn(gnome::Window& w, bool hidden, bool above) const override;
    BOOL requestHide(const std::uint64_t& id) override;
    BOOL requestShow(const std::uint64_t& id, bool minimize, bool activate) override;
    bool requestRaise(const std::uint64_t& id) override;
    void requestAbove(HWND hwnd, const std::optional<gnome::Window>& target, bool above) override;
    void requestMove(const gnome::Window& target, int x, int y, int cx, int cy, UINT flags) override;
    void requestClose(const std::uint64_t& id) override;

    std::unique_ptr<gnome::Shell> shell_;
};

std::shared_ptr<WindowSystem> makeGnomeDesktop();

}  // namespace wendrix
