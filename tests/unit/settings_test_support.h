// Helpers for the profile engine, profile library and settings tests: file bytes in and
// out of the test's private folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace wendrix::testing
