#include "platform/dir_list.h"

namespace wendrix {

std::vector<std::string> DirectoryListing(const std::string&, UINT) { return {}; }

bool EnterSpecDirectory(const std::string&) { return false; }

}  // namespace wendrix
