// The text functions that are the same in every code page.
#include "platform/os/text.h"

namespace wendrix::text {

std::string trim(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

std::string controlsToSpaces(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 || c == 0x7F) out[i] = ' ';
#ifndef _WIN32
        // U+0080..U+009F: C2 80 .. C2 9F; both bytes become one space.
        if (c == 0xC2 && i + 1 < out.size() && (static_cast<unsigned char>(out[i + 1]) & 0xE0) == 0x80) {
            out.replace(i, 2, " ");
        }
#endif
    }
    return out;
}

}  // namespace wendrix::text
