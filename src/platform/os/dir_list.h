// The directory listing behind LB_DIR, CB_DIR and DlgDirListComboBoxA.
#pragma once

#include <string>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

// The names matching a file specification (a path or name with * and ?), as a list box
// adds them: files by name, directories as [name], drives as [-x-], by the DDL_ flags.
std::vector<std::string> DirectoryListing(const std::string& fileSpec, UINT fileType);

// Makes the directory part of a file specification the current directory (what
// DlgDirListComboBoxA does); false when there is none or it cannot be entered.
bool EnterSpecDirectory(const std::string& fileSpec);

}  // namespace wendrix
