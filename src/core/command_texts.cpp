// The usage and version texts.
#include "core/command_line.h"

#include "version.h"

namespace wendrix {

// Joins the three version macros with dots, so 2, 0 and 13 give "wendrix 2.0.13". The parts are
// not padded, and no line end is added: a caller that prints the text as a line of its own has to
// supply one.
std::string VersionText() {
    // std::to_string needs each macro to expand to a number; one defined as a quoted string would
    // not compile here.
    return "wendrix " + std::to_string(WENDRIX_VERSION_MAJOR) + "." + std::to_string(WENDRIX_VERSION_MINOR) +
           "." + std::to_string(WENDRIX_VERSION_PATCH);
}

// The whole help is one string literal, written as adjacent pieces that the compiler joins with
// nothing between them. Each piece therefore carries its own line feed, the last one too, so the
// result ends in a finished line, unlike VersionText and WindowsUsageText. Nothing here is derived
// from the options themselves: a new or changed option, or a new meaning of an exit status, has to
// be written in by hand, here and in WindowsUsageText where that lists it too.
std::string UsageText() {
    // Columns are made with spaces, so they hold in any fixed-width terminal. In the option list a
    // description starts after 21 characters: "  --list" takes 8 and is followed by 13 spaces, and
    // continuation lines begin with 21 spaces. $DISPLAY is printed as it stands, not replaced by
    // its value.
    return "Usage: wendrix [-display NAME] [--demo] [--verbose]\n"
           "       wendrix /autohide [--wait SECONDS] [--no-prompt]\n"
           "       wendrix --list [--hidden] [--json | --long]\n"
           "       wendrix --hide [--yes] [CHOICE...] [TITLE...]\n"
           "       wendrix --unhide [CHOICE...] [TITLE...]\n"
           "       wendrix --raise [CHOICE...] [TITLE]\n"
           "       wendrix --hide-active | --unhide-last\n"
           "       wendrix --background\n"
           "       wendrix --help | -h | --version\n"
           "\n"
           "Ketravo Wendrix lists the desktop's windows (tasks) and hides, unhides and raises them.\n"
           "Without options it opens its main window.\n"
           "\n"
           "  /autohide          hide every window of the AutoHide list, then end (any letter case);\n"
           "                     --wait: wait for the windows not yet open; --no-prompt: say\n"
           "                     what was not found on standard error, not in message boxes\n"
           "  --list             print the titles of the visible tasks, one a line, sorted\n"
           "  --hidden           with --list: the hidden tasks instead\n"
           "  --json             with --list: a JSON array of {title, visible, pid, program, id,\n"
           "                     class, desktop, x, y, width, height, machine} (null: not known)\n"
           "  --long             with --list: the same as aligned columns\n"
           "  --hide TITLE...    hide the window of each title (letter case ignored)\n"
           "  --yes              with --hide: hide \"Program Manager\" too\n"
           "  --unhide TITLE...  show each hidden window again\n"
           "  --raise TITLE      bring the window to the top\n"
           "  --hide-active      hide the window that has the keyboard focus (never the desktop,\n"
           "                     a panel or this program)\n"
           "  --unhide-last      show the window the program hid last; again: the one before\n"
           "  --background       start without a window: the keyboard shortcuts and the tray icon\n"
           "                     work; a second start shows the window\n"
           "CHOICE, for --hide, --unhide and --raise (a window must fit every one given):\n"
           "  --id ID            the window of that id (from --json or --long); acts on each id\n"
           "  --class NAME       windows of that class (WM_CLASS or app id; letter case ignored)\n"
           "  --pid N            windows of that process\n"
           "  --match MODE       how titles compare: exact, nocase, substring or regex\n"
           "                     (ECMAScript, letter case ignored); default: letter case\n"
           "                     ignored, the exact case first\n"
           "  --all              every window chosen, not the first; --unhide --all alone:\n"
           "                     every hidden task\n"
           "  --wait SECONDS     wait up to that long for each title's window to appear\n"
           "  -display NAME      the X display to use (default: $DISPLAY)\n"
           "  --demo             show the main window on a built-in pretend desktop\n"
           "  --verbose          say which desktop it manages (X11, sway, KDE, GNOME) and why\n"
           "  -h, --help         print this help and end\n"
           "  --version          print the version and end\n"
           "  --                 what follows is a title, even when it starts with -\n"
           "\n"
           "Exit status: 0 done; 1 a title not found or left alone (already hidden, already\n"
           "visible, hidden for --raise, Program Manager without --yes, for /autohide a title\n"
           "of its list), the output not written, no display, or the display lost; 2 a wrong\n"
           "command line.\n";
}

// The shorter help in the slash spelling. It lists the choice options in a few lines and sends the
// reader to wendrix --help for their meaning, so UsageText must go on explaining them. Lines are
// parted by carriage return and line feed, and the last one has no line end.
std::string WindowsUsageText() {
    // Tabs make the columns, reckoned with stops every eight characters. "Wendrix.exe" is 11 long,
    // so two tabs lead to 16 and then 24, where the lines that start with three tabs begin as
    // well. "Wendrix.exe /BACKGROUND" is 23 long and needs one tab; a command of 24 or more would
    // push its description to 32, as /RAISE "title" with its 26 does.
    return "Usage:\r\n"
           "Wendrix.exe\t\topen the main window\r\n"
           "Wendrix.exe /AUTOHIDE [/WAIT seconds] [/NO-PROMPT]\r\n"
           "\t\t\thide the windows of the AutoHide list\r\n"
           "Wendrix.exe /LIST [/HIDDEN] [/JSON]\r\n"
           "\t\t\tprint the visible (or hidden) tasks\r\n"
           "Wendrix.exe /HIDE [/YES] \"title\" ...\r\n"
           "\t\t\thide windows (/YES: \"Program Manager\" too)\r\n"
           "Wendrix.exe /UNHIDE \"title\" ...\r\n"
           "\t\t\tshow hidden windows again\r\n"
           "Wendrix.exe /RAISE \"title\"\tbring a window to the top\r\n"
           "\t\t\t/LIST also takes /LONG (columns); /HIDE, /UNHIDE\r\n"
           "\t\t\tand /RAISE take /ID id, /CLASS name, /PID n,\r\n"
           "\t\t\t/MATCH exact|nocase|substring|regex, /ALL and\r\n"
           "\t\t\t/WAIT seconds, as wendrix --help tells\r\n"
           "Wendrix.exe /BACKGROUND\tstart without a window (keys, tray)\r\n"
           "Wendrix.exe /HIDEACTIVE\thide the window in use\r\n"
           "Wendrix.exe /UNHIDELAST\tshow the window hidden last\r\n"
           "Wendrix.exe /?\t\tthis help\r\n"
           "\r\n"
           "The commands print to the console they are started from.\r\n"
           "Exit status: 0 done, 1 a title not found or left alone (already hidden,\r\n"
           "already visible, hidden for /RAISE, an /AUTOHIDE title), 2 a wrong command line.";
}

}  // namespace wendrix
