// One profile (INI) file's text, held line by line so that a write changes only the lines
// it must: comments, blank lines, order, spacing and letter case of the rest stay as they
// were, and so do the file's line ends and its UTF-8 byte-order mark.
//
// The reading rules, as the Windows profile calls apply them:
// - Lines end in CR LF, LF or a lone CR. Lines the document adds end as its first line
//   does (CR LF in a new file); a lone CR that an edit puts before a blank line ending in LF
//   becomes CR LF, so that the two do not read back as one line end.
// - A header is a line whose first non-blank character is "[" and that has a "]"; the name
//   is the text between "[" and the last "]", blanks around it dropped. Text after the
//   last "]" is ignored.
// - A key line is any other line that has "=" and does not start with ";" (a comment):
//   the name is the text before the first "=", the value the text after it, blanks (spaces
//   and tabs) around both dropped. A value between matching quotes (" or ') loses them.
//   A line whose name is empty, or without "=", is neither.
// - Names match with letter case ignored (every letter, not only ASCII). Only the first
//   section of a name counts for reading and writing (removing a key looks further, see
//   removeKey); lines before the first header belong to no section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendrix::profile {

// Blanks around names and values: spaces and tabs.
std::string_view trimBlanks(std::string_view s);

class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(std::string_view fileBytes);

    // The file's bytes as they are to be written.
    std::string text() const;

    // A key's value (blanks and matching quotes dropped); nullopt when the section or key
    // is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The key names of a section, in file order; empty when it is missing or has none.
    std::vector<std::string> keyNames(std::string_view section) const;
    // The names of all headers, in file order (a name repeated in the file is repeated).
    std::vector<std::string> sectionNames() const;

    // Whether setValue can store these texts without changing the file's structure: no line
    // breaks anywhere; a key that is not empty, has no "=" and starts with neither ";" nor
    // "[". Writers refuse the others instead of injecting lines.
    static bool canStore(std::string_view section, std::string_view key, std::string_view value);

    // Sets a key's value: an existing key keeps its line's text up to the value; a new key
    // goes after the last line of its section that is not blank, comments included (or
    // after the header), a new section at the end of the file. Call only when canStore()
    // says so.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first line of the key, as the Windows calls do: in the first section of
    // that name that has it (a later section of the same name when the first has none). A
    // missing key changes nothing.
    void removeKey(std::string_view section, std::string_view key);
    // Removes the first section of that name: its header and all lines up to the next
    // header. A later section of the same name stays, and is read from then on.
    void removeSection(std::string_view section);
    // Removes every section of that name.
    void removeEverySection(std::string_view section);

private:
    struct Line {
        std::string text;  // without its line end
        std::string end;   // CR LF, LF, a lone CR, or "" for a last line without one
    };
    // Index of the first header of `section` and the end of its lines (exclusive).
    struct Span {
        size_t header;
        size_t end;
    };
    std::optional<Span> findSection(std::string_view section) const;
    void insertLine(size_t at, std::string text);
    void keepApart(size_t line);

    std::string bom_;
    std::vector<Line> lines_;
};

}  // namespace wendrix::profile
