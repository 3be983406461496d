#include "platform/gnome/gnome_desktop.h"

#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

using gnome::Window;

GnomeDesktop::GnomeDesktop() : shell_(std::make_unique<gnome::Shell>()) {}

GnomeDesktop::~GnomeDesktop() = default;

std::shared_ptr<WindowSystem> makeGnomeDesktop() { return std::make_shared<GnomeDesktop>(); }

void GnomeDesktop::setTimeout(std::chrono::milliseconds timeout) { shell_->setTimeout(timeout); }

std::vector<Window> GnomeDesktop::windows() {
    std::vector<Window> out;
    for (gnome::ShellWindow& s : shell_->list()) {
        Window w;
        static_cast<gnome::ShellWindow&>(w) = std::move(s);
        w.handle = handleOf(w.id);
        out.push_back(std::move(w));
    }
    return out;
}

void GnomeDesktop::markStandIn(Window& w, bool hidden, bool above) const {
    w.minimized = w.hidden = hidden;
    w.above = above;
}

HWND GnomeDesktop::FindWindowA(const char* className, const char* windowName) {
    // GNOME has no taskbar window (the top bar is the Shell's own): "Shell_Traywnd" finds
    // nothing, as on a Windows without a taskbar.
    if (className && text::equalsIgnoreCase(className, "Shell_Traywnd")) return 0;
    for (const Window& w : entries()) {
        if (className && !text::equalsIgnoreCase(w.wmClass, className)) continue;
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return w.handle;
    }
    return 0;
}

// --- the requests, through the extension ---------------------------------------------------

BOOL GnomeDesktop::requestHide(const std::uint64_t& id) {
    const gnome::HideResult r = shell_->hide(id);
    if (!r.found) return 0;
    if (r.wasVisible && !r.hidden) return 0;  // the Shell kept it on the screen
    return r.wasVisible ? 1 : 0;
}

BOOL GnomeDesktop::requestShow(const std::uint64_t& id, bool minimize, bool activate) {
    const auto [found, wasVisible] = shell_->unhide(id, minimize, activate);
    if (!found) return 0;
    return wasVisible ? 1 : 0;
}

// Only a window that then has the focus counts as raised.
bool GnomeDesktop::requestRaise(const std::uint64_t& id) { return shell_->activate(id); }

void GnomeDesktop::requestAbove(HWND hwnd, const std::optional<Window>& target, bool above) {
    // Our own form: the toolkit may ask before the Shell lists (or places) its window, which would
    // lose the wish; the extension keeps it for the window of ours with that title.
    if (isOwn(hwnd)) shell_->setOwnAbove(ownWindow(hwnd).caption, above);
    else if (target) shell_->setAbove(target->id, above);
}

void GnomeDesktop::requestMove(const Window& target, int x, int y, int cx, int cy, UINT flags) {
    // The extension places the whole frame: what is not to change is sent as it is.
    const int nx = (flags & SWP_NOMOVE) ? target.x : x;
    const int ny = (flags & SWP_NOMOVE) ? target.y : y;
    const int nw = (flags & SWP_NOSIZE) ? target.width : cx;
    const int nh = (flags & SWP_NOSIZE) ? target.height : cy;
    shell_->move(target.id, nx, ny, nw, nh);
}

void GnomeDesktop::requestClose(const std::uint64_t& id) { shell_->close(id); }

}  // namespace wendrix
