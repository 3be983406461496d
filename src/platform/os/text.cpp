// The text functions that are the same in every code page.
#include "platform/os/text.h"

namespace wendrix::text {

std::string trim(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace wendrix::text
