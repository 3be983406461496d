// (Provisional implementation by the lead so the tree links; the settings engineer owns it.)
#include "settings/ini.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/errors.h"
#include "platform/toolkit.h"
#include "platform/winapi.h"

namespace wendrix {
namespace {
constexpr const char* kModule = "INI";
constexpr DWORD kReadBuffer = 192;
constexpr DWORD kKeyListBuffer = 255;

// A decimal number to a 16-bit integer: blanks ignored, a fraction rounded half to even.
short toShort(const std::string& text) {
    const std::string t = [&] {
        size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
        return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
    }();
    if (t.empty()) throw RuntimeError(err::kTypeMismatch, "Type mismatch");
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(t, &used);
    } catch (...) {
        throw RuntimeError(err::kTypeMismatch, "Type mismatch");
    }
    if (used != t.size() || !std::isfinite(v)) throw RuntimeError(err::kTypeMismatch, "Type mismatch");
    const double r = std::nearbyint(v);
    if (r < -32768 || r > 32767) throw RuntimeError(err::kOverflow, "Overflow");
    return static_cast<short>(r);
}

Flag writeResult(BOOL r) { return r == 1 ? kTrue : kFalse; }
}  // namespace

std::string IniPrivateReadStr(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
    std::string result;
    WENDRIX_TRAP(kModule, "IniPrivateReadStr", {
        std::vector<char> buffer(kReadBuffer, '\0');
        const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                                 buffer.data(), kReadBuffer, file.c_str());
        result = n == 0 ? defaultValue : std::string(buffer.data(), n);
    })
    return result;
}

short IniPrivateReadInt(const std::string& file, const std::string& section,
                        const std::string& key, short defaultValue) {
    short result = 0;
    WENDRIX_TRAP(kModule, "IniPrivateReadInt", {
        result = toShort(IniPrivateReadStr(file, section, key, std::to_string(defaultValue)));
    })
    return result;
}

Flag IniPrivateWrite(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniPrivateWrite", {
        result = writeResult(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    })
    return result;
}

Flag IniKeyClearValue(const std::string& file, const std::string& section, const std::string& key) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniKeyClearValue", {
        result = writeResult(WritePrivateProfileStringA(section.c_str(), key.c_str(), "", file.c_str()));
    })
    return result;
}

Flag IniKeyRemove(const std::string& file, const std::string& section, const std::string& key) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniKeyRemove", {
        result = writeResult(WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str()));
    })
    return result;
}

Flag IniSectionRemove(const std::string& file, const std::string& section) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniSectionRemove", {
        result = writeResult(WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str()));
    })
    return result;
}

Flag IniPrivateFlushCache(const std::string& file) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniPrivateFlushCache", {
        result = writeResult(WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str()));
    })
    return result;
}

std::string IniKeyNamesGet(const std::string& file, const std::string& section) {
    std::vector<char> buffer(kKeyListBuffer, ' ');
    const DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(),
                                             kKeyListBuffer, file.c_str());
    return std::string(buffer.data(), n);
}

std::string IniSectionNamesGet(const std::string& file) {
    std::string result;
    WENDRIX_TRAP(kModule, "IniSectionNamesGet", {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw RuntimeError(err::kFileNotFound, "File not found");
        std::string line, names;
        bool any = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() >= 2 && line.front() == '[' && line.find(']') == line.size() - 1) {
                names += line.substr(1, line.size() - 2);
                names += '\0';
                any = true;
            }
        }
        result = any ? names + '\0' : std::string(2, '\0');
    })
    return result;
}

short IniSectionNames(const std::string& file, std::vector<std::string>& names) {
    short count = 0;
    WENDRIX_TRAP(kModule, "IniSectionNames", {
        std::string rest = IniSectionNamesGet(file);
        if (rest.empty()) return 0;
        while (!rest.empty() && rest[0] != '\0') {
            const size_t nul = rest.find('\0');
            names.resize(static_cast<size_t>(count) + 1);
            names[static_cast<size_t>(count)] = rest.substr(0, nul);
            rest.erase(0, nul + 1);
            ++count;
        }
    })
    return count;
}

std::string IniWinReadStr(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    std::string result;
    WENDRIX_TRAP(kModule, "IniWinReadStr", {
        std::vector<char> buffer(kReadBuffer, '\0');
        const DWORD n = GetProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                          buffer.data(), kReadBuffer);
        result = n == 0 ? defaultValue : std::string(buffer.data(), n);
    })
    return result;
}

short IniWinReadInt(const std::string& section, const std::string& key, short defaultValue) {
    short result = 0;
    WENDRIX_TRAP(kModule, "IniWinReadInt", {
        const auto v = static_cast<INT>(GetProfileIntA(section.c_str(), key.c_str(), defaultValue));
        if (v < -32768 || v > 32767) throw RuntimeError(err::kOverflow, "Overflow");
        result = static_cast<short>(v);
    })
    return result;
}

Flag IniWinWrite(const std::string& section, const std::string& key, const std::string& value,
                 Flag notify) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniWinWrite", {
        result = writeResult(WriteProfileStringA(section.c_str(), key.c_str(), value.c_str()));
        if (result && notify) IniWinNotifyUpdate();
    })
    return result;
}

Flag IniWinFlushCache() {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniWinFlushCache", {
        result = writeResult(WriteProfileStringA(nullptr, nullptr, nullptr));
    })
    return result;
}

LONG IniWinNotifyUpdate() {
    LONG result = 0;
    WENDRIX_TRAP(kModule, "IniWinNotifyUpdate", {
        LONG zero = 0;
        result = static_cast<LONG>(SendMessageA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(&zero)));
    })
    return result;
}

Flag IniFormPositionSave(Form& form, const std::string& file, const std::string& section,
                         const std::string& key) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniFormPositionSave", {
        const std::string value = std::to_string(form.left()) + ", " + std::to_string(form.top()) + ", " +
                                  std::to_string(form.width()) + ", " + std::to_string(form.height());
        result = IniPrivateWrite(file, section, key, value);
    })
    return result;
}

Flag IniFormPositionLoad(Form& form, const std::string& file, const std::string& section,
                         const std::string& key) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "IniFormPositionLoad", {
        const std::string value = IniPrivateReadStr(file, section, key, "");
        if (value.empty() || value.find('-') != std::string::npos) {
            const ScreenInfo s = Screen();
            form.move((s.widthTwips - form.width()) / 2, (s.heightTwips - form.height()) / 2,
                      form.width(), form.height());
            return kFalse;
        }
        const size_t sep1 = value.find(", ");
        if (sep1 == std::string::npos) throw RuntimeError(err::kInvalidProcedureCall, "Invalid procedure call or argument");
        const size_t sep2 = value.find(", ", sep1 + 2);
        if (sep2 == std::string::npos) throw RuntimeError(err::kInvalidProcedureCall, "Invalid procedure call or argument");
        const short left = toShort(value.substr(0, sep1));
        const short top = toShort(value.substr(sep1 + 2, sep2 - sep1 - 2));
        int width = form.width(), height = form.height();
        try {
            if (form.borderStyle() == Form::Border::Sizable) {
                const size_t sep3 = value.find(", ", sep2 + 2);
                auto field = [](const std::string& t) {
                    try {
                        return static_cast<int>(toShort(t));
                    } catch (const RuntimeError&) {
                        return 0;
                    }
                };
                width = sep3 == std::string::npos ? 0 : field(value.substr(sep2 + 2, sep3 - sep2 - 2));
                height = sep3 == std::string::npos ? 0 : field(value.substr(sep3 + 2));
            }
        } catch (...) {
        }
        try {
            form.move(left, top, width, height);
        } catch (...) {
        }
        result = kTrue;
    })
    return result;
}

}  // namespace wendrix
