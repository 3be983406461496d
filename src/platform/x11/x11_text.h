// Window titles as X11 stores them, turned into the program's UTF-8 text.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <string_view>

namespace wendrix::x11 {

class Connection;

// The longest title we read, in bytes; longer ones are cut at a character boundary.
constexpr uint32_t kMaxTitleBytes = 64 * 1024;

std::string latin1ToUtf8(std::string_view latin1);
// Nullopt when the text holds a character outside Latin-1 (or is not valid UTF-8).
std::optional<std::string> utf8ToLatin1(std::string_view utf8);
// The text up to its first NUL, without a trailing partial UTF-8 sequence.
std::string cleanTitle(std::string_view bytes);

// The title from the replies for _NET_WM_NAME (UTF-8) and WM_NAME (STRING: Latin-1,
// COMPOUND_TEXT or UTF8_STRING); either may be null. _NET_WM_NAME wins when not empty.
std::string decodeTitle(Connection& x, const xcb_get_property_reply_t* netWmName,
                        const xcb_get_property_reply_t* wmName);

}  // namespace wendrix::x11
