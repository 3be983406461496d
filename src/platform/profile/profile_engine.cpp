#include "platform/profile/profile_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/os/config_folder.h"
#include "platform/os/notices.h"
#include "platform/profile/profile_document.h"
#include "platform/profile/profile_file.h"

namespace wendrix {
namespace {

using profile::FileBytes;
using profile::ProfileDocument;

// How long a write waits for another writer of the same file (another instance of the
// program saving, say) before it gives up.
constexpr std::chrono::milliseconds kLockPatience{5000};

void noticeTooLarge(const std::string& path) {
    noticeOnce(path, "The settings file " + path + " is larger than " +
                         std::to_string(profile::kMaxFileBytes / (1024 * 1024)) +
                         " MB, too large for a settings file: it is not read, and left as it is.");
}

FileBytes readFile(const std::string& path) {
    FileBytes file = profile::readProfileFile(path);
    if (file.status == FileBytes::Status::TooLarge) noticeTooLarge(path);
    return file;
}

ProfileDocument load(const std::string& path) {
    FileBytes file = readFile(path);
    return ProfileDocument(file.status == FileBytes::Status::Read ? file.bytes : std::string());
}

// Copies text, cut to size - 1 characters, and its NUL; returns the characters copied.
DWORD copyText(std::string_view text, char* buffer, DWORD size) {
    // The caller must pass a size of at least 1; with 0 the unsigned subtraction would wrap and
    // nothing would be cut.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Copies names, each followed by a NUL, then one more NUL; returns the count without that
// last NUL (an empty list is a single NUL). The list fits only if a byte is left after it,
// as in the Windows calls: otherwise the last name that starts is cut to end at size - 2,
// followed by one NUL, the buffer's last byte is left alone, and the result is size - 2.
DWORD copyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t pos = 0;  // at most size - 2: each name copied whole left a byte after its NUL
    for (const std::string& name : names) {
        if (pos + name.size() + 2 >= size) {
            std::memcpy(buffer + pos, name.data(), size - 2 - pos);
            buffer[size - 2] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    return static_cast<DWORD>(pos);
}

// Returns a shorter view of the same characters, so the caller's text is not modified and must
// outlive the result.
std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A null section asks for the section names and a null key for the section's keys; the section is
// tested first, so the key is ignored without one. A key that is present with an empty value gives
// an empty text and 0, not the default.
DWORD readProfile(const std::string& path, const char* section, const char* key,
                  const char* defaultValue, char* buffer, DWORD size) {
    // This also upholds the size of at least 1 that copyText and copyList rely on.
    if (!buffer || size == 0) return 0;
    const std::string_view def = defaultValue ? defaultValue : "";
    const ProfileDocument doc = load(path);
    if (!section) return copyList(doc.sectionNames(), buffer, size);
    if (!key) {
        const std::vector<std::string> keys = doc.keyNames(section);
        // Windows copies the default, as it is, when the list is empty.
        return keys.empty() ? copyText(def, buffer, size) : copyList(keys, buffer, size);
    }
    const auto value = doc.value(section, key);
    // Windows drops a default's trailing blanks.
    return value ? copyText(*value, buffer, size) : copyText(withoutTrailingBlanks(def), buffer, size);
}

BOOL writeProfile(const std::string& path, const char* section, const char* key,
                  const char* value) {
    if (!section && !key && !value) return 1;  // flush: nothing is cached
    if (!section) return 0;
    const bool removing = !key || !value;
    if (!removing && !ProfileDocument::canStore(section, key, value)) return 0;

    if (const std::string refusal = profile::writeRefusal(path); !refusal.empty()) {
        noticeOnce(path, refusal);
        return 0;
    }
    // Read, change and replace under the file's lock: each writer changes the file as it is
    // then, so that two instances saving at once both keep what they wrote. What is told is
    // told after the lock is let go, so that no message box holds it.
    FileBytes::Status read = FileBytes::Status::Read;
    std::string lockPath;
    const BOOL result = [&]() -> BOOL {
        const profile::FileLock lock(path, kLockPatience);
        lockPath = lock.lockPath();
        if (!lock.held()) return -1;
        const FileBytes file = profile::readProfileFile(path);
        read = file.status;
        if (file.status == FileBytes::Status::Failed || file.status == FileBytes::Status::TooLarge) return 0;
        if (file.status == FileBytes::Status::Missing && removing) return 1;

        ProfileDocument doc(file.bytes);
        if (!key)
            doc.removeSection(section);
        else if (!value)
            doc.removeKey(section, key);
        else
            doc.setValue(section, key, value);
        const std::string text = doc.text();
        if (file.status == FileBytes::Status::Read && text == file.bytes) return 1;
        return profile::replaceProfileFile(path, text) ? 1 : 0;
    }();
    if (result < 0) {
        noticeOnce(path, "The settings were not saved to " + path + ": another program held its lock (" +
                             lockPath + ") for " + std::to_string(kLockPatience.count() / 1000) + " s.");
        return 0;
    }
    if (read == FileBytes::Status::TooLarge) noticeTooLarge(path);
    return result;
}

}  // namespace

ProfileEngine::ProfileEngine(std::string profileFolder) : folder_(std::move(profileFolder)) {}
ProfileEngine::ProfileEngine() : ProfileEngine(userConfigFolder()) {}

std::string ProfileEngine::winIniPath() const { return resolve("win.ini"); }

// With the folder "/a/b", "x.ini" becomes "/a/b/x.ini", while "./x.ini" stays as it is because of
// its slash. Without a folder, bare names are relative to the current directory.
std::string ProfileEngine::resolve(const char* fileName) const {
    const std::string name = fileName ? fileName : "win.ini";
    if (name.find('/') != std::string::npos || folder_.empty()) return name;
    return folder_ + "/" + name;
}

DWORD ProfileEngine::GetPrivateProfileStringA(const char* section, const char* key,
                                              const char* defaultValue, char* buffer,
                                              DWORD size, const char* fileName) {
    return readProfile(resolve(fileName), section, key, defaultValue, buffer, size);
}

BOOL ProfileEngine::WritePrivateProfileStringA(const char* section, const char* key,
                                               const char* value, const char* fileName) {
    // Our own folder is made on demand; a folder the caller names must exist, as on Windows.
    const bool inOwnFolder = fileName == nullptr || std::strchr(fileName, '/') == nullptr;
    // Only storing a value makes the folder; removals and flushes do not. The result can be
    // ignored, since without the folder the write itself fails and returns 0.
    if (inOwnFolder && !folder_.empty() && section && key && value) profile::makeFolders(folder_);
    return writeProfile(resolve(fileName), section, key, value);
}

DWORD ProfileEngine::GetProfileStringA(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, DWORD size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, nullptr);
}

UINT ProfileEngine::GetProfileIntA(const char* section, const char* key, INT defaultValue) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    const auto value = load(winIniPath()).value(section, key);
    // Unlike the string calls, an empty value gives the default here. A value without digits, such
    // as "abc", still gives 0. A negative default comes back wrapped: -1 as 4294967295.
    if (!value || value->empty()) return static_cast<UINT>(defaultValue);
    return profileInteger(*value);
}

BOOL ProfileEngine::WriteProfileStringA(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, nullptr);
}

bool ProfileEngine::replaceSection(const std::string& section, const ProfileEntries& entries,
                                   const std::string& fileName) {
    const std::string path = resolve(fileName.c_str());
    if (const std::string refusal = profile::writeRefusal(path); !refusal.empty()) {
        noticeOnce(path, refusal);
        return false;
    }
    // Under the file's lock, as every other write: another instance's save is not lost.
    const profile::FileLock lock(path, kLockPatience);
    if (!lock.held()) {
        noticeOnce(path, "The settings were not saved to " + path + ": another program held its lock (" +
                             lock.lockPath() + ") for " + std::to_string(kLockPatience.count() / 1000) + " s.");
        return false;
    }
    const FileBytes old = profile::readProfileFile(path);
    if (old.status == FileBytes::Status::TooLarge) noticeTooLarge(path);
    if (old.status == FileBytes::Status::Failed || old.status == FileBytes::Status::TooLarge) return false;  // never overwrite what we cannot read
    if (old.status == FileBytes::Status::Missing && entries.empty()) return true;

    ProfileDocument doc(old.status == FileBytes::Status::Read ? old.bytes : std::string());
    doc.removeEverySection(section);
    for (const auto& [key, value] : entries) {
        if (!ProfileDocument::canStore(section, key, value)) return false;
        doc.setValue(section, key, value);
    }
    const std::string text = doc.text();
    if (old.status == FileBytes::Status::Read && text == old.bytes) return true;
    return profile::replaceProfileFile(path, text);
}

UINT profileInteger(const std::string& value) {
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative and be
    // skipped as blanks.
    size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    unsigned base = 10;
    // A zero alone does not change the base: "010" is 10, while "0x1F" is 1 * 16 + 15 = 31.
    if (i + 1 < value.size() && value[i] == '0') {
        const char p = value[i + 1];
        if (p == 'x' || p == 'X') base = 16;
        if (p == 'o' || p == 'O') base = 8;
        if (p == 'b' || p == 'B') base = 2;
        if (base != 10) i += 2;
    }
    UINT result = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        // Letters count as digits only in base 16: in "12abc" the "a" is 10, which ends the number
        // at 12.
        if (digit >= base) break;
        result = result * base + digit;
    }
    // Unsigned arithmetic keeps the wrapping well defined: "-5" gives 4294967291.
    return negative ? 0u - result : result;
}

// Each call makes a separate engine, but engines on the same folder see each other's writes
// because they go back to the file.
std::shared_ptr<ProfileApi> nativeProfileApi() { return std::make_shared<ProfileEngine>(); }

}  // namespace wendrix
