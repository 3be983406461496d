/*
 * Splits an INI file's bytes into lines, each kept with its own line end, and joins them again, so
 * that an unedited document gives back the bytes it was built from. No parsed form is stored:
 * queries and edits run classify over the raw lines each time, so there is no index to keep in
 * step. Queries and setValue go through findSection, which yields a span of line numbers. These
 * hold only until a line is inserted or erased, so each edit finds its own.
 */
#include "platform/profile/profile_document.h"

#include "platform/os/text.h"

namespace wendrix::profile {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

// What one line is. Views point into the line's text.
struct Parsed {
    // Other covers blank lines, comments and whatever else is neither header nor key; such lines
    // are carried along untouched.
    enum class Kind { Other, Header, Key } kind = Kind::Other;
    std::string_view name;
    std::string_view value;
    size_t valueStart = 0;  // offset of the value in the line (key lines)
};

// The views in the result die with the line's text, so use them before changing that line.
// Example: "  Key =  abc" is a Key named "Key" with value "abc" and valueStart 9.
Parsed classify(std::string_view line) {
    Parsed p;
    const std::string_view body = trimLeft(line);
    if (body.empty() || body.front() == ';') return p;
    if (body.front() == '[') {
        // The last "]" counts, so "[ a]b ] x" is a header named "a]b".
        const size_t close = body.rfind(']');
        if (close == std::string_view::npos) return p;
        p.kind = Parsed::Kind::Header;
        p.name = trimBlanks(body.substr(1, close - 1));
        return p;
    }
    // Searches the whole line, not the trimmed body, because valueStart must be an offset into the
    // line as stored.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return p;
    p.name = trimBlanks(line.substr(0, eq));
    if (p.name.empty()) return p;
    p.kind = Parsed::Kind::Key;
    size_t start = eq + 1;
    while (start < line.size() && isBlank(line[start])) ++start;
    p.valueStart = start;
    p.value = trimBlanks(line.substr(start));
    return p;
}

bool isHeader(const std::string& line) { return classify(line).kind == Parsed::Kind::Header; }

// Takes off one pair of quotes at most. It runs after trimming, so blanks inside the quotes
// survive; a lone quote character is too short to be a pair and stays.
std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string_view trimBlanks(std::string_view s) {
    s = trimLeft(s);
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// Example: "a", CR LF, LF, "b" becomes three lines: "a" with CR LF, an empty one with LF, and "b"
// with no end. A line end at the very end of the file starts no further line, so only the last
// line can have an empty end.
ProfileDocument::ProfileDocument(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) {
        bom_ = kBom;
        bytes.remove_prefix(kBom.size());
    }
    // Lines end in CR LF, LF or a lone CR (as the program's own line reader takes them).
    while (!bytes.empty()) {
        const size_t brk = bytes.find_first_of("\r\n");
        Line line;
        line.text = bytes.substr(0, brk);
        if (brk == std::string_view::npos) {
            bytes = {};
        } else {
            const bool crlf = bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n';
            line.end = bytes.substr(brk, crlf ? 2 : 1);
            bytes.remove_prefix(brk + line.end.size());
        }
        lines_.push_back(std::move(line));
    }
}

// Must stay the exact inverse of the constructor: the engine compares this text with the file's
// bytes to skip a write that changes nothing.
std::string ProfileDocument::text() const {
    std::string out = bom_;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

std::optional<ProfileDocument::Span> ProfileDocument::findSection(std::string_view section) const {
    const std::string_view wanted = trimBlanks(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = classify(lines_[i].text);
        if (p.kind == Parsed::Kind::Header && text::equalsIgnoreCase(p.name, wanted)) {
            // The span runs to the next header of whatever name, or to the end of the file, so it
            // takes in trailing blank lines and comments.
            size_t end = i + 1;
            while (end < lines_.size() && !isHeader(lines_[end].text)) ++end;
            return Span{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::value(std::string_view section,
                                                  std::string_view key) const {
    const auto span = findSection(section);
    if (!span) return std::nullopt;
    const std::string_view wanted = trimBlanks(key);
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const Parsed p = classify(lines_[i].text);
        if (p.kind == Parsed::Kind::Key && text::equalsIgnoreCase(p.name, wanted))
            return unquote(p.value);
    }
    return std::nullopt;
}

// A key that occurs twice is listed twice, though value() returns the first one's.
std::vector<std::string> ProfileDocument::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    const auto span = findSection(section);
    if (!span) return names;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const Parsed p = classify(lines_[i].text);
        if (p.kind == Parsed::Kind::Key) names.emplace_back(p.name);
    }
    return names;
}

std::vector<std::string> ProfileDocument::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& l : lines_) {
        const Parsed p = classify(l.text);
        if (p.kind == Parsed::Kind::Header) names.emplace_back(p.name);
    }
    return names;
}

bool ProfileDocument::canStore(std::string_view section, std::string_view key,
                               std::string_view value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    const std::string_view k = trimBlanks(key);
    // Each of these would make classify read the stored line differently: an "=" would end the
    // name early, ";" would make it a comment, and "[" would keep it from being a key line.
    return !k.empty() && k.find('=') == std::string_view::npos && k.front() != ';' &&
           k.front() != '[';
}

// `at` may be at most the number of lines, which appends. Example: adding to "[a]", LF, "k=1"
// gives "k=1" an LF first; otherwise the new text would run on in the same line.
void ProfileDocument::insertLine(size_t at, std::string text) {
    // New lines end as the file's first line does; a new file's as on Windows.
    std::string end = "\r\n";
    for (const Line& l : lines_) {
        if (!l.end.empty()) {
            end = l.end;
            break;
        }
    }
    // The line before gets a line end if it was the file's last line without one.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), end});
    keepApart(at);
}

// A line that ends in a lone CR and is now followed by a blank line ending in LF would read
// back as one line ending in CR LF, the blank line lost: it ends in CR LF itself then.
void ProfileDocument::keepApart(size_t line) {
    if (line + 1 >= lines_.size() || lines_[line].end != "\r") return;
    const Line& next = lines_[line + 1];
    // Example: "a" with CR before an empty line with LF is written as "a", CR, LF, which reads as
    // one line. With CR LF on the first, the second LF remains a line of its own.
    if (next.text.empty() && next.end == "\n") lines_[line].end = "\r\n";
}

void ProfileDocument::setValue(std::string_view section, std::string_view key,
                               std::string_view value) {
    const std::string_view wantedKey = trimBlanks(key);
    const auto span = findSection(section);
    if (!span) {
        // The header goes in first; the size is then taken again, so the key lands below it.
        insertLine(lines_.size(), "[" + std::string(trimBlanks(section)) + "]");
        insertLine(lines_.size(), std::string(wantedKey) + "=" + std::string(value));
        return;
    }
    // Starts at the header so that an empty section gets its key right below it. Example: with
    // "[a]", "k=1", "; note", a blank line and "[b]", a new key goes in at index 3, and the blank
    // line still parts the sections.
    size_t lastFilled = span->header;  // the section's last line that is not blank
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const Parsed p = classify(lines_[i].text);
        if (!trimBlanks(lines_[i].text).empty()) lastFilled = i;
        if (p.kind == Parsed::Kind::Key && text::equalsIgnoreCase(p.name, wantedKey)) {
            std::string& line = lines_[i].text;
            // Keeps indentation, the key's letter case and the blanks after "=": setting "5" in "
            // Key =  abc" gives "  Key =  5". Blanks or text after the old value go with it.
            line = line.substr(0, p.valueStart) + std::string(value);
            return;
        }
    }
    insertLine(lastFilled + 1, std::string(wantedKey) + "=" + std::string(value));
}

// Scans all lines instead of using findSection, since the key may sit in a later section of the
// same name.
void ProfileDocument::removeKey(std::string_view section, std::string_view key) {
    const std::string_view wantedSection = trimBlanks(section);
    const std::string_view wanted = trimBlanks(key);
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = classify(lines_[i].text);
        if (p.kind == Parsed::Kind::Header) {
            inSection = text::equalsIgnoreCase(p.name, wantedSection);
        } else if (inSection && p.kind == Parsed::Kind::Key &&
                   text::equalsIgnoreCase(p.name, wanted)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            // The erased line may have stood between a lone CR and a blank line with LF, which now
            // meet. If it was the last line, keepApart finds no neighbour and does nothing.
            if (i > 0) keepApart(i - 1);
            return;
        }
    }
}

void ProfileDocument::removeSection(std::string_view section) {
    if (const auto span = findSection(section)) {
        // Needs no keepApart: what follows the gap is a header, never a blank line, or the end of
        // the file.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
    }
}

// Ends because each pass erases at least the header it found.
void ProfileDocument::removeEverySection(std::string_view section) {
    while (findSection(section)) removeSection(section);
}

}  // namespace wendrix::profile
