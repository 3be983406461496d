#include "platform/os/wtf8.h"

#include <cstdint>

namespace wendrix::text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// False past the end too, so decode can test the bytes in order without a length check of its own.
bool continuation(std::string_view s, size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// One character at s[i]: its code point (a surrogate half too) and its length in bytes, or
// length 0 when the bytes there are not a character.
struct Decoded {
    std::uint32_t cp = 0;
    size_t length = 0;
};

Decoded decode(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto at = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) return {b0, 1};
    // C0 and C1 are no lead bytes: they could only spell values below 0x80 in two bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(s, i + 1)) return {((b0 & 0x1Fu) << 6) | at(1), 2};
    if ((b0 & 0xF0) == 0xE0 && continuation(s, i + 1) && continuation(s, i + 2)) {
        const std::uint32_t cp = ((b0 & 0x0Fu) << 12) | (at(1) << 6) | at(2);
        // A smaller value would be an overlong form, which has a shorter spelling.
        if (cp >= 0x800) return {cp, 3};  // surrogate halves included: they stand alone here
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(s, i + 1) && continuation(s, i + 2) &&
        continuation(s, i + 3)) {
        const std::uint32_t cp = ((b0 & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
    return {};
}

}  // namespace

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const Decoded d = decode(utf8, i);
        if (d.length == 0) {
            // Only one byte is skipped, so a cut character gives one replacement for each of its
            // bytes: E2 82 41 becomes two of them and then "A".
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        i += d.length;
        if (d.cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            const std::uint32_t v = d.cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(d.cp));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const std::uint32_t unit = utf16[i];
        // Only a high half directly before a low one makes a pair; a half in any other place goes
        // to the else branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u));
            ++i;
        } else {
            appendUtf8(out, unit);  // a lone half: its own three bytes
        }
    }
    return out;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Decoded d = decode(text, i);
        if (d.length == 0 || (d.cp >= 0xD800 && d.cp <= 0xDFFF)) {
            appendUtf8(out, kReplacement);
            i += d.length == 0 ? 1 : d.length;
        } else {
            out.append(text, i, d.length);
            i += d.length;
        }
    }
    return out;
}

size_t characterBoundary(std::string_view utf8, size_t maxBytes) {
    if (maxBytes >= utf8.size()) return utf8.size();
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that was cut.
    while (end > 0 && continuation(utf8, end)) --end;
    if (end < maxBytes) {
        // The character found may still end by the limit, when stray continuation bytes follow it;
        // then it is kept. In 61 E2 82 AC with a limit of 3, end steps back to 1, and as 1 + 3
        // exceeds 3 the result is 1.
        const Decoded d = decode(utf8, end);
        if (d.length != 0 && end + d.length <= maxBytes) end += d.length;
    }
    return end;
}

}  // namespace wendrix::text
