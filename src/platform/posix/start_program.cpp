#include "platform/posix/start_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>

extern char** environ;

namespace wendrix {

std::optional<std::vector<std::string>> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun (also an empty one, as in '')
    const size_t n = commandLine.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = commandLine[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '\\') {
            if (i + 1 == n) return std::nullopt;
            ++i;
            if (commandLine[i] != '\n') {  // backslash-newline joins lines
                word += commandLine[i];
                inWord = true;
            }
        } else if (c == '\'') {
            const size_t end = commandLine.find('\'', i + 1);
            if (end == std::string::npos) return std::nullopt;
            word.append(commandLine, i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                if (i == n) return std::nullopt;
                const char d = commandLine[i];
                if (d == '"') break;
                // Inside double quotes a backslash quotes only these; otherwise it is kept.
                if (d == '\\' && i + 1 < n &&
                    std::string_view("\"\\$`\n").find(commandLine[i + 1]) != std::string_view::npos) {
                    ++i;
                    if (commandLine[i] != '\n') word += commandLine[i];
                } else {
                    word += d;
                }
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) return std::nullopt;
    return words;
}

bool startProgramPosix(const std::string& commandLine) {
    auto words = splitCommandLine(commandLine);
    if (!words || words->front().empty()) return false;
    std::vector<char*> argv;
    for (auto& w : *words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // The program starts as its own process group with a clean signal state, independent of
    // the terminal and of signals blocked in our threads.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return false;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;  // glibc reports a failed exec (not found, not executable) here

    // Reap the child when it ends, without touching the process's SIGCHLD handling.
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the program runs all the same; it may linger as a zombie.
    }
    return true;
}

}  // namespace wendrix
