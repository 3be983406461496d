/*
 * Reads JSON text into a small value tree and quotes strings for the way back. Text is first
 * repaired so that bad UTF-8 or half a surrogate pair in a window title does not spoil the whole
 * answer, then parsed by nlohmann-json, then copied into Json values. Bad syntax or too deep
 * nesting gives no value, while reading a missing member gives a null one, so lookups can be
 * chained without checks.
 */
#include "platform/kwin/kwin_json.h"

#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/os/wtf8.h"

namespace wendrix::kwin {

namespace {

// Also bounds the recursion of JsonParser::from(), which goes one call deeper per level.
constexpr int kMaxDepth = 64;

// One static value, so that the references handed out stay valid.
const Json& nullJson() {
    static const Json none;
    return none;
}

bool hexDigits(const std::string& s, size_t at) {
    if (at + 4 > s.size()) return false;
    for (size_t k = at; k < at + 4; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
}

// Call hexDigits() first: stoul throws when it finds no digit.
unsigned hexValue(const std::string& s, size_t at) { return static_cast<unsigned>(std::stoul(s.substr(at, 4), nullptr, 16)); }

// The text as nlohmann-json takes it: well-formed UTF-8 (each byte that is not, U+FFFD), and
// each \u escape of half a surrogate pair without its other half made \ufffd. (The script's
// JSON.stringify writes a lone surrogate of a title so; the library refuses it.)
std::string wellFormed(const std::string& text) {
    std::string s = text::validUtf8(text);
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Escaped quotes are stepped over below, so a quote seen here really opens or closes a
        // string.
        if (s[i] == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || s[i] != '\\' || i + 1 >= s.size()) continue;
        if (s[i + 1] != 'u' || !hexDigits(s, i + 2)) {
            ++i;  // another escape: its character is no quote
            continue;
        }
        const unsigned unit = hexValue(s, i + 2);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        // The digits just checked end at i + 6, so that position is within the text and compare
        // cannot throw.
        if (high && s.compare(i + 6, 2, "\\u") == 0 && hexDigits(s, i + 8)) {
            const unsigned next = hexValue(s, i + 8);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // A pair takes twelve characters: eleven here and one by the loop.
                i += 11;  // a whole pair
                continue;
            }
        }
        if (high || low) s.replace(i + 2, 4, "fffd");
        i += 5;
    }
    return s;
}

}  // namespace

// A friend of Json that fills its private fields, which keeps the library's types out of the
// header.
class JsonParser {
public:
    static Json from(const nlohmann::json& j) {
        Json v;
        switch (j.type()) {
        case nlohmann::json::value_t::object:
            v.kind_ = Json::Kind::Object;
            for (const auto& [key, member] : j.items()) v.members_[key] = from(member);
            break;
        case nlohmann::json::value_t::array:
            v.kind_ = Json::Kind::Array;
            for (const auto& item : j) v.items_.push_back(from(item));
            break;
        case nlohmann::json::value_t::string:
            v.kind_ = Json::Kind::String;
            v.string_ = j.get<std::string>();
            break;
        case nlohmann::json::value_t::boolean:
            v.kind_ = Json::Kind::Bool;
            v.bool_ = j.get<bool>();
            break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            v.kind_ = Json::Kind::Number;
            // Integers become doubles too, exact up to 2^53.
            v.number_ = j.get<double>();
            break;
        // Null stays the default Json.
        default: break;
        }
        return v;
    }
};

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

std::optional<Json> Json::parse(const std::string& text) {
    bool tooDeep = false;
    const auto depthGuard = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // Returning false merely makes the library discard the value and read on, so the flag is
        // needed to refuse the whole text afterwards.
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    const nlohmann::json parsed = nlohmann::json::parse(wellFormed(text), depthGuard, /*allow_exceptions=*/false);
    if (tooDeep || parsed.is_discarded()) return std::nullopt;
    return JsonParser::from(parsed);
}

const std::string& Json::asString() const {
    // Static, because a reference is returned.
    static const std::string empty;
    return kind_ == Kind::String ? string_ : empty;
}

const Json& Json::operator[](const std::string& key) const {
    if (kind_ != Kind::Object) return nullJson();
    auto it = members_.find(key);
    return it == members_.end() ? nullJson() : it->second;
}

// The repair comes first because dump() throws on invalid UTF-8.
std::string quoteJson(const std::string& text) { return nlohmann::json(text::validUtf8(text)).dump(); }

}  // namespace wendrix::kwin
