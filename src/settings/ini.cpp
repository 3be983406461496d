#include "settings/ini.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "core/errors.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/toolkit.h"
#include "platform/os/files.h"
#include "platform/winsys/winapi.h"

namespace wendrix {
namespace {

constexpr const char* kModule = "INI";
// The size counts the terminating NUL, so 191 characters of a value fit and the rest is cut.
constexpr DWORD kReadBufferSize = 192;
constexpr DWORD kKeyListBufferSize = 255;
constexpr LONG kPathFileAccessError = 75;
constexpr LONG kDeviceIoError = 57;

Flag succeeded(BOOL result) { return result == 1 ? kTrue : kFalse; }

// A read into a buffer of 192 NULs: the first `count` characters, or the caller's default
// exactly as given when nothing was copied.
template <class Read>
std::string readValue(const std::string& defaultValue, Read read) {
    std::string buffer(kReadBufferSize, '\0');
    // The clamp keeps the resize below from growing the string beyond the buffer the call was
    // given.
    const DWORD count = std::min(read(buffer.data(), kReadBufferSize), kReadBufferSize);
    // An empty stored value also copies nothing, so callers cannot tell it from a missing key.
    if (count == 0) return defaultValue;
    buffer.resize(count);
    return buffer;
}

[[noreturn]] void raise(LONG number, const char* description) {
    throw RuntimeError(number, description);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A decimal number with an optional sign and fraction, rounded half to even, within
// [low, high]; raises Type mismatch or Overflow otherwise.
long long roundedNumber(std::string_view text, long long low, long long high) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // One sign is taken off. A second sign, or a blank after the first, stays in the text and
    // fails the digit check.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Without a point, find gives npos and whole is the full text. A second point ends up in
    // fraction, where it is not a digit and raises Type mismatch.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Either side of the point may be empty but not both: "5." and ".5" pass, while "", "-" and
    // "." raise Type mismatch.
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction))
        raise(err::kTypeMismatch, "Type mismatch");

    // The loop sees the magnitude before its sign, so the cap is one more than the larger side of
    // the range. Stopping there keeps value from overflowing however long the text is: for 16 bits
    // the cap is 32769, and value reaches at most 327699 before the check.
    const long long limit = std::max(-low, high) + 1;
    long long value = 0;
    for (char c : whole) {
        value = value * 10 + (c - '0');
        if (value > limit) raise(err::kOverflow, "Overflow");
    }
    if (!fraction.empty()) {
        // Digits after the first matter only when the first is 5: they tell an exact half from
        // something above it. So "2.5" gives 2, "3.5" gives 4 and "2.51" gives 3. The sign is
        // still apart, so "-2.5" gives -2.
        const bool pastHalf = std::any_of(fraction.begin() + 1, fraction.end(),
                                          [](char c) { return c != '0'; });
        if (fraction[0] > '5' || (fraction[0] == '5' && (pastHalf || value % 2 == 1))) ++value;
    }
    if (negative) value = -value;
    // The exact range is tested after rounding and sign. With the 16-bit limits "32767.5" rounds
    // to 32768 and overflows, while "-32768.5" rounds to -32768 and passes.
    if (value < low || value > high) raise(err::kOverflow, "Overflow");
    return value;
}

// A size too small for the form to lay itself out in: one the form must never be given back.
bool belowLayoutMinimum(const Form& form, int width, int height) {
    return width < form.minLayoutWidth || height < form.minLayoutHeight;
}

// On a screen 15360 twips wide, a form of 6000 gets left 4680. A form larger than the screen gets
// a negative left or top, and if it is saved there, IniFormPositionLoad centres it again.
void centre(Form& form) {
    const ScreenInfo screen = Screen();
    form.move((screen.widthTwips - form.width()) / 2, (screen.heightTwips - form.height()) / 2,
              form.width(), form.height());
}

// No screen is wider or taller than this many pixels: a field beyond it is no position.
constexpr long long kLargestPixels = 32767;

// A field of a stored position: a number no screen is too small for, else nothing.
std::optional<int> plausibleField(std::string_view text, int twipsPerPixel) {
    try {
        const long long limit = kLargestPixels * std::max(1, twipsPerPixel);
        const long long n = roundedNumber(text, -limit, limit);
        return static_cast<int>(n);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

long long overlap(long long a, long long aLength, long long b, long long bLength) {
    return std::max(0LL, std::min(a + aLength, b + bLength) - std::max(a, b));
}

// A window is where it can be used when at least half of it lies on the screens present; else
// it goes onto the screen nearest to it, at its size where that fits, as Windows brings back a
// window saved on a monitor that has gone.
void ontoAScreen(int& left, int& top, int& width, int& height) {
    const std::vector<ScreenArea> screens = Screen().all();
    long long visible = 0;
    for (const ScreenArea& s : screens)
        visible += overlap(left, width, s.left, s.width) * overlap(top, height, s.top, s.height);
    if (visible * 2 >= static_cast<long long>(width) * height) return;
    const auto distance = [&](const ScreenArea& s) {
        const long long dx = std::max({0LL, static_cast<long long>(s.left) - (left + width), static_cast<long long>(left) - (s.left + s.width)});
        const long long dy = std::max({0LL, static_cast<long long>(s.top) - (top + height), static_cast<long long>(top) - (s.top + s.height)});
        return dx * dx + dy * dy;
    };
    const ScreenArea nearest = *std::min_element(screens.begin(), screens.end(), [&](const ScreenArea& a, const ScreenArea& b) {
        return distance(a) < distance(b);
    });
    width = std::min(width, nearest.width);
    height = std::min(height, nearest.height);
    left = std::clamp(left, nearest.left, nearest.left + nearest.width - width);
    top = std::clamp(top, nearest.top, nearest.top + nearest.height - height);
}

// The lines of a text file as Line Input reads them: ended by CR, LF or CR LF.
std::vector<std::string> textLines(const std::string& file) {
    // Given an error_code, the filesystem queries answer false on failure instead of throwing an
    // exception that handlers for RuntimeError would miss.
    std::error_code ec;
    const std::filesystem::path path = FilePath(file);
    // On some systems a directory opens as a stream and fails only when read, so it is ruled out
    // before the open.
    if (std::filesystem::is_directory(path, ec)) raise(kPathFileAccessError, "Path/File access error");
    // Binary mode leaves CR bytes in place, so the loop below, not the stream, decides where lines
    // end.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (std::filesystem::exists(path, ec)) raise(kPathFileAccessError, "Path/File access error");
        raise(err::kFileNotFound, "File not found");
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) raise(kDeviceIoError, "Device I/O error");

    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified contents, so it is emptied before the next line
            // is gathered.
            line.clear();
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line:
            // "a\r\n\rb" gives "a", "" and "b".
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Text after the last line end still counts as a line, but a file ending in a line end gains
    // no empty one.
    if (!line.empty()) lines.push_back(std::move(line));
    // A UTF-8 byte-order mark is no part of the first line.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Left in place, the mark would stand before the "[" of a header on the first line, and
    // IniSectionNamesGet would miss that section.
    if (!lines.empty() && lines[0].compare(0, kBom.size(), kBom) == 0) lines[0].erase(0, kBom.size());
    return lines;
}

}  // namespace

// A failed read gives "" and not defaultValue, which stands in only for a missing or empty value.
std::string IniPrivateReadStr(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
    const IniRead read = IniPrivateReadStrUnreported(file, section, key, defaultValue);
    if (read.failed) IniReportFailedRead(read);
    return read.value;
}

IniRead IniPrivateReadStrUnreported(const std::string& file, const std::string& section,
                                    const std::string& key, const std::string& defaultValue) {
    IniRead read;
    try {
        read.value = readValue(defaultValue, [&](char* buffer, DWORD size) {
            return GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                            buffer, size, file.c_str());
        });
    } catch (const RuntimeError& e) {
        read.failed = true;
        read.number = e.number();
        read.description = e.description();
    }
    return read;
}

// Reports under IniPrivateReadStr's name, so a delayed report looks the same as an immediate one.
void IniReportFailedRead(const IniRead& read) {
    ErrReport(kModule, "IniPrivateReadStr", read.number, read.description);
}

// The default makes the trip as text: 1 goes in as "1" and is converted back when the key is
// missing. A failed read gives "", which does not convert either, so it leads to two reports, one
// for the read and one for the Type mismatch, and the result is 0.
short IniPrivateReadInt(const std::string& file, const std::string& section,
                        const std::string& key, short defaultValue) {
    WENDRIX_TRAP(kModule, "IniPrivateReadInt", {
        return IniTextToInteger(
            IniPrivateReadStr(file, section, key, std::to_string(defaultValue)));
    })
    return 0;
}

Flag IniPrivateWrite(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) {
    WENDRIX_TRAP(kModule, "IniPrivateWrite", {
        return succeeded(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                                    file.c_str()));
    })
    return kFalse;
}

// The value passed must be "" and not null, since null removes the key as in IniKeyRemove.
// IniPrivateReadStr gives its default for a key cleared this way.
Flag IniKeyClearValue(const std::string& file, const std::string& section,
                      const std::string& key) {
    WENDRIX_TRAP(kModule, "IniKeyClearValue", {
        return succeeded(
            WritePrivateProfileStringA(section.c_str(), key.c_str(), "", file.c_str()));
    })
    return kFalse;
}

Flag IniKeyRemove(const std::string& file, const std::string& section, const std::string& key) {
    WENDRIX_TRAP(kModule, "IniKeyRemove", {
        return succeeded(
            WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str()));
    })
    return kFalse;
}

// A null key name is what makes the call drop the whole section.
Flag IniSectionRemove(const std::string& file, const std::string& section) {
    WENDRIX_TRAP(kModule, "IniSectionRemove", {
        return succeeded(WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str()));
    })
    return kFalse;
}

// Null for section, key and value asks for a flush. Windows documents zero as the result of a
// flush, so false here does not by itself mean a failure.
Flag IniPrivateFlushCache(const std::string& file) {
    WENDRIX_TRAP(kModule, "IniPrivateFlushCache", {
        return succeeded(WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str()));
    })
    return kFalse;
}

// A null key name asks for the list of names. The NUL that closes the list is not counted, so keys
// a and b give a, NUL, b, NUL. A list too long for the buffer comes back cut, with no sign of it
// in the result.
std::string IniKeyNamesGet(const std::string& file, const std::string& section) {
    std::string buffer(kKeyListBufferSize, ' ');
    const DWORD count = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(),
                                                 kKeyListBufferSize, file.c_str());
    buffer.resize(std::min(count, kKeyListBufferSize));
    return buffer;
}

std::string IniSectionNamesGet(const std::string& file) {
    WENDRIX_TRAP(kModule, "IniSectionNamesGet", {
        std::string names;
        bool found = false;
        for (const std::string& line : textLines(file)) {
            // "[a]b]" and "[a] " are passed over, and so is "[" alone, where find gives npos. "[]"
            // is accepted and adds an empty name, at which IniSectionNames stops. A header that
            // occurs twice is listed twice.
            if (line.empty() || line.front() != '[' || line.find(']') != line.size() - 1)
                continue;
            names.append(line, 1, line.size() - 2);
            names += '\0';
            found = true;
        }
        names += found ? std::string(1, '\0') : std::string(2, '\0');
        return names;
    })
    return "";
}

// Splits the list at its NULs: A, NUL, B, NUL, NUL gives two names and the count 2. The vector is
// resized only when a name is stored, so a file without sections also leaves old entries in it;
// the returned count tells which are valid.
short IniSectionNames(const std::string& file, std::vector<std::string>& names) {
    WENDRIX_TRAP(kModule, "IniSectionNames", {
        std::string rest = IniSectionNamesGet(file);
        if (rest.empty()) return 0;
        short count = 0;
        while (!rest.empty() && rest.front() != '\0') {
            // Tested before storing because the count is returned as a short: the 32768th name
            // raises, and the caller gets 0 with 32767 names already in the vector.
            if (count == std::numeric_limits<short>::max()) raise(err::kOverflow, "Overflow");
            // When no NUL is left, the rest is the last name, and erase clamps its length and
            // empties the string.
            const size_t nul = std::min(rest.find('\0'), rest.size());
            names.resize(static_cast<size_t>(count) + 1);
            names[static_cast<size_t>(count)] = rest.substr(0, nul);
            rest.erase(0, nul + 1);
            ++count;
        }
        return count;
    })
    return 0;
}

std::string IniWinReadStr(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    WENDRIX_TRAP(kModule, "IniWinReadStr", {
        return readValue(defaultValue, [&](char* buffer, DWORD size) {
            return GetProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                     size);
        });
    })
    return "";
}

// The API converts the text itself, so the rules of IniTextToInteger do not apply. Its result is
// unsigned, and the cast restores negatives: 4294967295 becomes -1, which then passes the range
// check.
short IniWinReadInt(const std::string& section, const std::string& key, short defaultValue) {
    WENDRIX_TRAP(kModule, "IniWinReadInt", {
        const auto value = static_cast<INT>(GetProfileIntA(section.c_str(), key.c_str(), defaultValue));
        if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
            raise(err::kOverflow, "Overflow");
        return static_cast<short>(value);
    })
    return 0;
}

// The broadcast follows the write so that receivers who read the profile again find the new value.
// Its result is dropped and does not change the returned Flag.
Flag IniWinWrite(const std::string& section, const std::string& key, const std::string& value,
                 Flag notify) {
    WENDRIX_TRAP(kModule, "IniWinWrite", {
        const Flag written = succeeded(WriteProfileStringA(section.c_str(), key.c_str(), value.c_str()));
        if (written && notify != 0) IniWinNotifyUpdate();
        return written;
    })
    return kFalse;
}

Flag IniWinFlushCache() {
    WENDRIX_TRAP(kModule, "IniWinFlushCache", {
        return succeeded(WriteProfileStringA(nullptr, nullptr, nullptr));
    })
    return kFalse;
}

// A zero LONG begins with a NUL byte, so its address reads as an empty string. A local is enough
// because SendMessageA returns only after the receivers have handled the message, which also means
// that a slow window holds up the caller.
LONG IniWinNotifyUpdate() {
    WENDRIX_TRAP(kModule, "IniWinNotifyUpdate", {
        // The receivers read lParam as the changed section's name: an empty one.
        LONG emptySectionName = 0;
        return static_cast<LONG>(SendMessageA(HWND_BROADCAST, WM_WININICHANGE, 0,
                                              reinterpret_cast<LPARAM>(&emptySectionName)));
    })
    return 0;
}

short IniTextToInteger(std::string_view text) {
    return static_cast<short>(roundedNumber(text, std::numeric_limits<short>::min(),
                                            std::numeric_limits<short>::max()));
}

// A form at 1200, 900 sized 6000 by 4500 is stored as "1200, 900, 6000, 4500". False can mean a
// size that was refused as well as a failed write.
Flag IniFormPositionSave(Form& form, const std::string& file, const std::string& section,
                         const std::string& key) {
    WENDRIX_TRAP(kModule, "IniFormPositionSave", {
        // A window squeezed below its layout's room (a frame the window manager had yet to
        // size, say) is not a position to come back to: the stored one stays.
        if (belowLayoutMinimum(form, form.width(), form.height())) return kFalse;
        const std::string value = std::to_string(form.left()) + ", " + std::to_string(form.top()) +
                                  ", " + std::to_string(form.width()) + ", " +
                                  std::to_string(form.height());
        return IniPrivateWrite(file, section, key, value) ? kTrue : kFalse;
    })
    return kFalse;
}

Flag IniFormPositionLoad(Form& form, const std::string& file, const std::string& section,
                         const std::string& key) {
    std::string value;
    size_t sep2 = 0;
    try {
        value = IniPrivateReadStr(file, section, key, "");
        if (value.empty() || value.find('-') != std::string::npos) {
            centre(form);
            return kFalse;
        }
        const size_t sep1 = value.find(", ");
        if (sep1 != std::string::npos) sep2 = value.find(", ", sep1 + 2);
        if (sep1 == std::string::npos || sep2 == std::string::npos)
            raise(err::kInvalidProcedureCall, "Invalid procedure call or argument");
    } catch (const RuntimeError& e) {
        ErrReport(kModule, "IniFormPositionLoad", e.number(), e.description());
        return kFalse;
    }

    // A field that is no number, or one beyond any screen, makes the value no position: the
    // form opens centred at its size, as for a negative one.
    const ScreenInfo screen = Screen();
    const std::string_view v(value);
    const size_t sep1 = value.find(", ");
    const auto left = plausibleField(v.substr(0, sep1), screen.twipsPerPixelX);
    const auto top = plausibleField(v.substr(sep1 + 2, sep2 - sep1 - 2), screen.twipsPerPixelY);
    int width = form.width();
    int height = form.height();
    bool sized = true;
    if (form.borderStyle() == Form::Border::Sizable) {
        const size_t sep3 = value.find(", ", sep2 + 2);
        // A Width or Height that is missing counts as 0.
        const auto w = sep3 == std::string::npos ? std::optional<int>(0) : plausibleField(v.substr(sep2 + 2, sep3 - sep2 - 2), screen.twipsPerPixelX);
        const auto h = sep3 == std::string::npos ? std::optional<int>(0) : plausibleField(v.substr(sep3 + 2), screen.twipsPerPixelY);
        sized = w && h;
        if (sized) {
            width = *w;
            height = *h;
        }
    }
    // A size too small for the layout is as bad as a negative position: centred at the size
    // the form has.
    if (!left || !top || !sized || width < form.minLayoutWidth || height < form.minLayoutHeight ||
        width <= 0 || height <= 0) {
        centre(form);
        return kFalse;
    }
    int x = *left, y = *top;
    ontoAScreen(x, y, width, height);
    try {
        form.move(x, y, width, height);
    } catch (const RuntimeError&) {
    }
    return kTrue;
}

}  // namespace wendrix
