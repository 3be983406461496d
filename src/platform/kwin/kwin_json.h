// JSON text, the form in which the KWin script and the program hand each other data, read and
// written by nlohmann-json. Strings come out as UTF-8 (a lone UTF-16 surrogate as U+FFFD).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wendrix::kwin {

class Json {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Json() = default;
    static Json boolean(bool value);
    static Json number(double value);
    static Json string(std::string value);

    // Null when the text is not one whole JSON value (nesting deeper than 64 levels too).
    static std::optional<Json> parse(const std::string& text);

    Kind kind() const { return kind_; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isArray() const { return kind_ == Kind::Array; }

    // Typed reads that fall back when the value has another kind.
    bool asBool(bool fallback = false) const { return kind_ == Kind::Bool ? bool_ : fallback; }
    double asNumber(double fallback = 0) const { return kind_ == Kind::Number ? number_ : fallback; }
    const std::string& asString() const;  // empty unless a string
    const std::vector<Json>& items() const { return items_; }  // empty unless an array
    // A member of an object; a null value when missing.
    const Json& operator[](const std::string& key) const;

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::map<std::string, Json> members_;
};

// A JSON string literal, quotes included, for any bytes (invalid UTF-8 becomes U+FFFD).
std::string quoteJson(const std::string& text);

}  // namespace wendrix::kwin
