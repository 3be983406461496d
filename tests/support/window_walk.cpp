/*
 * Walks the top-level windows through the backend under test and notes handle, title and
 * visibility of each window at the moment the walk meets it.
 */
#include "support/window_walk.h"

#include <algorithm>

#include "platform/winsys/win_constants.h"

namespace wendrix::testsupport {

std::vector<Walked> walk(WindowSystem& ws) {
    std::vector<Walked> out;
    for (HWND h = ws.GetWindow(ws.GetDesktopWindow(), GW_HWNDFIRST); h; h = ws.GetWindow(h, GW_HWNDNEXT)) {
        const int length = ws.GetWindowTextLengthA(h);
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        const int copied = ws.GetWindowTextA(h, buffer.data(), length + 1);
        buffer.resize(static_cast<size_t>(std::max(copied, 0)));
        out.push_back({h, buffer, ws.IsWindowVisible(h) != 0});
        // Tested after the append, so a walk cut short returns 100001 entries, one above the
        // limit.
        if (out.size() > 100000) break;
    }
    return out;
}

}  // namespace wendrix::testsupport
