// Reading sway's layout tree: which nodes are windows, their order, where they are, and
// titles exactly as the clients gave them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sway/sway_tree.h"

namespace wendrix::sway {
namespace {

// A tree as sway 1.7 gives it, trimmed to the fields read: workspace 1 (focused) with a
// split holding a native and an XWayland window and a floating one; workspace "2: mail";
// the scratchpad with one window.
std::string sampleTree(const std::string& quotedTitle = "\"Editor\"") {
    // The title is spliced in as a finished JSON value, quotes included, so a caller can also pass
    // null or raw bytes. It belongs to window 6, the third in the parsed order.
    return R"({"id":1,"type":"root","name":"root","focus":[3,2147483647],"nodes":[
      {"id":2147483647,"type":"output","name":"__i3","nodes":[
        {"id":2147483646,"type":"workspace","name":"__i3_scratch","num":-1,"nodes":[],"focus":[20],
         "floating_nodes":[{"id":20,"type":"floating_con","name":"Scratch Note","pid":400,
           "app_id":"foot","shell":"xdg_shell","rect":{"x":10,"y":20,"width":300,"height":200},
           "marks":["_wendrix_hidden_20_t_0_0_1_31"],"sticky":false,"nodes":[]}]}]},
      {"id":3,"type":"output","name":"HEADLESS-1","focus":[4,9],"nodes":[
        {"id":4,"type":"workspace","name":"1","num":1,"focus":[7,5],"nodes":[
          {"id":5,"type":"con","name":null,"layout":"splitv","focus":[11,6],"nodes":[
            {"id":6,"type":"con","name":)" + quotedTitle + R"(,"pid":100,"app_id":"foot","shell":"xdg_shell",
             "rect":{"x":0,"y":0,"width":640,"height":400},"marks":[],"nodes":[]},
            {"id":11,"type":"con","name":"xterm","pid":101,"app_id":null,"shell":"xwayland","window":4194316,
             "window_properties":{"class":"XTerm","instance":"xterm","title":"xterm"},
             "rect":{"x":0,"y":400,"width":640,"height":400},"marks":[],"nodes":[]}]}],
         "floating_nodes":[{"id":7,"type":"floating_con","name":"Float","pid":102,"app_id":"calc",
           "shell":"xdg_shell","sticky":true,"focused":true,"rect":{"x":100,"y":120,"width":200,"height":100},
           "deco_rect":{"x":100,"y":95,"width":200,"height":25},"nodes":[]}]},
        {"id":9,"type":"workspace","name":"2: mail","num":2,"focus":[10],"nodes":[
          {"id":10,"type":"con","name":"Inbox","pid":103,"app_id":"mail","shell":"xdg_shell","nodes":[]}],
         "floating_nodes":[]}]}]})";
}

std::vector<std::uint64_t> ids(const Tree& t) {
    std::vector<std::uint64_t> out;
    for (const Window& w : t.windows) out.push_back(w.id);
    return out;
}

TEST(SwayTree, ViewsOnlyEachOnceFocusedWorkspaceFirstScratchpadLast) {
    // The order comes from the focus lists: the root's [3, 2147483647], the output's [4, 9],
    // workspace 1's [7, 5] and the split's [11, 6]. The "nodes" arrays would give another one,
    // with the scratchpad's output first and 6 before 11.
    const Tree t = parseTree(sampleTree());
    EXPECT_EQ(t.rootId, 1u);
    EXPECT_EQ(t.focusedWorkspace, "1");
    // Workspace 1 in focus order (the floating 7, then the split: 11 before 6), then
    // workspace 2, then the scratchpad. The split container 5 and the workspaces are no windows.
    EXPECT_EQ(ids(t), (std::vector<std::uint64_t>{7, 11, 6, 10, 20}));
}

TEST(SwayTree, WhereEachWindowIs) {
    const Tree t = parseTree(sampleTree());
    // The indexes below follow that order: 0 is Float, 1 xterm, 2 the editor, 3 Inbox and 4 the
    // scratchpad's note.
    const auto& w = t.windows;
    EXPECT_EQ(w[0].title, "Float");
    EXPECT_TRUE(w[0].floating);
    EXPECT_TRUE(w[0].sticky);
    EXPECT_EQ(w[0].rect.x, 100);
    EXPECT_EQ(w[0].rect.y, 120);
    // The height comes from deco_rect and is kept apart from rect, whose y of 120 already lies
    // below the bar. hideCommand subtracts the one from the other.
    EXPECT_EQ(w[0].titleBarHeight, 25);
    EXPECT_EQ(w[1].appId, "XTerm") << "an XWayland window's class stands for the app id";
    EXPECT_EQ(w[1].shell, "xwayland");
    EXPECT_EQ(w[1].pid, 101u);
    EXPECT_FALSE(w[1].floating);
    EXPECT_EQ(w[1].workspace, "1");
    EXPECT_EQ(w[1].workspaceNumber, 1);
    EXPECT_EQ(w[3].workspace, "2: mail");
    EXPECT_EQ(w[3].workspaceNumber, 2);
    EXPECT_FALSE(w[3].inScratchpad);
    EXPECT_TRUE(w[4].inScratchpad);
    // The scratchpad's internal name, __i3_scratch, is not passed on as a workspace. Where the
    // window came from is known only from its mark, which is why marks must be read here as well.
    EXPECT_EQ(w[4].workspace, "");
    EXPECT_EQ(w[4].marks, std::vector<std::string>{"_wendrix_hidden_20_t_0_0_1_31"});
}

TEST(SwayTree, TitlesComeBackByteForByte) {
    // JSON as sway writes it (json-c escapes quotes, backslashes, control characters and
    // slashes, and passes every other byte through, invalid UTF-8 included).
    const struct {
        // This is the raw JSON value as it stands in the reply, with its quotes and escapes; title
        // holds the bytes that must come out.
        std::string json;
        std::string title;
    } cases[] = {
        {R"("say \"hi\"")", "say \"hi\""},
        {R"("\"]; exec touch \/tmp\/owned")", "\"]; exec touch /tmp/owned"},
        {R"("');")", "');"},
        {R"("two\nlines")", "two\nlines"},
        {R"("back\\slash [con_id=1] kill")", "back\\slash [con_id=1] kill"},
        {"\"bad \xFF\xFE utf-8 \xC3\"", "bad \xFF\xFE utf-8 \xC3"},
        {"\"cut \xE6\x97\"", "cut \xE6\x97"},
        {"\"\xC0\xAF overlong\"", "\xC0\xAF overlong"},
        {"\"\xED\xA0\x80 surrogate\"", "\xED\xA0\x80 surrogate"},
        {"\"\xC3\x84rger \xE2\x80\x93 \xE6\x97\xA5\xF0\x9F\x98\x80\"", "\xC3\x84rger \xE2\x80\x93 \xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"null", ""},
    };
    // The invalid cases break UTF-8 in different ways: bytes that can never occur, E6 97 as a
    // three-byte character cut after two, C0 AF as an overlong slash, and ED A0 80 as an encoded
    // surrogate. The one with real letters and an emoji checks that valid characters of two, three
    // and four bytes pass unharmed.
    for (const auto& c : cases) {
        const Tree t = parseTree(sampleTree(c.json));
        // This must stop the case on failure, since the next lines index into the windows. It also
        // shows that a strange title neither drops a window nor adds one.
        ASSERT_EQ(t.windows.size(), 5u) << c.json;
        EXPECT_EQ(t.windows[2].title, c.title) << c.json;
        EXPECT_EQ(t.windows[0].title, "Float") << "the other titles are untouched";
    }
}

TEST(SwayTree, StandInsAreUndoneOnlyWhenTheyWereMade) {
    // A genuine U+10FF80 in valid text stays as it is.
    const std::string genuine = "\xF4\x8F\xBE\x80";
    EXPECT_EQ(parseTree(sampleTree("\"" + genuine + "\"")).windows[2].title, genuine);
    // The flag starts as true so that the check below proves it was set to false and not just left
    // alone.
    bool changed = true;
    EXPECT_EQ(protectInvalidUtf8("plain", &changed), "plain");
    EXPECT_FALSE(changed);
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string raw(1, static_cast<char>(b));
        EXPECT_EQ(restoreBytes(protectInvalidUtf8(raw)), raw) << b;
    }
}

TEST(SwayTree, NotATreeIsAnError) {
    EXPECT_THROW(parseTree("not json"), std::runtime_error);
    // Valid JSON of the wrong kind is an error just like broken text. An empty object is accepted
    // and simply holds no windows.
    EXPECT_THROW(parseTree("[1,2]"), std::runtime_error);
    EXPECT_TRUE(parseTree("{}").windows.empty());
}

TEST(SwayTree, VersionAndBars) {
    EXPECT_EQ(parseVersion(R"({"major":1,"minor":7,"patch":0,"human_readable":"1.7","variant":"sway"})"), "sway 1.7");
    // An error reply and text that is no JSON both give no version instead of an exception, so the
    // caller has one case to handle.
    EXPECT_EQ(parseVersion(R"({"error":"no"})"), std::nullopt);
    EXPECT_EQ(parseVersion("HTTP/1.1 400"), std::nullopt);
    // Bar ids get the same treatment as titles: the stray \xFF byte comes back unchanged.
    EXPECT_EQ(parseBarIds("[\"bar-0\",\"b\xFF\"]"), (std::vector<std::string>{"bar-0", "b\xFF"}));
    EXPECT_TRUE(parseBarIds("{}").empty());
    EXPECT_EQ(parseBarMode(R"({"id":"bar-0","mode":"invisible"})"), "invisible");
    // A bar configuration that names no mode counts as "dock".
    EXPECT_EQ(parseBarMode(R"({"id":"bar-0"})"), "dock");
}

TEST(SwayTree, CommandResults) {
    std::string error;
    EXPECT_TRUE(commandsSucceeded(R"([{"success":true},{"success":true}])"));
    // One failure among several results makes the whole answer false, even after a success, and
    // the error text is that of the command that failed.
    EXPECT_FALSE(commandsSucceeded(R"([{"success":true},{"success":false,"error":"No matching node."}])", &error));
    EXPECT_EQ(error, "No matching node.");
    // An unreadable reply counts as failure and does not throw; the error argument may be left
    // out.
    EXPECT_FALSE(commandsSucceeded("garbage"));
}

}  // namespace
}  // namespace wendrix::sway
