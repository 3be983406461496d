// Runs one fixed list of profile operations and prints every result and every file after
// it, so that our Linux engine can be compared with the Windows calls (under Wine):
//
//   profile_diff FOLDER          (FOLDER exists and is empty; the files are made in it)
//
// Built for Linux it calls wendrix::ProfileEngine (win.ini in FOLDER/profile), built for
// Windows the real API. Lines that start with "info:" show behaviour in which the two are
// known to differ (compare.sh prints them but does not compare them): mostly Wine
// rewriting a whole file in its own layout, where Windows and our engine change only the
// lines concerned.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
using Count = DWORD;
#else
#include "platform/profile/profile_engine.h"
using Count = wendrix::DWORD;
#endif

namespace {

std::string folder;
#ifndef _WIN32
wendrix::ProfileEngine* engine = nullptr;
#endif

std::string path(const char* name) {
#ifdef _WIN32
    return folder + "\\" + name;
#else
    return folder + "/" + name;
#endif
}

std::string shown(const char* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        char hex[8];
        if (c == 0) out += "\\0";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (c < 32 || c > 126) { std::snprintf(hex, sizeof hex, "\\x%02x", c); out += hex; }
        else out += static_cast<char>(c);
    }
    return out;
}
std::string shown(const char* s) { return s ? "'" + shown(s, std::strlen(s)) + "'" : "null"; }

void putFile(const char* name, const std::string& bytes) {
    if (FILE* f = std::fopen(path(name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string fileText(const char* name) {
    FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return "(missing)";
    std::string bytes;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    return "'" + shown(bytes.data(), bytes.size()) + "'";
}

Count getString(const char* s, const char* k, const char* d, char* b, Count n, const char* file) {
#ifdef _WIN32
    return file ? ::GetPrivateProfileStringA(s, k, d, b, n, file) : ::GetProfileStringA(s, k, d, b, n);
#else
    return file ? engine->GetPrivateProfileStringA(s, k, d, b, n, file) : engine->GetProfileStringA(s, k, d, b, n);
#endif
}
int writeString(const char* s, const char* k, const char* v, const char* file) {
#ifdef _WIN32
    return file ? ::WritePrivateProfileStringA(s, k, v, file) : ::WriteProfileStringA(s, k, v);
#else
    return file ? engine->WritePrivateProfileStringA(s, k, v, file) : engine->WriteProfileStringA(s, k, v);
#endif
}
int getInt(const char* s, const char* k, int d) {
#ifdef _WIN32
    return static_cast<int>(::GetProfileIntA(s, k, d));
#else
    return static_cast<int>(engine->GetProfileIntA(s, k, d));
#endif
}

// One operation: 'f' put a file, 'g' read, 'l' read and show the whole buffer (the bytes a
// read leaves alone are '#'), 'w' write, 'i' read an integer (win.ini).
// A null file means win.ini (its section WendrixDiff only, whose file is not shown).
struct Op {
    bool compared;
    char kind;
    const char* file;
    const char* section;
    const char* key;
    const char* text;  // the default, the value, or the file's bytes
    Count size;
};

// Files in the layout all three write (key=value, CR LF, no blank lines), for the writes.
const char* const kCanonical =
    "; settings\r\n[Options]\r\nSaveSettings=1\r\nAlwaysOnTop=0\r\n[Settings]\r\n"
    "WinMain=2715, 2760, 4455, 2775\r\n[AutoHide]\r\nProgram1=Untitled - Notepad\r\n"
    "Program2=Calculator\r\n";
const char* const kReading =
    "[Spaced]\r\n  k1 = v1  \r\nquoted=\"  in  \"\r\nsingle='x'\r\nmismatch=\"x'\r\nempty=\r\n"
    "noeq\r\n[E]x]\r\nk=v\r\n[Trail] junk\r\nt=1\r\n[NoClose\r\nn=2\r\n[dup]\r\na=1\r\n[DUP]\r\nb=2\r\n"
    "[Keyless]\r\n; c=1\r\n[\xC3\x84]\r\n\xC3\xB6=1\r\n";

const Op kOps[] = {
    {true, 'f', "read.ini", nullptr, nullptr, kReading, 0},
    {true, 'g', "read.ini", "Spaced", "k1", "d", 192},
    {true, 'g', "read.ini", "spaced", "K1", "d", 192},
    {true, 'g', "read.ini", "Spaced", " k1 ", "d", 192},
    {true, 'g', "read.ini", "Spaced", "quoted", "d", 192},
    {true, 'g', "read.ini", "Spaced", "single", "d", 192},
    {true, 'g', "read.ini", "Spaced", "mismatch", "d", 192},
    {true, 'g', "read.ini", "Spaced", "empty", "d", 192},
    {true, 'g', "read.ini", "Spaced", "noeq", "d", 192},
    {true, 'g', "read.ini", "Spaced", "missing", "dflt  ", 192},
    {true, 'g', "read.ini", "Spaced", "missing", "  lead", 192},
    {true, 'g', "read.ini", "Spaced", "missing", nullptr, 192},
    {true, 'g', "read.ini", "Spaced", "quoted", "d", 4},
    {true, 'g', "read.ini", "Spaced", "missing", "abcdef", 3},
    {true, 'g', "read.ini", "Spaced", "k1", "d", 1},
    {true, 'g', "read.ini", "E]x", "k", "d", 192},
    {true, 'g', "read.ini", "Trail", "t", "d", 192},
    {true, 'g', "read.ini", "Trail", "n", "d", 192},
    {true, 'g', "read.ini", "dup", "a", "d", 192},
    {true, 'g', "read.ini", "DUP", "b", "d", 192},
    {true, 'g', "read.ini", "Spaced", nullptr, "", 255},
    {true, 'g', "read.ini", "Keyless", nullptr, "none ", 255},
    {true, 'g', "read.ini", "Missing", nullptr, "none ", 255},
    {true, 'g', "read.ini", nullptr, nullptr, "", 255},
    {true, 'g', "read.ini", nullptr, nullptr, "", 12},
    {true, 'g', "read.ini", "Spaced", nullptr, "", 8},
    {true, 'g', "missing.ini", "A", "k", "dflt", 192},
    {true, 'g', "missing.ini", nullptr, nullptr, "", 192},
    {false, 'g', "read.ini", "\xC3\xA4", "\xC3\x96", "d", 192},  // Windows: the code page's letters
    {true, 'g', "read.ini", "Spaced", "k1", "d", 2},
    {false, 'g', "read.ini", "Keyless", "; c", "d", 192},       // Wine finds commented keys

    {true, 'f', "w.ini", nullptr, nullptr, kCanonical, 0},
    {true, 'w', "w.ini", "options", "ALWAYSONTOP", "1", 0},
    {true, 'w', "w.ini", "Options", "SaveWindowPosition", "0", 0},
    {true, 'w', "w.ini", "Settings", "WinMain", "", 0},
    {true, 'w', "w.ini", "AutoHide", "Program1", nullptr, 0},
    {true, 'w', "w.ini", "AutoHide", "Nothing", nullptr, 0},
    {true, 'w', "w.ini", "New", "k", "v", 0},
    {true, 'w', "w.ini", "AutoHide", nullptr, nullptr, 0},
    {true, 'w', "w.ini", "Gone", nullptr, nullptr, 0},
    {true, 'w', "w.ini", nullptr, "k", "v", 0},
    // A list fits only if a byte is left after it; cut, it ends in one NUL at size - 2.
    {true, 'f', "exact.ini", nullptr, nullptr, "[S]\r\nNewKey=1\r\n", 0},
    {true, 'l', "exact.ini", "S", nullptr, "", 8},
    {true, 'l', "exact.ini", "S", nullptr, "", 9},
    {true, 'l', "exact.ini", "S", nullptr, "", 7},
    {true, 'l', "exact.ini", nullptr, nullptr, "", 3},
    {true, 'l', "exact.ini", nullptr, nullptr, "", 4},
    {true, 'l', "exact.ini", nullptr, nullptr, "", 2},
    {true, 'l', "missing.ini", nullptr, nullptr, "", 4},
    // Removing takes the first copy of a key or section; a new key goes after a comment.
    {true, 'f', "dup.ini", nullptr, nullptr,
     "[A]\r\nk=1\r\nk=2\r\n[B]\r\nx=1\r\n[a]\r\nz=3\r\nk=4\r\n", 0},
    {true, 'w', "dup.ini", "A", "k", nullptr, 0},
    {true, 'g', "dup.ini", "A", "k", "d", 192},
    {true, 'w', "dup.ini", "A", "k", nullptr, 0},
    {true, 'w', "dup.ini", "A", "k", nullptr, 0},
    {true, 'w', "dup.ini", "a", nullptr, nullptr, 0},
    {true, 'g', "dup.ini", "A", "z", "d", 192},
    {true, 'f', "comment.ini", nullptr, nullptr, "[A]\r\nx=1\r\n; note\r\n[B]\r\ny=2\r\n", 0},
    {true, 'w', "comment.ini", "A", "n", "3", 0},
    {true, 'w', "created.ini", "Q", "k", nullptr, 0},
    {true, 'w', "created.ini", "Q", nullptr, nullptr, 0},
    {true, 'w', "created.ini", "Q", "k", "v", 0},
    {true, 'w', "created.ini", "R", "k", "v", 0},
    {true, 'f', "bom.ini", nullptr, nullptr, "\xEF\xBB\xBF[A]\r\nx=1\r\n", 0},
    {true, 'g', "bom.ini", "A", "x", "d", 192},
    {true, 'w', "bom.ini", "A", "y", "2", 0},
    {false, 'w', "w.ini", nullptr, nullptr, nullptr, 0},        // flush: Windows documents 0
    {false, 'w', "w.ini", "New", "k", "a\r\n[Z]\r\nq=1", 0},    // we refuse line breaks
    {false, 'w', "w.ini", " New ", " k ", "2", 0},              // Wine keeps trailing blanks
    {false, 'f', "layout.ini", nullptr, nullptr, "[A]\r\nx = 1\r\n\r\n[B]\r\ny=2", 0},
    {false, 'w', "layout.ini", "A", "z", "3", 0},               // Wine rewrites the layout
    {false, 'f', "lf.ini", nullptr, nullptr, "[A]\nx=1\n", 0},
    {false, 'w', "lf.ini", "A", "y", "2", 0},                   // Wine writes CR LF

    {true, 'w', nullptr, "WendrixDiff", nullptr, nullptr, 0},
    {true, 'w', nullptr, "WendrixDiff", "seven", " 7 ", 0},
    {true, 'w', nullptr, "WendrixDiff", "neg", "-12x", 0},
    {true, 'w', nullptr, "WendrixDiff", "abc", "abc", 0},
    {true, 'w', nullptr, "WendrixDiff", "empty", "", 0},
    {true, 'w', nullptr, "WendrixDiff", "hex", "0x10", 0},
    {true, 'w', nullptr, "WendrixDiff", "big", "40000", 0},
    {true, 'w', nullptr, "WendrixDiff", "huge", "99999999999", 0},
    {true, 'i', nullptr, "WendrixDiff", "seven", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "neg", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "abc", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "empty", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "missing", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "hex", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "big", nullptr, 0},
    {true, 'i', nullptr, "WendrixDiff", "huge", nullptr, 0},
    {true, 'g', nullptr, "wendrixdiff", "SEVEN", "d", 192},
    {true, 'g', nullptr, "WendrixDiff", nullptr, "", 255},
    {true, 'w', nullptr, "WendrixDiff", nullptr, nullptr, 0},
    {true, 'g', nullptr, "WendrixDiff", "seven", "gone", 192},
    {false, 'w', nullptr, nullptr, nullptr, nullptr, 0},        // flush: Windows documents 0
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_diff FOLDER\n");
        return 2;
    }
    folder = argv[1];
#ifndef _WIN32
    wendrix::ProfileEngine own(folder + "/profile");
    engine = &own;
#endif
    int n = 0;
    for (const Op& op : kOps) {
        ++n;
        const std::string file = op.file ? path(op.file) : std::string();
        const char* fileArg = op.file ? file.c_str() : nullptr;
        const std::string where = std::string(op.file ? op.file : "win.ini") + " " +
                                  shown(op.section) + " " + shown(op.key);
        std::string line;
        char text[512];
        switch (op.kind) {
        case 'f':
            putFile(op.file, op.text);
            line = "put " + std::string(op.file);
            break;
        case 'g': {
            std::memset(text, '#', sizeof text);
            const Count count = getString(op.section, op.key, op.text, text, op.size, fileArg);
            // The characters and the NUL after them; for a list its NUL before that too.
            line = "get " + where + " " + shown(op.text) + " size " + std::to_string(op.size) +
                   " -> " + std::to_string(count) + " '" + shown(text, count + 1) + "'";
            break;
        }
        case 'l': {
            std::memset(text, '#', sizeof text);
            const Count count = getString(op.section, op.key, op.text, text, op.size, fileArg);
            line = "list " + where + " size " + std::to_string(op.size) + " -> " +
                   std::to_string(count) + " '" + shown(text, op.size) + "'";
            break;
        }
        case 'w': {
            const int result = writeString(op.section, op.key, op.text, fileArg);
            line = "write " + where + " " + shown(op.text) + " -> " + std::to_string(result);
            if (op.file) line += " file " + fileText(op.file);
            break;
        }
        case 'i':
            line = "int " + where + " -> " + std::to_string(getInt(op.section, op.key, 42));
            break;
        }
        std::printf("%s%d %s\n", op.compared ? "" : "info: ", n, line.c_str());
    }
    return 0;
}
