// The main window's task list as the tests on a desktop read it and pick from it.
#pragma once

#include <string>
#include <vector>

#include "ui/main/frm_main.h"

namespace wendrix::testsupport {

// The texts of the main window's list, in its order; none without a main window.
inline std::vector<std::string> listedTitles() {
    std::vector<std::string> out;
    if (FrmMain* main = mainWindow())
        for (const auto& item : main->lstTaskList.items()) out.push_back(item.text);
    return out;
}

// Selects the first item with exactly this text as a click would; false when none is listed.
inline bool selectListed(const std::string& title) {
    const auto items = listedTitles();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == title) {
            mainWindow()->lstTaskList.userSelect(static_cast<int>(i));
            return true;
        }
    return false;
}

}  // namespace wendrix::testsupport
