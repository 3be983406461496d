#include "platform/sway/sway_tree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace wendrix::sway {
namespace {

using nlohmann::json;

// The 128 code points from here to 0x10FFFF, the last in Unicode, stand for the bytes 0x80 to
// 0xFF.
constexpr char32_t kFirstStandIn = 0x10FF80;

void appendUtf8(std::string& out, char32_t cp) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The length of the valid UTF-8 sequence at s[i], or 0 when the byte there starts none.
std::size_t sequenceLength(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // The bounds for the second byte. Some lead bytes narrow them below, to shut out overlong
    // forms (E0, F0), surrogates (ED) and values above 0x10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as invalid, so its lead byte is replaced
    // on its own.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

// A missing key, a null and a value of another type all read as empty.
std::string text(const json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The state of one pass over a tree. Scratchpad windows are held apart until the end, because
// their workspace may be met before the others.
struct Walker {
    bool restore = false;
    bool seenWorkspace = false;
    Tree tree;
    std::vector<Window> scratchpad;

    std::string str(const json& node, const char* key) const {
        std::string s = text(node, key);
        return restore ? restoreBytes(s) : s;
    }

    // The children of a node (tiling and floating), in focus order, the most recently
    // focused first; children missing from the focus list follow in layout order.
    static std::vector<const json*> children(const json& node) {
        // These point into the parsed document and are not copies; isFloatingChild relies on that
        // when it compares addresses.
        std::vector<const json*> all;
        for (const char* key : {"floating_nodes", "nodes"}) {
            auto it = node.find(key);
            if (it == node.end() || !it->is_array()) continue;
            for (const json& child : *it) all.push_back(&child);
        }
        auto focus = node.find("focus");
        // Without a usable focus list the order stays as gathered, floating children first.
        if (focus == node.end() || !focus->is_array() || all.size() < 2) return all;
        std::unordered_map<std::uint64_t, std::size_t> rank;
        for (std::size_t i = 0; i < focus->size(); ++i)
            if ((*focus)[i].is_number_unsigned()) rank.emplace((*focus)[i].get<std::uint64_t>(), i);
        std::vector<const json*> ordered;
        std::vector<const json*> rest;
        std::vector<std::pair<std::size_t, const json*>> ranked;
        for (const json* child : all) {
            auto id = child->find("id");
            auto r = id != child->end() && id->is_number_unsigned() ? rank.find(id->get<std::uint64_t>()) : rank.end();
            if (r != rank.end()) ranked.emplace_back(r->second, child);
            else rest.push_back(child);
        }
        // With children 5, 7 and 9 and a focus list of 9, 5, the ranked part becomes 9, 5 and the
        // unlisted 7 follows.
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [r, child] : ranked) ordered.push_back(child);
        ordered.insert(ordered.end(), rest.begin(), rest.end());
        return ordered;
    }

    // The workspace, scratch and floating values are handed down from the parents, so a window
    // deep inside a floating split container still counts as floating.
    void visit(const json& node, const std::string& workspace, int number, bool scratch, bool floating) {
        const std::string type = text(node, "type");
        if (type == "workspace") {
            const std::string name = str(node, "name");
            const bool isScratch = name == "__i3_scratch";
            // The first workspace met is the focused output's visible one.
            if (!isScratch && !seenWorkspace) {
                seenWorkspace = true;
                tree.focusedWorkspace = name;
            }
            auto num = node.find("num");
            // -1 marks a workspace without a number.
            const int n = num != node.end() && num->is_number_integer() ? num->get<int>() : -1;
            for (const json* child : children(node)) {
                const bool childFloating = isFloatingChild(node, *child);
                // Windows in the scratchpad belong to no workspace, so they get an empty name and
                // -1.
                visit(*child, isScratch ? std::string() : name, isScratch ? -1 : n, isScratch, childFloating);
            }
            return;
        }
        // The "shell" key tells a window from a split container, which may have the same type but
        // goes on to the loop at the end.
        if ((type == "con" || type == "floating_con") && node.contains("shell")) {
            Window w;
            auto id = node.find("id");
            // Handles and commands name a window by its id, so one without an id is left out.
            if (id == node.end() || !id->is_number_unsigned()) return;
            w.id = id->get<std::uint64_t>();
            w.title = str(node, "name");
            w.shell = text(node, "shell");
            w.appId = str(node, "app_id");
            // XWayland windows have no app_id; their X11 class takes its place.
            if (w.appId.empty()) {
                auto props = node.find("window_properties");
                if (props != node.end() && props->is_object()) w.appId = str(*props, "class");
            }
            auto pid = node.find("pid");
            if (pid != node.end() && pid->is_number_unsigned()) {
                const auto p = pid->get<std::uint64_t>();
                // A pid beyond the signed 32-bit range is ignored and the field keeps its default.
                if (p <= 0x7FFFFFFF) w.pid = static_cast<std::uint32_t>(p);
            }
            w.inScratchpad = scratch;
            w.floating = floating || type == "floating_con";
            auto sticky = node.find("sticky");
            w.sticky = sticky != node.end() && sticky->is_boolean() && sticky->get<bool>();
            auto focused = node.find("focused");
            w.focused = focused != node.end() && focused->is_boolean() && focused->get<bool>();
            w.workspace = workspace;
            w.workspaceNumber = number;
            auto rect = node.find("rect");
            if (rect != node.end() && rect->is_object()) {
                const auto value = [&](const char* k) {
                    auto v = rect->find(k);
                    // Signed integers are accepted because a window can lie left of or above the
                    // origin.
                    return v != rect->end() && v->is_number_integer() ? v->get<int>() : 0;
                };
                w.rect = Rect{value("x"), value("y"), value("width"), value("height")};
            }
            auto deco = node.find("deco_rect");
            if (deco != node.end() && deco->is_object()) {
                auto h = deco->find("height");
                if (h != deco->end() && h->is_number_integer()) w.titleBarHeight = h->get<int>();
            }
            auto marks = node.find("marks");
            if (marks != node.end() && marks->is_array())
                for (const json& m : *marks)
                    if (m.is_string()) w.marks.push_back(restore ? restoreBytes(m.get<std::string>()) : m.get<std::string>());
            (scratch ? scratchpad : tree.windows).push_back(std::move(w));
            return;
        }
        // The root, outputs and split containers: their children, in focus order.
        for (const json* child : children(node)) visit(*child, workspace, number, scratch, floating || isFloatingChild(node, *child));
    }

    static bool isFloatingChild(const json& parent, const json& child) {
        auto it = parent.find("floating_nodes");
        if (it == parent.end() || !it->is_array()) return false;
        // Compares addresses, not contents, so child must be a reference into this same parent, as
        // children() provides.
        for (const json& c : *it)
            if (&c == &child) return true;
        return false;
    }
};

}  // namespace

// Valid input is returned as it came; copying starts at the first bad byte. The lone byte E9
// becomes U+10FFE9, written F4 8F BF A9. The changed flag tells the caller whether strings have to
// go through restoreBytes.
std::string protectInvalidUtf8(const std::string& bytes, bool* changed) {
    if (changed) *changed = false;
    std::string out;
    std::size_t i = 0;
    bool any = false;
    while (i < bytes.size()) {
        const std::size_t n = sequenceLength(bytes, i);
        if (n == 0) {
            if (!any) {
                out.reserve(bytes.size() + 16);
                // Everything before the first bad byte was valid and is copied over in one go.
                out.assign(bytes, 0, i);
                any = true;
            }
            // sequenceLength accepts each byte below 0x80, so the subtraction cannot go negative.
            appendUtf8(out, kFirstStandIn + (static_cast<unsigned char>(bytes[i]) - 0x80));
            ++i;
            continue;
        }
        if (any) out.append(bytes, i, n);
        i += n;
    }
    if (changed) *changed = any;
    return any ? out : bytes;
}

std::string restoreBytes(const std::string& utf8) {
    // U+10FF80..U+10FFFF are F4 8F BE 80 .. F4 8F BF BF.
    if (utf8.find("\xF4\x8F") == std::string::npos) return utf8;
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
        if (i + 3 < utf8.size() && b(i) == 0xF4 && b(i + 1) == 0x8F && (b(i + 2) == 0xBE || b(i + 2) == 0xBF) &&
            b(i + 3) >= 0x80 && b(i + 3) <= 0xBF) {
            // Undoes the mapping: F4 8F BF A9 gives 0xFE9 from its last two bytes, the mask leaves
            // 0x69, and adding 0x80 yields E9 again.
            const unsigned low = ((b(i + 2) & 0x3F) << 6 | (b(i + 3) & 0x3F)) & 0x7F;
            out += static_cast<char>(0x80 + low);
            i += 4;
            continue;
        }
        out += utf8[i++];
    }
    return out;
}

Tree parseTree(const std::string& reply) {
    bool changed = false;
    const std::string safe = protectInvalidUtf8(reply, &changed);
    // The false makes the parser return a discarded value on bad JSON instead of throwing its own
    // exception type.
    json root = json::parse(safe, nullptr, false);
    if (root.is_discarded() || !root.is_object()) throw std::runtime_error("sway's tree is not JSON");
    Walker walker;
    walker.restore = changed;
    auto id = root.find("id");
    if (id != root.end() && id->is_number_unsigned()) walker.tree.rootId = id->get<std::uint64_t>();
    walker.visit(root, {}, -1, false, false);
    // Hidden windows go to the end, so a search that takes the first match prefers one on a
    // workspace.
    walker.tree.windows.insert(walker.tree.windows.end(), std::make_move_iterator(walker.scratchpad.begin()),
                               std::make_move_iterator(walker.scratchpad.end()));
    return walker.tree;
}

namespace {
// A reply read leniently: invalid UTF-8 taken, its strings given back byte for byte.
json lenient(const std::string& reply, bool* changed) {
    return json::parse(protectInvalidUtf8(reply, changed), nullptr, false);
}
// The value must be a string, or get throws; the callers check that first.
std::string bytes(const json& value, bool changed) {
    const std::string s = value.get<std::string>();
    return changed ? restoreBytes(s) : s;
}
}  // namespace

std::optional<std::string> parseVersion(const std::string& reply) {
    bool changed = false;
    const json v = lenient(reply, &changed);
    // The "major" field is what marks a version reply. Without it the caller treats the socket as
    // not being sway's.
    if (!v.is_object() || !v.contains("major")) return std::nullopt;
    const auto variant = v.find("variant");
    const auto human = v.find("human_readable");
    // A reply without a variant gets the name sway, so a human_readable of "1.7" alone yields
    // "sway 1.7".
    return (variant != v.end() && variant->is_string() ? bytes(*variant, changed) : std::string("sway")) + " " +
           (human != v.end() && human->is_string() ? bytes(*human, changed) : std::string());
}

std::vector<std::string> parseBarIds(const std::string& reply) {
    bool changed = false;
    const json bars = lenient(reply, &changed);
    std::vector<std::string> out;
    // An unreadable reply gives an empty list, which SwayDesktop takes as having no bar.
    if (!bars.is_array()) return out;
    for (const json& b : bars)
        if (b.is_string()) out.push_back(bytes(b, changed));
    return out;
}

std::string parseBarMode(const std::string& reply) {
    bool changed = false;
    const json bar = lenient(reply, &changed);
    // An empty or malformed reply also reads as "dock", so a bar whose id is known always has a
    // mode.
    if (!bar.is_object()) return "dock";
    auto mode = bar.find("mode");
    return mode != bar.end() && mode->is_string() ? bytes(*mode, changed) : std::string("dock");
}

bool commandsSucceeded(const std::string& reply, std::string* error) {
    bool changed = false;
    json results = json::parse(protectInvalidUtf8(reply, &changed), nullptr, false);
    if (!results.is_array()) {
        if (error) *error = "sway's answer is not a list of results";
        return false;
    }
    // A reply holds one result per command, and the first without a true "success" decides the
    // outcome and supplies the error text. An empty list counts as success.
    for (const json& r : results) {
        auto ok = r.find("success");
        if (ok != r.end() && ok->is_boolean() && ok->get<bool>()) continue;
        if (error) *error = text(r, "error");
        return false;
    }
    return true;
}

}  // namespace wendrix::sway
