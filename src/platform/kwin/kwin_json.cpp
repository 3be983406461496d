/*
 * Reads JSON text into a tree of values by recursive descent, and writes string literals for the
 * other direction. A parser object serves one text: its methods share a cursor and consume the
 * text as they recognise it, and a syntax error gives up the whole result. Reading and writing use
 * the same UTF-8 check and replace malformed bytes with U+FFFD. Lookups that fail yield a shared
 * null value, so callers can chain reads without testing each step.
 */
#include "platform/kwin/kwin_json.h"

#include <cstdlib>
#include <cstring>

#include "platform/os/wtf8.h"

namespace wendrix::kwin {

namespace {

// parseValue calls itself for each level, so this bounds the call stack that nested input can use.
// The outermost value has depth 0; a value at depth 64 is still read, one at 65 fails the parse.
constexpr int kMaxDepth = 64;

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
size_t utf8Length(const std::string& text, size_t i) {
    // char may be signed, and then bytes from 0x80 up would compare as negative numbers. The
    // caller must pass an i inside the text.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    unsigned long cp = 0;
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and bytes above F4 would lead past U+10FFFF, so
    // none of them is accepted as a first byte.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 and then to
        // 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80, which decodes to 0. Two-byte forms need no such
    // test because a first byte of C2 already gives at least 0x80.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// Static, so the reference that operator[] hands out stays valid after the call.
const Json& nullJson() {
    static const Json none;
    return none;
}

}  // namespace

// Keeps a reference to the text, which must outlive the parser. The cursor is not reset, so one
// instance can parse only once.
class JsonParser {
public:
    explicit JsonParser(const std::string& text) : s_(text) {}

    // Only white space may follow the value: "1 2" gives no result. A partly filled value is
    // discarded on failure.
    std::optional<Json> whole() {
        Json value;
        if (!parseValue(value, 0)) return std::nullopt;
        skipSpace();
        if (i_ != s_.size()) return std::nullopt;
        return value;
    }

private:
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    // Leaves the cursor alone on a mismatch, so the words can be tried in turn. Only the prefix is
    // compared; in "truex" the word matches and the leftover x makes the caller fail.
    bool literal(const char* word) {
        const size_t n = std::strlen(word);
        if (s_.compare(i_, n, word) != 0) return false;
        i_ += n;
        return true;
    }
    // Builds the number four bits at a time, so "00e9" gives 0xE9. A bad digit leaves the cursor
    // partway, so the caller must give up or put it back.
    bool hex4(unsigned long& out) {
        if (i_ + 4 > s_.size()) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned long>(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    // Appends to out, so the caller passes an empty string. Text that ends before the closing
    // quote fails, as do raw control characters, which must be escaped.
    bool parseString(std::string& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                const size_t n = utf8Length(s_, i_);
                if (n == 0) {
                    // One replacement per bad byte. Moving on by a single byte lets a good
                    // sequence right after it be read normally.
                    text::appendUtf8(out, 0xFFFD);
                    ++i_;
                } else {
                    out.append(s_, i_, n);
                    i_ += n;
                }
                continue;
            }
            if (++i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned long cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF && s_.compare(i_, 2, "\\u") == 0) {
                    const size_t back = i_;
                    i_ += 2;
                    unsigned long low = 0;
                    if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        i_ = back;  // a lone high surrogate; the next escape stands alone
                        cp = 0xFFFD;
                    }
                } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                text::appendUtf8(out, static_cast<std::uint32_t>(cp));
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // Digits are required before the point, after it and in the exponent, so "-", "1." and "1e"
    // fail. A value too large for a double, such as 1e999, is still accepted and becomes infinity,
    // which callers must expect.
    bool parseNumber(double& out) {
        const size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        const auto digits = [&] {
            const size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            return i_ > from;
        };
        if (!digits()) return false;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits()) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return false;
        }
        // strtod also accepts forms such as "inf" and hexadecimal, so it is given only the span
        // already checked.
        const std::string part = s_.substr(start, i_ - start);
        out = std::strtod(part.c_str(), nullptr);
        return true;
    }
    // The first character decides the kind. v must be a fresh value, since members and items are
    // added to what it holds, and it may be left half filled on failure.
    bool parseValue(Json& v, int depth) {
        if (depth > kMaxDepth) return false;
        skipSpace();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind_ = Json::Kind::Object;
            skipSpace();
            // The empty object is handled before the loop because the loop insists on a key. That
            // also makes a comma before the closing brace an error.
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
                return true;
            }
            while (true) {
                skipSpace();
                std::string key;
                if (!parseString(key)) return false;
                skipSpace();
                if (i_ >= s_.size() || s_[i_] != ':') return false;
                ++i_;
                Json member;
                if (!parseValue(member, depth + 1)) return false;
                // A repeated key replaces the earlier one: {"a":1,"a":2} reads as 2.
                v.members_[key] = std::move(member);
                skipSpace();
                if (i_ < s_.size() && s_[i_] == ',') { ++i_; continue; }
                if (i_ < s_.size() && s_[i_] == '}') { ++i_; return true; }
                return false;
            }
        }
        if (c == '[') {
            ++i_;
            v.kind_ = Json::Kind::Array;
            skipSpace();
            // After a comma the loop needs another value, so "[1,]" fails when the bracket is
            // tried as a number.
            if (i_ < s_.size() && s_[i_] == ']') {
                ++i_;
                return true;
            }
            while (true) {
                Json item;
                if (!parseValue(item, depth + 1)) return false;
                v.items_.push_back(std::move(item));
                skipSpace();
                if (i_ < s_.size() && s_[i_] == ',') { ++i_; continue; }
                if (i_ < s_.size() && s_[i_] == ']') { ++i_; return true; }
                return false;
            }
        }
        if (c == '"') {
            v.kind_ = Json::Kind::String;
            return parseString(v.string_);
        }
        if (literal("true")) { v.kind_ = Json::Kind::Bool; v.bool_ = true; return true; }
        if (literal("false")) { v.kind_ = Json::Kind::Bool; v.bool_ = false; return true; }
        if (literal("null")) { v.kind_ = Json::Kind::Null; return true; }
        // Anything not recognised so far is tried as a number, so a stray character fails there
        // for want of a digit.
        v.kind_ = Json::Kind::Number;
        return parseNumber(v.number_);
    }

    const std::string& s_;
    size_t i_ = 0;
};

// Like the two makers below, sets the kind along with the value; without it the typed reads would
// return their fallback.
Json Json::boolean(bool value) {
    Json j;
    j.kind_ = Kind::Bool;
    j.bool_ = value;
    return j;
}

Json Json::number(double value) {
    Json j;
    j.kind_ = Kind::Number;
    j.number_ = value;
    return j;
}

Json Json::string(std::string value) {
    Json j;
    j.kind_ = Kind::String;
    j.string_ = std::move(value);
    return j;
}

std::optional<Json> Json::parse(const std::string& text) { return JsonParser(text).whole(); }

// Returns a reference, so the fallback is a static string and not a temporary. The reference to a
// real string lasts only as long as this value.
const std::string& Json::asString() const {
    static const std::string empty;
    return kind_ == Kind::String ? string_ : empty;
}

// Uses find because the map's own operator[] would insert missing keys and cannot be called on a
// const map. A chain such as v["a"]["b"] ends in null when "a" is missing.
const Json& Json::operator[](const std::string& key) const {
    if (kind_ != Kind::Object) return nullJson();
    auto it = members_.find(key);
    return it == members_.end() ? nullJson() : it->second;
}

std::string quoteJson(const std::string& text) {
    std::string out = "\"";
    static const char* kHex = "0123456789abcdef";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
            ++i;
        } else {
            const size_t n = utf8Length(text, i);
            if (n == 0) {
                // Written as an escape, one for each bad byte, so the output gains no raw bytes
                // from a broken sequence.
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace wendrix::kwin
