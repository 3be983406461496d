/*
 * Runs the program's SystemTaskList on the win32 backend, into a sorted list box on a form kept
 * here between calls. startProgram must come first and stopProgram last, since the calls between
 * them use the form and list without a check.
 */
#include "walk_ours.h"

#include <memory>

#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_desktop.h"
#include "platform/winsys/winapi.h"
#include "tasks/task_list.h"

namespace walk_bench {
namespace {

std::unique_ptr<wendrix::Form> form;
wendrix::ListBox* list = nullptr;

}  // namespace

std::uintptr_t startProgram() {
    using namespace wendrix;
    setWindowSystem(makeWin32Desktop());
    setToolkit(nullptr);
    form = std::make_unique<Form>("frmWalkBench", "Wendrix walk bench", 3000, 2000);
    form->load();
    list = &form->add<ListBox>("lstTaskList", 0, 0, 1000, 1000, true);
    return form->hWnd();
}

void programWalk(bool hidden) {
    list->clear();
    wendrix::SystemTaskList(*form, *list, hidden ? wendrix::TASKS_HIDDEN : wendrix::TASKS_VISIBLE);
}

std::vector<std::string> programTitles() {
    std::vector<std::string> out;
    for (const auto& item : list->items()) out.push_back(item.text);
    return out;
}

void stopProgram() {
    form->unload();
    form.reset();
    // The list belongs to the form just destroyed, so the pointer must not outlive it.
    list = nullptr;
    wendrix::setWindowSystem(nullptr);
}

}  // namespace walk_bench
