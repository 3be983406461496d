// The command line's options on each platform, into a Command.
#include "core/command_line.h"

#include "platform/os/text.h"

namespace wendrix {

Command ParseCommandLine(const std::vector<std::string>& args) {
    Command c;
    bool commandGiven = false;
    bool optionsEnd = false;
    std::vector<std::string> words;
    auto usage = [&c](std::string error) {
        if (c.kind != CommandKind::UsageError) c.error = std::move(error);
        c.kind = CommandKind::UsageError;
    };
    auto setCommand = [&](CommandKind kind, const std::string& option) {
        if (commandGiven) usage("only one of --list, --hide, --unhide and --raise at a time (" + option + ")");
        else c.kind = kind;
        commandGiven = true;
    };
    bool help = false, version = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            words.push_back(a);
            continue;
        }
        if (a == "--") optionsEnd = true;
        else if (a == "--help" || a == "-h") help = true;
        else if (a == "--version") version = true;
        else if (a == "--demo") c.demo = true;
        else if (a == "--verbose") c.verbose = true;
        else if (a == "--list") setCommand(CommandKind::List, a);
        else if (a == "--hide") setCommand(CommandKind::Hide, a);
        else if (a == "--unhide") setCommand(CommandKind::Unhide, a);
        else if (a == "--raise") setCommand(CommandKind::Raise, a);
        else if (a == "--hidden") c.hidden = true;
        else if (a == "--json") c.json = true;
        else if (a == "--yes") c.yes = true;
        else if (a == "-display" || a == "--display") {
            if (i + 1 >= args.size() || args[i + 1].empty()) usage(a + " needs the name of a display, e.g. :0");
            else c.display = args[++i];
        } else if (a.starts_with("--display=")) {
            c.display = a.substr(10);
            if (c.display.empty()) usage("--display= needs the name of a display, e.g. :0");
        } else usage("unknown option " + a);
    }
    if (c.kind == CommandKind::UsageError) return c;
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
    else if (c.kind == CommandKind::List && !words.empty()) usage("--list takes no title");
    else if ((c.kind == CommandKind::Hide || c.kind == CommandKind::Unhide) && words.empty())
        usage(std::string(c.kind == CommandKind::Hide ? "--hide" : "--unhide") + " needs at least one title");
    else if (c.kind == CommandKind::Raise && words.size() != 1) usage("--raise takes one title");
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
    auto usage = [&c](std::string error) {
        c.kind = CommandKind::UsageError;
        c.error = std::move(error);
        return c;
    };
    if (is(first, "/LIST")) c.kind = CommandKind::List;
    else if (is(first, "/HIDE")) c.kind = CommandKind::Hide;
    else if (is(first, "/UNHIDE")) c.kind = CommandKind::Unhide;
    else if (is(first, "/RAISE")) c.kind = CommandKind::Raise;
    else if (!is(first, "/AUTOHIDE")) return usage("unknown argument " + first);
    else if (args.size() > 1) return usage("/AUTOHIDE takes no title");
    else {
        c.rest = first;  // the AutoHide pass
        return c;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (is(a, "/?")) {
            Command help;
            help.kind = CommandKind::Help;
            return help;
        }
        if (c.kind == CommandKind::List && is(a, "/HIDDEN")) c.hidden = true;
        else if (c.kind == CommandKind::List && is(a, "/JSON")) c.json = true;
        else if (c.kind == CommandKind::Hide && is(a, "/YES")) c.yes = true;
        else if (c.kind != CommandKind::List) c.titles.push_back(a);
        else return usage("/LIST takes /HIDDEN and /JSON only, not " + a);
    }
    if ((c.kind == CommandKind::Hide || c.kind == CommandKind::Unhide) && c.titles.empty())
        return usage(std::string(c.kind == CommandKind::Hide ? "/HIDE" : "/UNHIDE") + " needs at least one title");
    if (c.kind == CommandKind::Raise && c.titles.size() != 1) return usage("/RAISE takes one title");
    return c;
}

}  // namespace wendrix
