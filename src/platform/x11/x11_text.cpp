/*
 * Turns the bytes of window title properties into UTF-8, and converts between UTF-8 and Latin-1.
 * decodeTitle picks the property and its encoding; its non-empty results pass through cleanTitle,
 * which cuts at the first NUL and drops an incomplete last character.
 */
#include "platform/x11/x11_text.h"

#include "platform/x11/x11_connection.h"

namespace wendrix::x11 {

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte, the low six into the
            // second.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Lead bytes 0xC2 and 0xC3 cover U+0080 to U+00FF, so 0xC3 0xA9 gives 0xE9. Any other non-ASCII
// lead, or a missing second byte, fails the whole string.
std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out.push_back(static_cast<char>(((c & 0x03) << 6) |
                                            (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string cleanTitle(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    // Drop a multi-byte sequence cut short at the end (a title longer than we read).
    size_t end = bytes.size();
    size_t lead = end;
    // Steps back over trailing continuation bytes to their lead. For "a" 0xE2 0x82, lead stops at
    // 2; 0xE2 needs 3 bytes and 2 are there, so end becomes 1 and "a" is left.
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead > 0) {
        const auto c = static_cast<unsigned char>(bytes[lead - 1]);
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (need > 1 && end - (lead - 1) < need) end = lead - 1;
    }
    return std::string(bytes.substr(0, end));
}

namespace {

std::string_view value(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(r)),
            static_cast<size_t>(xcb_get_property_value_length(r))};
}

}  // namespace

std::string decodeTitle(Connection& x, const xcb_get_property_reply_t* netWmName,
                        const xcb_get_property_reply_t* wmName) {
    if (auto utf8 = value(netWmName); !utf8.empty()) return cleanTitle(utf8);
    const std::string_view raw = value(wmName);
    // Past this check wmName is not null, since value() gives an empty view for null.
    if (raw.empty()) return {};
    if (wmName->type == x.atoms().COMPOUND_TEXT) return cleanTitle(x.compoundTextToUtf8(raw));
    if (wmName->type == x.ewmh()->UTF8_STRING) return cleanTitle(raw);
    // STRING is Latin-1; other text types (C_STRING) are ASCII, a subset of it.
    return cleanTitle(latin1ToUtf8(raw.substr(0, raw.find('\0'))));
}

}  // namespace wendrix::x11
