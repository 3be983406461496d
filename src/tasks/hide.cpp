#include "tasks/hide.h"

#include "core/app.h"
#include "core/errors.h"
#include "platform/os/app_info.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/winapi.h"
#include "tasks/task_walk.h"
#include "tasks/task_view.h"

namespace wendrix {
namespace {

// The title between double-quote characters, as the messages name it.
std::string quoted(const std::string& title) { return "\"" + title + "\""; }

// Whether the last ShowWindow was refused because the window belongs to a program with
// higher rights than ours (a program run as administrator, seen from a normal one).
bool refused() { return GetLastError() == ERROR_ACCESS_DENIED; }
// Whether it was not tried because the window does not answer (a program that hangs).
bool notResponding() { return GetLastError() == ERROR_TIMEOUT; }

void tellNotResponding(const std::string& title, const std::string& caption) {
    MsgBox("The task " + quoted(title) + " is not responding and was left alone.", MB_ICONWARNING | MB_OK,
           caption);
}

void tellRefused(const std::string& title, const char* what, const std::string& caption) {
    MsgBox("The task " + quoted(title) + " belongs to a program with higher rights and could not be " +
               what + ".",
           MB_ICONWARNING | MB_OK, caption);
}

}  // namespace

LONG HideWindow(const std::string& title, Flag hide, TaskView* view) {
    LONG result = 0;
    try {
        result = view ? view->showByTitle(title, hide != 0) : TaskView::showOnce(title, hide != 0);
    } catch (const RuntimeError& e) {
        if (view) view->aboutToWait();  // the report is a message box
        ErrReport("HIDETASK", "HideWindow", e.number(), e.description());
    }
    return result;
}

void TaskHideUnhide(const std::string& title, Flag hide, Flag quiet, TaskView* view) {
    HideOrUnhideTask(title, hide != 0, quiet != -1, view);
}

TaskOutcome HideOrUnhideTask(const std::string& title, bool hide, bool rebuild, TaskView* view) {
    const std::string& caption = App().title;
    // While a message is open the desktop goes on changing: the view reads it again after.
    auto aboutToWait = [view] {
        if (view) view->aboutToWait();
    };
    auto box = [&](const std::string& text, UINT style) {
        aboutToWait();
        return MsgBox(text, style, caption);
    };
    TaskOutcome outcome = TaskOutcome::LeftAlone;
    if (hide) {
        bool ask = title == "Program Manager";
        bool go = !ask || box("WARNING!  Are you sure you want to hide the Program Manager?",
                              MB_YESNO | MB_ICONWARNING) != IDNO;
        if (go) {
            SetLastError(0);
            if (HideWindow(title, kTrue, view) != 0) {
                outcome = TaskOutcome::Done;
            } else if (notResponding()) {
                aboutToWait();
                tellNotResponding(title, caption);
            } else if (refused()) {
                aboutToWait();
                tellRefused(title, "hidden", caption);
            } else {
                box("The task " + quoted(title) + " could not be found or is already hidden.",
                    MB_ICONWARNING | MB_OK);
            }
        }
        if (rebuild) ShowTasksAgain(TASKS_VISIBLE);
    } else {
        SetLastError(0);
        if (HideWindow(title, kFalse, view) != 0) {
            box("The task " + quoted(title) + " is already visible.", MB_ICONINFORMATION | MB_OK);
        } else if (notResponding()) {
            aboutToWait();
            tellNotResponding(title, caption);
        } else if (refused()) {
            aboutToWait();
            tellRefused(title, "shown", caption);
        } else {
            outcome = TaskOutcome::Done;
        }
        if (rebuild) ShowTasksAgain(TASKS_HIDDEN);
    }
    return outcome;
}

}  // namespace wendrix
