// The profile probe: runs a script of profile calls against the real Windows API and prints
// each result, so that another profile engine can be compared with it call by call.
//
// Usage: wendrix_profile_probe SCRIPT. One call a line, fields separated by tabs; "#" starts
// a comment line. \N in a field is a null pointer; \t \n \r \\ and \xHH are escapes. A file
// name starting with "/" is a Unix path and is reached through drive Z:.
//
//   private-read   SECTION KEY DEFAULT SIZE FILE   -> COUNT <tab> BUFFER
//   private-write  SECTION KEY VALUE FILE          -> RESULT
//   win-read       SECTION KEY DEFAULT SIZE        -> COUNT <tab> BUFFER
//   win-read-int   SECTION KEY DEFAULT             -> RESULT
//   win-write      SECTION KEY VALUE               -> RESULT
//   dump           FILE                            -> the file's bytes
//
// BUFFER is the first COUNT + 2 bytes of the buffer (at most SIZE), escaped: the text and
// the NUL (or two) that end it. The buffer is filled with 0xFF before each call.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::optional<std::string> unescape(const std::string& field) {
    if (field == "\\N") return std::nullopt;
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        if (c == 't') out += '\t';
        else if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 'x' && i + 2 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

std::string escape(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out;
}

std::string windowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

const char* ptr(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

std::string bufferResult(DWORD count, const std::vector<char>& buffer) {
    const size_t shown = std::min<size_t>(buffer.size(), size_t(count) + 2);
    return std::to_string(count) + "\t" + escape(std::string(buffer.data(), shown));
}

std::string run(const std::vector<std::optional<std::string>>& f) {
    const std::string op = f.empty() || !f[0] ? "" : *f[0];
    auto arg = [&](size_t i) { return i < f.size() ? f[i] : std::nullopt; };
    if (op == "private-read" && f.size() == 6) {
        std::vector<char> buffer(std::stoul(*f[4]), '\xFF');
        const DWORD n = GetPrivateProfileStringA(ptr(arg(1)), ptr(arg(2)), ptr(arg(3)), buffer.data(),
                                                 static_cast<DWORD>(buffer.size()),
                                                 windowsPath(*f[5]).c_str());
        return bufferResult(n, buffer);
    }
    if (op == "private-write" && f.size() == 5)
        return std::to_string(WritePrivateProfileStringA(ptr(arg(1)), ptr(arg(2)), ptr(arg(3)),
                                                         windowsPath(*f[4]).c_str()));
    if (op == "win-read" && f.size() == 5) {
        std::vector<char> buffer(std::stoul(*f[4]), '\xFF');
        const DWORD n = GetProfileStringA(ptr(arg(1)), ptr(arg(2)), ptr(arg(3)), buffer.data(),
                                          static_cast<DWORD>(buffer.size()));
        return bufferResult(n, buffer);
    }
    if (op == "win-read-int" && f.size() == 4)
        return std::to_string(GetProfileIntA(ptr(arg(1)), ptr(arg(2)), std::stoi(*f[3])));
    if (op == "win-write" && f.size() == 4)
        return std::to_string(WriteProfileStringA(ptr(arg(1)), ptr(arg(2)), ptr(arg(3))));
    if (op == "dump" && f.size() == 2) {
        std::ifstream in(windowsPath(*f[1]), std::ios::binary);
        if (!in) return "(no file)";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return escape(bytes.str());
    }
    return "(bad line)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wendrix_profile_probe SCRIPT\n";
        return 2;
    }
    std::ifstream script(windowsPath(argv[1]), std::ios::binary);
    if (!script) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::optional<std::string>> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(unescape(field));
        std::cout << run(fields) << "\n";
    }
    return 0;
}
