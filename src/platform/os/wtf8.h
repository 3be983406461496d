// Between the program's texts (UTF-8 byte strings) and UTF-16, the text of the Windows wide
// calls. Windows titles are UTF-16 that need not be well formed: a lone surrogate (half of a
// pair without the other half) is a legal title that no UTF-8 can hold. Such a half is kept
// as the three bytes that would encode its value on its own (ED A0 80 to ED BF BF, the
// generalised form known as WTF-8), so that every UTF-16 text comes back exactly:
// fromUtf16(t) converts back by toUtf16 to t itself, and on well-formed text both are plain
// UTF-8 conversions.
//
// Bytes that are not UTF-8 (nor such a half) each become U+FFFD, the replacement character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wendrix::text {

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// Appends the UTF-8 bytes of the code point (a surrogate half as its own three bytes).
void appendUtf8(std::string& out, std::uint32_t cp);

// The text as well-formed UTF-8, for a reader that takes nothing else (JSON): each byte that
// is not UTF-8 and each lone surrogate half (kept as its own three bytes) is U+FFFD.
std::string validUtf8(std::string_view text);

// The longest start of `utf8` no longer than `maxBytes` that does not cut a character.
size_t characterBoundary(std::string_view utf8, size_t maxBytes);

}  // namespace wendrix::text
