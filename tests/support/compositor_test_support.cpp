/*
 * Finds the test desktop's programs and folders from environment variables and starts the test
 * clients. Both starters pass one flag and value per title, then hold the caller until the
 * client's first line begins with "ready". The returned pointer owns the process, so dropping it
 * ends the client.
 */
#include "support/compositor_test_support.h"

#include <cstdlib>
#include <stdexcept>

namespace wendrix::compositortest {

namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, since a negative char from a UTF-8 title would index before the digits; "é" (c3
    // a9) gives "c3a9".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace

bool inTestDesktop(const char* flagVariable) {
    const char* flag = std::getenv(flagVariable);
    return flag && std::string(flag) == "1" && std::getenv("WAYLAND_DISPLAY");
}

std::string binary(const char* binVariable, const std::string& name) {
    const char* bin = std::getenv(binVariable);
    return std::string(bin ? bin : ".") + "/" + name;
}

std::string tempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR gives /tmp, so the result is an absolute path.
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

std::unique_ptr<Process> waylandClientAt(const std::string& program, const std::vector<std::string>& titles) {
    std::vector<std::string> argv{program};
    for (const std::string& t : titles) {
        argv.push_back("--title-hex");
        argv.push_back(hex(t));
    }
    auto p = std::make_unique<Process>(argv, std::vector<std::string>{"QT_QPA_PLATFORM=wayland"});
    const std::string line = p->readLine(15s);
    // readLine() gives an empty line on timeout or early exit, which also throws here; unwinding p
    // then kills the client.
    if (line.rfind("ready", 0) != 0) throw std::runtime_error("the Wayland client did not start");
    return p;
}

std::unique_ptr<Process> xwaylandClientAt(const std::string& program, const std::vector<std::string>& titles) {
    std::vector<std::string> argv{program};
    for (const std::string& t : titles) {
        argv.push_back("--title");
        argv.push_back(t);
    }
    auto p = std::make_unique<Process>(argv);
    const std::string line = p->readLine(15s);
    if (line.rfind("ready", 0) != 0) throw std::runtime_error("the X client did not start");
    return p;
}

int countTitled(const std::vector<Walked>& walked, const std::string& title, bool visible) {
    int n = 0;
    // Titles must match exactly, and hidden windows count only when visible is false.
    for (const Walked& w : walked) n += (w.title == title && w.visible == visible) ? 1 : 0;
    return n;
}

}  // namespace wendrix::compositortest
