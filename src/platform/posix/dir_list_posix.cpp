// The directory listing of LB_DIR, CB_DIR and DlgDirListComboBoxA on a POSIX file system,
// with the rules of the Win32 listing:
//
// - A file specification's last part (after the last '/') is the name pattern; the part before
//   it the directory, the current one when there is none. * and ? match as FindFirstFile
//   matches them, letter case ignored: "*.*" matches every name, those without a dot too;
//   "*." only names without a dot; a ? stops at a dot and at the end of the name.
// - The attributes: a directory is one; a file without any write permission bit is read-only
//   (whoever runs the program: root too); a name beginning with "." is hidden; no file is a
//   system file; every regular file carries the archive attribute.
// - An entry that is read-only, hidden or system is listed only when the flag word asks for
//   that attribute. Directories are listed, as [name], only with DDL_DIRECTORY: "[..]"
//   except in the root, never "[.]". With DDL_EXCLUSIVE only the entries that have an
//   attribute asked for are listed; without it the matching read-write files as well.
// - Drives: a POSIX system has one tree, so DDL_DRIVES adds a single drive, the root, as
//   "[-/-]"; mounted volumes are directories of that tree.
// - Order: the files, then the directories, each by name with letter case ignored (the
//   order an NTFS volume gives), then the drive. A directory that cannot be read gives
//   nothing at all, drives included, as the Win32 list answers LB_ERR then.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/os/dir_list.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;

// A pattern as FindFirstFile reads it: "*.*" stands for "*"; a * before a dot matches up to
// the name's last dot (DOS star), a dot before * or ? or at the end also matches the end of
// the name (DOS dot), and a ? matches one character but none at a dot or at the end (DOS ?).
enum class Token { Literal, Star, DosStar, DosQm, DosDot };
struct PatternUnit {
    Token token;
    std::string_view text;  // the character, for a literal
};

// The characters of UTF-8 text, each as its bytes.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
        size_t end = i + 1;
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        out.push_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}

std::vector<PatternUnit> parsePattern(const std::vector<std::string_view>& chars) {
    std::vector<PatternUnit> units;
    for (size_t k = 0; k < chars.size(); ++k) {
        const std::string_view c = chars[k];
        const std::string_view next = k + 1 < chars.size() ? chars[k + 1] : std::string_view();
        if (c == "*") units.push_back({next == "." ? Token::DosStar : Token::Star, c});
        else if (c == "?") units.push_back({Token::DosQm, c});
        else if (c == "." && (next.empty() || next == "*" || next == "?"))
            units.push_back({Token::DosDot, c});
        else units.push_back({Token::Literal, c});
    }
    return units;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
    const std::string foldedName = text::toLower(name);
    const std::string foldedPattern = pattern == "*.*" ? std::string("*") : text::toLower(pattern);
    const std::vector<std::string_view> n = characters(foldedName);
    const std::vector<PatternUnit> p = parsePattern(characters(foldedPattern));
    size_t lastDot = n.size();  // none
    for (size_t k = 0; k < n.size(); ++k)
        if (n[k] == ".") lastDot = k;

    // reach[j]: the pattern's units so far can match the name's first j characters.
    std::vector<char> reach(n.size() + 1, 0), next(n.size() + 1, 0);
    reach[0] = 1;
    for (const PatternUnit& unit : p) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t j = 0; j <= n.size(); ++j) {
            if (!reach[j]) continue;
            const bool atEnd = j == n.size();
            switch (unit.token) {
            case Token::Star:
                std::fill(next.begin() + static_cast<std::ptrdiff_t>(j), next.end(), 1);
                break;
            case Token::DosStar:
                next[j] = 1;
                for (size_t m = j; m < n.size() && m != lastDot; ++m) next[m + 1] = 1;
                break;
            case Token::DosQm:
                if (!atEnd && n[j] != ".") next[j + 1] = 1;
                else next[j] = 1;
                break;
            case Token::DosDot:
                if (atEnd) next[j] = 1;
                else if (n[j] == ".") next[j + 1] = 1;
                break;
            case Token::Literal:
                if (!atEnd && n[j] == unit.text) next[j + 1] = 1;
                break;
            }
        }
        reach.swap(next);
    }
    return reach[n.size()] != 0;
}

struct Entry {
    std::string name;
    UINT attributes;  // DDL_ values
};

UINT attributesOf(const std::string& name, const fs::file_status& status) {
    UINT attributes = 0;
    if (fs::is_directory(status)) {
        attributes |= DDL_DIRECTORY;
    } else {
        constexpr fs::perms anyWrite =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((status.permissions() & anyWrite) == fs::perms::none) attributes |= DDL_READONLY;
        if (fs::is_regular_file(status)) attributes |= DDL_ARCHIVE;
    }
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= DDL_HIDDEN;
    return attributes;
}

bool listed(const Entry& entry, UINT fileType) {
    constexpr UINT special = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM;
    if ((entry.attributes & special & ~fileType) != 0) return false;
    const bool directory = (entry.attributes & DDL_DIRECTORY) != 0;
    if (directory && (fileType & DDL_DIRECTORY) == 0) return false;
    if (fileType & DDL_EXCLUSIVE) return (entry.attributes & fileType) != 0;
    return true;
}

bool byName(const std::string& a, const std::string& b) {
    const int order = text::compareIgnoreCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

}  // namespace

std::vector<std::string> DirectoryListing(const std::string& fileSpec, UINT fileType) {
    const size_t slash = fileSpec.find_last_of('/');
    const std::string pattern = slash == std::string::npos ? fileSpec : fileSpec.substr(slash + 1);
    const fs::path directory = slash == std::string::npos ? fs::path(".")
                               : slash == 0               ? fs::path("/")
                                                          : fs::path(fileSpec.substr(0, slash));

    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) return {};
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return {};
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        fs::file_status status = it->status(statusError);
        if (statusError) status = it->symlink_status(statusError);  // a dangling link
        entries.push_back(Entry{name, attributesOf(name, status)});
    }
    if (!fs::equivalent(directory, directory / "..", ec) && !ec)
        entries.push_back(Entry{"..", DDL_DIRECTORY});

    std::vector<std::string> files, directories;
    for (const Entry& entry : entries) {
        if (!matchesPattern(entry.name, pattern) || !listed(entry, fileType)) continue;
        if (entry.attributes & DDL_DIRECTORY) directories.push_back("[" + entry.name + "]");
        else files.push_back(entry.name);
    }
    std::sort(files.begin(), files.end(), byName);
    std::sort(directories.begin(), directories.end(), byName);
    files.insert(files.end(), directories.begin(), directories.end());
    if (fileType & DDL_DRIVES) files.push_back("[-/-]");
    return files;
}

bool EnterSpecDirectory(const std::string& fileSpec) {
    const size_t slash = fileSpec.find_last_of('/');
    if (slash == std::string::npos) return false;
    const std::string directory = slash == 0 ? "/" : fileSpec.substr(0, slash);
    return ::chdir(directory.c_str()) == 0;
}

}  // namespace wendrix
