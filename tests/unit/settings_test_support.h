// Helpers for the profile engine, profile library and settings tests: file bytes in and
// out of the test's private folder, and a bench whose profile calls reach real files.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/profile/profile_api.h"
#include "platform/winsys/winapi.h"
#include "support/desktop_fixture.h"
#ifndef _WIN32
#include "platform/profile/profile_engine.h"
#endif

namespace wendrix::testing {

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names in a folder that start with "." (where temporary files would be left).
inline int hiddenFiles(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().front() == '.') ++n;
    return n;
}

// A buffer of NUL-separated names as a readable text: "A|B|" for "A\0B\0".
inline std::string showNuls(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\0') c = '|';
    return out;
}

// The desktop bench with the platform's own profile calls: on Linux our engine, with its
// win.ini in the test's folder (as every desktop bench has it); on Windows the real calls, whose win.ini section
// kWinSection the test may use and loses at its end.
class ProfileFilesTest : public DesktopTest {
protected:
    static constexpr const char* kWinSection = "WendrixTest";

    void SetUp() override {
        DesktopTest::SetUp();  // on Linux, with our engine's win.ini in the test's folder
        WriteProfileStringA(kWinSection, nullptr, nullptr);
        file = (dir / "test.ini").string();
    }
    void TearDown() override {
        WriteProfileStringA(kWinSection, nullptr, nullptr);
        DesktopTest::TearDown();
    }
    // The procedure names of the error boxes shown so far, and their error numbers.
    std::vector<std::pair<std::string, LONG>> reports() const {
        std::vector<std::pair<std::string, LONG>> out;
        for (const auto& box : boxes()) {
            const size_t p = box.text.find("Procedure: ") + 11;
            const size_t n = box.text.find("error number ") + 13;
            out.emplace_back(box.text.substr(p, box.text.find('\r', p) - p),
                             std::stol(box.text.substr(n)));
        }
        return out;
    }

    std::string file;
};

}  // namespace wendrix::testing
