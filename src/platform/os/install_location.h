// Where the program is installed, and whether the user may write there: asked of the system
// (permissions, ACLs, read-only file systems), never by making and removing a probe file.
#pragma once

#include <string>
#include <vector>

namespace wendrix {

// Whether a program in this folder is an installed one, whose settings belong in each
// user's own folder and never beside it: on Linux a folder under those a package manager
// installs into (/usr, /opt, /bin, /sbin, /lib*, /etc, and the trees of snap, Flatpak, Nix
// and Guix), links resolved; on Windows a folder under Program Files or the Windows folder.
bool IsSystemProgramFolder(const std::string& folder);
// The same against given system folders, for tests.
bool IsSystemProgramFolder(const std::string& folder, const std::vector<std::string>& systemFolders);

// Whether the user may make new files in the folder, and write the existing file.
bool FolderWritable(const std::string& folder);
bool FileWritable(const std::string& file);

}  // namespace wendrix
