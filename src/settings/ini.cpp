/*
 * Wraps the profile API so that values come back as strings or 16-bit integers and writes come
 * back as a Flag, and stores a form's position on top of that. Private reads run through
 * IniPrivateReadStrUnreported, which holds a failure in an IniRead until IniReportFailedRead
 * passes it to ErrReport. Text from private files becomes a number in roundedNumber, which throws
 * RuntimeError for text it cannot take; the callers choose whether that is reported or swallowed.
 * Section names are the exception to the API route: they are parsed from the file's own text by
 * textLines and IniSectionNamesGet, and IniSectionNames splits that list.
 */
#include "settings/ini.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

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

// A field of the window-position value. Twips of today's screens pass 32767, so the fields
// take the 32-bit range: a position that was saved can always be read back.
int positionNumber(std::string_view text) {
    return static_cast<int>(roundedNumber(text, std::numeric_limits<LONG>::min(),
                                          std::numeric_limits<LONG>::max()));
}

// A bad field gives 0 without a report, and isNumber tells that 0 from a stored one.
int positionNumberOrZero(std::string_view text, bool* isNumber = nullptr) {
    if (isNumber) *isNumber = false;
    try {
        const int n = positionNumber(text);
        if (isNumber) *isNumber = true;
        return n;
    } catch (const RuntimeError&) {
        return 0;
    }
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

// Works in two stages: Left and Top must parse, or the error is reported and the form stays put,
// while trouble with the size or the move goes unreported.
Flag IniFormPositionLoad(Form& form, const std::string& file, const std::string& section,
                         const std::string& key) {
    std::string value;
    size_t afterTop = 0;  // where the Width field starts
    int left = 0, top = 0;
    try {
        value = IniPrivateReadStr(file, section, key, "");
        // The "-" is looked for in the whole value, so a negative number in any field centres the
        // form. A failed read has been reported by now and arrives as "", so it centres the form
        // too.
        if (value.empty() || value.find('-') != std::string::npos) {
            centre(form);
            return kFalse;
        }
        // In "1200, 900, 6000, 4500" sep1 is 4, sep2 is 9 and afterTop is 11. The separator is a
        // comma and a blank, so "1200,900" has none and raises.
        const size_t sep1 = value.find(", ");
        if (sep1 == std::string::npos) raise(err::kInvalidProcedureCall, "Invalid procedure call or argument");
        left = positionNumber(std::string_view(value).substr(0, sep1));
        const size_t sep2 = value.find(", ", sep1 + 2);
        if (sep2 == std::string::npos) raise(err::kInvalidProcedureCall, "Invalid procedure call or argument");
        top = positionNumber(std::string_view(value).substr(sep1 + 2, sep2 - sep1 - 2));
        afterTop = sep2 + 2;
    } catch (const RuntimeError& e) {
        ErrReport(kModule, "IniFormPositionLoad", e.number(), e.description());
        return kFalse;
    }

    // From here an error skips only its own step.
    int width = form.width();
    int height = form.height();
    // A form with another border keeps its present size, and the stored size is not looked at.
    if (form.borderStyle() == Form::Border::Sizable) {
        const size_t sep3 = value.find(", ", afterTop);
        const std::string_view v(value);
        // The flags limit the minimum test below to fields that held a number. Height is all the
        // text after the third separator, so a fifth field makes it no number.
        bool widthNumber = false, heightNumber = false;
        width = sep3 == std::string::npos ? 0 : positionNumberOrZero(v.substr(afterTop, sep3 - afterTop), &widthNumber);
        height = sep3 == std::string::npos ? 0 : positionNumberOrZero(v.substr(sep3 + 2), &heightNumber);
        // A stored size too small for the layout is as bad as a negative position: the form
        // opens centred at the size it has.
        if ((widthNumber && width < form.minLayoutWidth) || (heightNumber && height < form.minLayoutHeight)) {
            centre(form);
            return kFalse;
        }
    }
    try {
        form.move(left, top, width, height);
    } catch (const RuntimeError&) {
    }
    return kTrue;
}

}  // namespace wendrix
