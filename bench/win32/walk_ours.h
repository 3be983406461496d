// The program's side of the Win32 walk benchmark, in a unit of its own: the program's
// headers and <windows.h> do not go together (the Linux build's Win32 names are the program's
// own, and the real headers define the same names as macros).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace walk_bench {

// Puts the program on the win32 backend with a form of its own (a plain window, no renderer)
// holding the main window's kind of list. Gives the form's window handle.
std::uintptr_t startProgram();
// SystemTaskList into that list, for the visible view (hidden false) or the hidden one.
void programWalk(bool hidden);
// The list's titles after the last walk (UTF-8).
std::vector<std::string> programTitles();
void stopProgram();

}  // namespace walk_bench
