#include "tasks/task_list.h"

#include <string>
#include <vector>

#include "core/errors.h"

namespace wendrix {

void SystemTaskList(Form& form, ListControl& list, short mode) {
    (void)form;
    std::vector<WalkedTask> walked;
    WENDRIX_TRAP("system", "SystemTaskList", { WalkTasks(walked); })
    std::vector<std::string> titles;
    for (WalkedTask& task : walked)
        if (InView(task, static_cast<TasksMode>(mode))) titles.push_back(std::move(task.title));
    list.addItems(titles);
}

}  // namespace wendrix
