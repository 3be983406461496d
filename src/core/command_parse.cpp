// The command line's options on each platform, into a Command.
#include "core/command_line.h"

#include <charconv>
#include <regex>

#include "platform/os/text.h"

namespace wendrix {
namespace {

// The options of scripts, spelled alike on both platforms but for the prefix ("--id" on
// Linux, "/ID" in any letter case on Windows). Whether `name` is one, and whether it takes
// a value.
enum class Takes { Nothing, Value, NotOne };
// Names come here without their prefix. The answer decides whether the parser also uses up the
// next argument: in "--all Editor" the word Editor stays a title, in "--id 5" the 5 is the
// option's value.
Takes scriptOption(const std::string& name) {
    for (const char* flag : {"all", "long", "no-prompt"})
        if (text::equalsIgnoreCase(name, flag)) return Takes::Nothing;
    // A name listed here needs its branch in takeScriptOption too; without one it would be
    // accepted and change nothing.
    for (const char* valued : {"id", "class", "pid", "match", "wait"})
        if (text::equalsIgnoreCase(name, valued)) return Takes::Value;
    return Takes::NotOne;
}

// The whole text has to be a number from 0 to `max`: "12x" stops before the end, an empty text or
// "+5" does not parse, and "-1" fails the range test. `out` may be written even when the result is
// false, so use it only after true.
bool number(const std::string& s, long long max, long long& out) {
    const char* end = s.data() + s.size();
    const auto [at, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && at == end && out >= 0 && out <= max;
}

// Takes one script option into the command; an error text when its value is wrong.
std::string takeScriptOption(Command& c, const std::string& name, const std::string& value,
                             const std::string& spelled) {
    long long n = 0;
    // The flags are tested before the check for an empty value because they come with none. The
    // branches after that check can rely on a value that is not empty.
    if (text::equalsIgnoreCase(name, "all")) c.all = true;
    else if (text::equalsIgnoreCase(name, "long")) c.longList = true;
    else if (text::equalsIgnoreCase(name, "no-prompt")) c.noPrompt = true;
    else if (value.empty()) return spelled + " needs a value";
    else if (text::equalsIgnoreCase(name, "id")) c.ids.push_back(value);
    else if (text::equalsIgnoreCase(name, "class")) c.classes.push_back(value);
    else if (text::equalsIgnoreCase(name, "pid")) {
        // The limit is the largest DWORD, so the cast below loses nothing: 4294967295 passes,
        // 4294967296 is refused.
        if (!number(value, 0xFFFFFFFFLL, n) || n == 0) return spelled + " needs a process id, not " + value;
        c.pids.push_back(static_cast<DWORD>(n));
    } else if (text::equalsIgnoreCase(name, "wait")) {
        if (!number(value, 86400, n)) return spelled + " needs a number of seconds (0 to 86400), not " + value;
        c.waitSeconds = static_cast<int>(n);
    } else if (text::equalsIgnoreCase(name, "match")) {
        // No word selects TitleMatch::Rule, so this flag is what records that the option was
        // given. It alone makes ChoosesBySelectors true. When the option is repeated, the last
        // value holds.
        c.matchGiven = true;
        if (text::equalsIgnoreCase(value, "exact")) c.match = TitleMatch::Exact;
        else if (text::equalsIgnoreCase(value, "nocase")) c.match = TitleMatch::NoCase;
        else if (text::equalsIgnoreCase(value, "substring")) c.match = TitleMatch::Substring;
        else if (text::equalsIgnoreCase(value, "regex")) c.match = TitleMatch::Regex;
        else return spelled + " takes exact, nocase, substring or regex, not " + value;
    }
    // Empty means the option was taken. An unknown name would also end here, so callers ask
    // scriptOption first or pass a fixed name.
    return {};
}

// What both platforms check once every option is read; an error text, or empty. `p` is the
// platform's prefix of an option ("--" or "/").
std::string checkCommand(Command& c, const std::string& p) {
    // Spells an option as the user of that platform types it: "match" becomes "--match" or
    // "/MATCH".
    auto up = [&p](const char* name) { return p == "/" ? "/" + text::toUpper(name) : p + name; };
    const bool acts = c.kind == CommandKind::Hide || c.kind == CommandKind::Unhide || c.kind == CommandKind::Raise;
    // Narrower than ChoosesBySelectors: --all and --match are left out, because neither says which
    // windows are meant. The check for missing titles below depends on this difference.
    const bool selectors = !c.ids.empty() || !c.classes.empty() || !c.pids.empty();
    const bool autoHide = c.kind == CommandKind::Window && !c.rest.empty();
    // The AutoHide word has a slash on both platforms, so `up`, which would give "--autohide",
    // cannot spell it.
    if (c.noPrompt && !autoHide) return up("no-prompt") + " goes with " + (p == "/" ? "/AUTOHIDE" : "/autohide");
    if (c.longList && c.kind != CommandKind::List) return up("long") + " goes with " + up("list");
    if (c.longList && c.json) return up("long") + " and " + up("json") + " are two forms of the list: one of them";
    // A wait counts only above zero, so "--list --wait 0" passes while "--list --wait 5" is
    // refused. The AutoHide pass may wait, but may not choose windows.
    if (!acts && (selectors || c.all || c.matchGiven || (c.waitSeconds > 0 && !autoHide)))
        return up("id") + ", " + up("class") + ", " + up("pid") + ", " + up("match") + ", " + up("all") + " and " +
               up("wait") + " go with " + up("hide") + ", " + up("unhide") + " and " + up("raise");
    // Each pattern is compiled here just to test it. SelectorCommand compiles it again for the
    // run, where RunTaskCommand catches RuntimeError only, so a title such as "(" has to be turned
    // into a usage error now.
    if (c.match == TitleMatch::Regex) {
        for (const std::string& t : c.titles) {
            try {
                std::regex(t, std::regex::ECMAScript);
            } catch (const std::regex_error&) {
                return "not a regular expression: " + t;
            }
        }
    }
    if (c.kind == CommandKind::Raise && c.all) return up("raise") + " brings one window to the top, not " + up("all");
    // "--unhide --all" may stand without a title and then means every hidden window. "--hide
    // --all" may not, as it would hide every window on the desktop.
    if ((c.kind == CommandKind::Hide || c.kind == CommandKind::Unhide) && c.titles.empty() && !selectors &&
        !(c.kind == CommandKind::Unhide && c.all))
        return up(c.kind == CommandKind::Hide ? "hide" : "unhide") + " needs at least one title (or " + up("id") +
               ", " + up("class") + ", " + up("pid") + ")";
    // A second title is refused even beside selectors. No title at all is accepted when an id,
    // class or process names the window, as in "--raise --id 5".
    if (c.kind == CommandKind::Raise && (c.titles.size() > 1 || (c.titles.empty() && !selectors)))
        return up("raise") + " takes one title";
    return {};
}

}  // namespace

// The wait is not counted, since runTurns gives it to both ways of choosing windows.
bool ChoosesBySelectors(const Command& c) {
    return !c.ids.empty() || !c.classes.empty() || !c.pids.empty() || c.all || c.matchGiven;
}

// Works in stages: the loop reads options and sets plain words aside, then the options are checked
// against the command, then the words become titles or `rest`, and checkCommand runs last because
// it looks at both.
Command ParseCommandLine(const std::vector<std::string>& args) {
    Command c;
    bool commandGiven = false;
    bool optionsEnd = false;
    // Words wait here because the command may follow them: "Editor --hide" stores Editor first and
    // makes it a title once the kind is known.
    std::vector<std::string> words;
    auto usage = [&c](std::string error) {
        if (c.kind != CommandKind::UsageError) c.error = std::move(error);
        c.kind = CommandKind::UsageError;
    };
    auto setCommand = [&](CommandKind kind, const std::string& option) {
        if (commandGiven) usage("only one of --list, --hide, --unhide, --raise, --hide-active and --unhide-last at a time (" + option + ")");
        else c.kind = kind;
        commandGiven = true;
    };
    bool help = false, version = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument, a lone "-" and whatever follows "--" are words, so "--hide -- -notes"
        // hides a window titled "-notes". "/autohide" is a word too, as it has no leading dash.
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            words.push_back(a);
            continue;
        }
        if (a == "--") optionsEnd = true;
        else if (a == "--help" || a == "-h") help = true;
        else if (a == "--version") version = true;
        else if (a == "--demo") c.demo = true;
        else if (a == "--verbose") c.verbose = true;
        else if (a == "--background") c.background = true;
        else if (a == "--list") setCommand(CommandKind::List, a);
        else if (a == "--hide") setCommand(CommandKind::Hide, a);
        else if (a == "--unhide") setCommand(CommandKind::Unhide, a);
        else if (a == "--raise") setCommand(CommandKind::Raise, a);
        else if (a == "--hide-active") setCommand(CommandKind::HideActive, a);
        else if (a == "--unhide-last") setCommand(CommandKind::UnhideLast, a);
        else if (a == "--hidden") c.hidden = true;
        else if (a == "--json") c.json = true;
        else if (a == "--yes") c.yes = true;
        else if (a == "-display" || a == "--display") {
            if (i + 1 >= args.size() || args[i + 1].empty()) usage(a + " needs the name of a display, e.g. :0");
            else c.display = args[++i];
        } else if (a.starts_with("--display=")) {
            // "--display=" is 10 characters long, so "--display=:1" leaves ":1".
            c.display = a.substr(10);
            if (c.display.empty()) usage("--display= needs the name of a display, e.g. :0");
        } else if (a.starts_with("--") && a.substr(0, a.find('=')) == text::toLower(a.substr(0, a.find('='))) &&
                   scriptOption(a.substr(2, a.find('=') - 2)) != Takes::NotOne) {
            // --name VALUE or --name=VALUE
            const size_t equals = a.find('=');
            // For "--id=0x1a" `equals` is 4 and the name is the 2 characters after the dashes.
            // Without "=" the count is huge and substr stops at the end of the text. The condition
            // above has already insisted on lower case, which scriptOption itself ignores.
            const std::string name = a.substr(2, equals - 2);
            std::string value;
            // Only the first "=" divides, so "--class=a=b" gives the value "a=b".
            if (equals != std::string::npos) value = a.substr(equals + 1);
            else if (scriptOption(name) == Takes::Value && i + 1 < args.size()) value = args[++i];
            if (scriptOption(name) == Takes::Nothing && equals != std::string::npos) usage("--" + name + " takes no value");
            else if (std::string e = takeScriptOption(c, name, value, "--" + name); !e.empty()) usage(e);
        } else usage("unknown option " + a);
    }
    if (c.kind == CommandKind::UsageError) return c;
    // Help wins over --version and skips the checks below, so "--help --json" still shows the
    // help.
    if (help) {
        c.kind = CommandKind::Help;
        return c;
    }
    if (version) {
        c.kind = CommandKind::Version;
        return c;
    }
    if (c.kind != CommandKind::List && (c.hidden || c.json)) usage("--hidden and --json go with --list");
    else if (c.kind != CommandKind::Hide && c.yes) usage("--yes goes with --hide");
    else if (c.kind != CommandKind::Window && c.background) usage("--background starts the program; it takes no command");
    else if (c.kind == CommandKind::List && !words.empty()) usage("--list takes no title");
    else if ((c.kind == CommandKind::HideActive || c.kind == CommandKind::UnhideLast) && !words.empty())
        usage(std::string(c.kind == CommandKind::HideActive ? "--hide-active" : "--unhide-last") + " takes no title");
    if (c.kind == CommandKind::UsageError) return c;
    if (c.kind == CommandKind::Window) {
        // The main window takes no word, the AutoHide pass its own one: anything else is a
        // mistake that must not open a window a script would wait on.
        if (words.size() == 1 && text::equalsIgnoreCase(words[0], "/autohide")) c.rest = words[0];
        else if (words.size() > 1 && text::equalsIgnoreCase(words[0], "/autohide")) usage("/autohide takes no title");
        else if (!words.empty()) usage("unknown argument " + words[0]);
    } else {
        c.titles = std::move(words);
    }
    if (c.kind == CommandKind::UsageError) return c;
    if (std::string e = checkCommand(c, "--"); !e.empty()) {
        usage(e);
        c.titles.clear();
    }
    return c;
}

Command ParseWindowsCommandLine(const std::vector<std::string>& args) {
    auto is = [](const std::string& arg, const char* name) { return text::equalsIgnoreCase(arg, name); };
    Command c;
    if (args.empty()) return c;
    const std::string& first = args.front();
    if (is(first, "/?")) {
        c.kind = CommandKind::Help;
        return c;
    }
    if (is(first, "/BACKGROUND") && args.size() == 1) {
        c.background = true;  // the program without its window, its keys and tray on
        return c;
    }
    // Returns a copy of the command, so `return usage(...)` ends the parse at the first mistake.
    auto usage = [&c](std::string error) {
        c.kind = CommandKind::UsageError;
        c.error = std::move(error);
        return c;
    };
    if (is(first, "/LIST")) c.kind = CommandKind::List;
    else if (is(first, "/HIDE")) c.kind = CommandKind::Hide;
    else if (is(first, "/UNHIDE")) c.kind = CommandKind::Unhide;
    else if (is(first, "/RAISE")) c.kind = CommandKind::Raise;
    else if (is(first, "/HIDEACTIVE")) c.kind = CommandKind::HideActive;
    else if (is(first, "/UNHIDELAST")) c.kind = CommandKind::UnhideLast;
    else if (!is(first, "/AUTOHIDE")) return usage("unknown argument " + first);
    else {
        c.rest = first;  // the AutoHide pass, which takes /WAIT and /NO-PROMPT only
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            // Starts as a refusal, which a recognised switch replaces with its own result. A /WAIT
            // at the end passes an empty value and is told that it needs one.
            std::string e = "/AUTOHIDE takes no title";
            if (is(a, "/NO-PROMPT")) e = takeScriptOption(c, "no-prompt", "", "/NO-PROMPT");
            else if (is(a, "/WAIT")) e = takeScriptOption(c, "wait", i + 1 < args.size() ? args[++i] : "", "/WAIT");
            if (!e.empty()) return usage(e);
        }
        return c;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (is(a, "/?")) {
            // A fresh Command, so nothing read before the /? goes along with the help.
            Command help;
            help.kind = CommandKind::Help;
            return help;
        }
        const Takes takes = a.starts_with("/") ? scriptOption(a.substr(1)) : Takes::NotOne;
        if (c.kind == CommandKind::HideActive || c.kind == CommandKind::UnhideLast)
            return usage(std::string(c.kind == CommandKind::HideActive ? "/HIDEACTIVE" : "/UNHIDELAST") +
                         " takes nothing more, not " + a);
        // Each switch is tested together with its command. After /HIDE, /UNHIDE or /RAISE, a word
        // that fits no branch is a title, even with a leading slash.
        if (c.kind == CommandKind::List && is(a, "/HIDDEN")) c.hidden = true;
        else if (c.kind == CommandKind::List && is(a, "/JSON")) c.json = true;
        else if (c.kind == CommandKind::List && is(a, "/LONG")) c.longList = true;
        else if (c.kind == CommandKind::Hide && is(a, "/YES")) c.yes = true;
        else if (c.kind != CommandKind::List && takes != Takes::NotOne) {
            const std::string value = takes == Takes::Value && i + 1 < args.size() ? args[++i] : std::string();
            if (std::string e = takeScriptOption(c, a.substr(1), value, text::toUpper(a)); !e.empty()) return usage(e);
        } else if (c.kind != CommandKind::List) c.titles.push_back(a);
        else return usage("/LIST takes /HIDDEN, /JSON and /LONG only, not " + a);
    }
    // Has to follow the loop, since it counts the titles: /HIDE alone is refused here.
    if (std::string e = checkCommand(c, "/"); !e.empty()) return usage(e);
    return c;
}

}  // namespace wendrix
