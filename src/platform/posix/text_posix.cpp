// Letter case for UTF-8 text: every letter, not only ASCII, through the C library's wide
// character tables in the C.UTF-8 locale. Bytes that are not valid UTF-8 pass unchanged.
#include <locale.h>
#include <unicode/ucol.h>
#include <wctype.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/os/text.h"
#include "platform/os/wtf8.h"

namespace wendrix::text {
namespace {

locale_t utf8Locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// Decodes one code point at s[i]; advances i. An invalid byte decodes as itself with the
// high bit marker 0x80000000 so that it never folds and never equals a real letter.
std::uint32_t decode(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && cont(1)) {
        std::uint32_t cp = ((b0 & 0x1Fu) << 6) | at(1);
        i += 2;
        return cp;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        std::uint32_t cp = ((b0 & 0x0Fu) << 12) | (at(1) << 6) | at(2);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
            i += 3;
            return cp;
        }
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        std::uint32_t cp = ((b0 & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            i += 4;
            return cp;
        }
    }
    ++i;
    return 0x80000000u | b0;
}

void encode(std::uint32_t cp, std::string& out) {
    if (cp & 0x80000000u) {
        out.push_back(static_cast<char>(cp & 0xFF));
    } else {
        appendUtf8(out, cp);
    }
}

std::uint32_t lower(std::uint32_t cp) {
    if (cp & 0x80000000u) return cp;
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<std::uint32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale()));
}

std::uint32_t upper(std::uint32_t cp) {
    if (cp & 0x80000000u) return cp;
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(cp), utf8Locale()));
}

template <class F>
std::string mapCase(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) encode(f(decode(s, i)), out);
    return out;
}

}  // namespace

std::string toUpper(std::string_view s) { return mapCase(s, upper); }
std::string toLower(std::string_view s) { return mapCase(s, lower); }

namespace {

// Code point order, letter case ignored: the order of the C locale, and the tie rule of the
// collation (texts it finds equal that differ by more than letter case).
int compareFolded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::uint32_t ca = lower(decode(a, i));
        const std::uint32_t cb = lower(decode(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

// The user's collation locale as ICU names it ("de_DE"), or "" for the C locale's order.
std::string collationLocaleFromEnvironment() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
        value = nullptr;
    }
    std::string locale = value ? value : "";
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") locale.clear();
    return locale;
}

struct Collation {
    bool chosen = false;
    std::unique_ptr<UCollator, CollatorCloser> collator;
};
Collation& collation() {
    static Collation c;
    return c;
}

void chooseCollation(const std::string& locale) {
    Collation& c = collation();
    c.chosen = true;
    c.collator.reset();
    if (locale.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    c.collator.reset(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status)) {
        c.collator.reset();
        return;
    }
    // Letters and their accents count, letter case does not.
    ucol_setStrength(c.collator.get(), UCOL_SECONDARY);
}

}  // namespace

void useCollationLocale(std::string_view locale) {
    chooseCollation(locale.empty() ? collationLocaleFromEnvironment() : std::string(locale));
}

int compareIgnoreCase(std::string_view a, std::string_view b) {
    const int folded = compareFolded(a, b);
    if (folded == 0) return 0;
    Collation& c = collation();
    if (!c.chosen) chooseCollation(collationLocaleFromEnvironment());
    if (c.collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(c.collator.get(), a.data(), static_cast<int32_t>(a.size()),
                                                     b.data(), static_cast<int32_t>(b.size()), &status);
        if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
    }
    return folded;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return compareFolded(a, b) == 0;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= s.size()) return false;
        if (lower(decode(s, i)) != lower(decode(prefix, j))) return false;
    }
    return true;
}

}  // namespace wendrix::text
