// Starting a program from a command line on POSIX systems, without a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wendrix {

// Splits a command line into words as a POSIX shell does (blanks separate words; single
// quotes, double quotes and backslashes quote), and nothing more: no variables, globbing,
// pipes, redirections or command separators. Nullopt for an unterminated quote, a trailing
// backslash or a line without words.
std::optional<std::vector<std::string>> splitCommandLine(const std::string& commandLine);

// Starts the program named by the first word, found on PATH, with the other words as its
// arguments. True once it runs; false when the line cannot be split or the program cannot be
// started. The child is reaped when it ends, so it never lingers as a zombie.
bool startProgramPosix(const std::string& commandLine);

}  // namespace wendrix
