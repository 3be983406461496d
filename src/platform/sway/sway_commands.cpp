/*
 * Turns window state into sway command strings and sends nothing itself. The window's marks are
 * the only storage: hideCommand writes a place with placeMark, and unhideCommand reads it back
 * through placeOf and parsePlaceMark, then removes it. topmostCommand does the same under a second
 * prefix. Marks are parsed strictly and rebuilt before being echoed, so writer and parser must
 * change together.
 */
#include "platform/sway/sway_commands.h"

#include <charconv>
#include <cstring>

#include "platform/os/text.h"

namespace wendrix::sway {
namespace {

constexpr char kHiddenPrefix[] = "_wendrix_hidden_";
constexpr char kTopPrefix[] = "_wendrix_ontop_";

// sway applies these criteria to every command joined by commas and drops them at a semicolon, so
// follow-up commands for the same window must be joined with ", ".
std::string target(std::uint64_t id) { return "[con_id=" + std::to_string(id) + "] "; }

// Hex keeps any workspace name inside one mark field: "a_b" becomes "615f62", with no '_' to split
// on. The unsigned char matters, since a negative char would index before the table.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// Accepts only what hex() writes: lowercase digits in pairs. An empty string is valid and gives an
// empty name.
std::optional<std::string> unhex(std::string_view s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(s.size() / 2);
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = value(s[i]), lo = value(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi << 4 | lo);
    }
    return out;
}

// Splits at '_'.
std::vector<std::string_view> fields(std::string_view s) {
    // Empty pieces are kept, so "a__b" gives three fields and a mark with an empty workspace name
    // still has its last field.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('_', start);
        out.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

template <class T>
std::optional<T> number(std::string_view s) {
    T value{};
    // Twenty characters hold the largest 64-bit value; from_chars reports anything too big for T
    // as an error.
    if (s.empty() || s.size() > 20) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    // Padded spellings such as "007" or "-05" are refused, because std::to_string never writes
    // them; a lone "0" passes.
    if (s[0] == '+' || (s.size() > 1 && s[0] == '0') || (s.size() > 2 && s[0] == '-' && s[1] == '0')) return std::nullopt;
    return value;
}

bool validUtf8(const std::string& s) {
    bool changed = false;
    protectInvalidUtf8(s, &changed);
    return !changed;
}

// Our marks of this window, rebuilt from what they say (so that only our own characters
// are echoed into a command).
std::vector<std::string> ownMarks(const Window& w, const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& m : w.marks) {
        if (m.rfind(prefix, 0) != 0) continue;
        if (std::strcmp(prefix, kHiddenPrefix) == 0) {
            if (auto p = parsePlaceMark(m, w.id)) out.push_back(placeMark(*p));
        } else {
            // An unreadable number is an empty optional, which never equals w.id, so such a mark
            // is skipped.
            const auto f = fields(std::string_view(m).substr(std::strlen(prefix)));
            if (f.size() == 2 && number<std::uint64_t>(f[0]) == w.id && (f[1] == "t" || f[1] == "f" || f[1] == "fs"))
                out.push_back(std::string(prefix) + std::to_string(w.id) + "_" + std::string(f[1]));
        }
    }
    return out;
}

// ", unmark M" for each mark (or "unmark M, " before other commands).
std::string unmarkAll(const std::vector<std::string>& marks, bool before = false) {
    std::string out;
    for (const std::string& m : marks) out += before ? "unmark " + m + ", " : ", unmark " + m;
    return out;
}

}  // namespace

std::string placeMark(const Place& p) {
    // Window 12, floating at 30,40 on workspace 1 named "1", gives
    // "_wendrix_hidden_12_f_30_40_1_31".
    return std::string(kHiddenPrefix) + std::to_string(p.id) + "_" + (p.floating ? "f" : "t") + "_" +
           std::to_string(p.x) + "_" + std::to_string(p.y) + "_" + std::to_string(p.workspaceNumber) + "_" +
           hex(p.workspace);
}

std::optional<Place> parsePlaceMark(const std::string& mark, std::uint64_t id) {
    if (mark.rfind(kHiddenPrefix, 0) != 0) return std::nullopt;
    // sizeof counts the terminating zero, hence the minus one.
    const auto f = fields(std::string_view(mark).substr(sizeof kHiddenPrefix - 1));
    if (f.size() != 6) return std::nullopt;
    Place p;
    const auto markId = number<std::uint64_t>(f[0]);
    const auto x = number<int>(f[2]), y = number<int>(f[3]), n = number<int>(f[4]);
    const auto name = unhex(f[5]);
    if (!markId || *markId != id || (f[1] != "t" && f[1] != "f") || !x || !y || !n || !name) return std::nullopt;
    p.id = id;
    p.floating = f[1] == "f";
    p.x = *x;
    p.y = *y;
    p.workspaceNumber = *n < -1 ? -1 : *n;
    p.workspace = *name;
    return p;
}

std::optional<Place> placeOf(const Window& w) {
    // If several marks parse, the last one wins.
    std::optional<Place> found;
    for (const std::string& m : w.marks)
        if (auto p = parsePlaceMark(m, w.id)) found = p;
    return found;
}

bool plainWorkspaceName(const std::string& name) {
    // The limit counts bytes, not characters.
    if (name.empty() || name.size() > 255 || !validUtf8(name)) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if (c == '"' || c == '\'' || c == '\\' || c == '$') return false;
    }
    if (name.rfind("__", 0) == 0 || name.rfind("--", 0) == 0) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    // Only a whole name equal to a keyword is refused, in any case: "Next" fails, "next week"
    // passes.
    for (const char* keyword : {"next", "prev", "next_on_output", "prev_on_output", "current",
                                "back_and_forth", "number"}) {
        if (text::equalsIgnoreCase(name, keyword)) return false;
    }
    return true;
}

std::string hideCommand(const Window& w) {
    Place p;
    p.id = w.id;
    p.floating = w.floating;
    if (w.floating) {  // where "move absolute position" puts it: the title bar's corner
        p.x = w.rect.x;
        // With rect.y 130 and a title bar of 25 the mark records 105; unhideCommand passes that
        // number back unchanged.
        p.y = w.rect.y - w.titleBarHeight;
    }
    p.workspaceNumber = w.workspaceNumber;
    p.workspace = w.workspace;
    // An earlier run's mark goes first: the new one may read the same.
    return target(w.id) + unmarkAll(ownMarks(w, kHiddenPrefix), true) + "mark --add " + placeMark(p) +
           ", move container to scratchpad";
}

std::string focusBackCommand(const Tree& before, bool focusedWindowLeaves) {
    // The leading semicolon ends the previous command's criteria, so this text can be appended
    // directly to a hide command.
    for (const Window& w : before.windows)
        if (w.focused && !focusedWindowLeaves) return "; " + target(w.id) + "focus";
    if (plainWorkspaceName(before.focusedWorkspace))
        return "; workspace --no-auto-back-and-forth \"" + before.focusedWorkspace + "\"";
    return {};
}

std::string unhideCommand(const Window& w) {
    const std::optional<Place> p = placeOf(w);
    if (!p) return target(w.id) + "scratchpad show";
    std::string where;
    if (plainWorkspaceName(p->workspace)) where = "\"" + p->workspace + "\"";
    else if (p->workspaceNumber >= 0) where = "number " + std::to_string(p->workspaceNumber);
    else where = "current";
    // Without the flag, a user's auto back-and-forth setting could send the window to the previous
    // workspace when the target is already the current one.
    std::string command = target(w.id) + "move --no-auto-back-and-forth container to workspace " + where;
    if (p->floating) {
        command += ", move absolute position " + std::to_string(p->x) + " px " + std::to_string(p->y) + " px";
    } else {
        // A window in the scratchpad is floating, so one recorded as tiled has to be put back into
        // the layout.
        command += ", floating disable";
    }
    return command + unmarkAll(ownMarks(w, kHiddenPrefix));
}

std::string focusCommand(std::uint64_t id) { return target(id) + "focus"; }
std::string closeCommand(std::uint64_t id) { return target(id) + "kill"; }

std::string topmostCommand(const Window& w, bool topmost) {
    const std::vector<std::string> earlier = ownMarks(w, kTopPrefix);
    if (topmost) {
        // The first mark is kept: by now the window is floating and sticky, and marking again
        // would record that as its earlier state.
        if (!earlier.empty()) return target(w.id) + "floating enable, sticky enable";
        const std::string state = w.floating ? (w.sticky ? "fs" : "f") : "t";
        return target(w.id) + "mark --add " + kTopPrefix + std::to_string(w.id) + "_" + state +
               ", floating enable, sticky enable";
    }
    if (earlier.empty()) return target(w.id) + "sticky disable";
    // The state follows the last '_': "_wendrix_ontop_12_fs" gives "fs". ownMarks lets through
    // only t, f and fs, so the final else below means "f".
    const std::string state = earlier.front().substr(earlier.front().rfind('_') + 1);
    std::string command = target(w.id);
    if (state == "t") command += "sticky disable, floating disable";
    else if (state == "fs") command += "sticky enable";
    else command += "sticky disable";
    return command + unmarkAll(earlier);
}

}  // namespace wendrix::sway
