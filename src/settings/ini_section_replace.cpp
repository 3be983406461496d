#include "settings/ini_section_replace.h"

#include "core/errors.h"
#include "platform/errors/faults.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_text.h"
#else
#include "platform/profile/profile_document.h"
#include "platform/profile/profile_engine.h"
#include "platform/profile/profile_file.h"
#endif

namespace wendrix {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

#ifdef _WIN32

// The texts one "key=value" line can hold without reading back as other lines.
bool storable(const std::string& key, const std::string& value) {
    const auto lineBreak = [](const std::string& s) {
        return s.find_first_of("\r\n") != std::string::npos;
    };
    return !key.empty() && !lineBreak(key) && !lineBreak(value) &&
           key.find('=') == std::string::npos && key.front() != ';' && key.front() != '[';
}

// The real profile API replaces a section's keys in one call, and removes a section in one;
// the wide calls, so that a title in any script is stored exactly.
bool replaceSection(const std::string& file, const std::string& section, const Entries& entries) {
    if (entries.empty())
        return ::WritePrivateProfileStringW(win32::wide(section).c_str(), nullptr, nullptr,
                                            win32::wide(file).c_str()) != 0;
    std::string block;  // "key=value\0" for each entry, then one more NUL
    for (const auto& [key, value] : entries) {
        if (!storable(key, value)) return false;
        block += key + "=" + value;
        block += '\0';
    }
    block += '\0';
    return win32::writePrivateProfileSection(section, block, file) != 0;
}

#else

// Our profile engine's document and atomic file replacement: the new text is built in
// memory by the same rules every other profile write follows, then renamed over the file.
// The result is the file that removing the section and writing each entry would give.
bool replaceSection(const std::string& file, const std::string& section, const Entries& entries) {
    using profile::FileBytes;
    const std::string path = ProfileEngine().resolve(file.c_str());
    const FileBytes old = profile::readProfileFile(path);
    if (old.status == FileBytes::Status::Failed) return false;  // never overwrite what we cannot read
    if (old.status == FileBytes::Status::Missing && entries.empty()) return true;

    profile::ProfileDocument doc(old.status == FileBytes::Status::Read ? old.bytes : std::string());
    doc.removeSection(section);
    for (const auto& [key, value] : entries) {
        if (!profile::ProfileDocument::canStore(section, key, value)) return false;
        doc.setValue(section, key, value);
    }
    const std::string text = doc.text();
    if (old.status == FileBytes::Status::Read && text == old.bytes) return true;
    return profile::replaceProfileFile(path, text);
}

#endif

}  // namespace

Flag IniSectionReplace(const std::string& file, const std::string& section, const Entries& entries) {
    Flag result = kFalse;
    WENDRIX_TRAP("INI", "IniSectionReplace", {
        faults::check("WritePrivateProfileSectionA");
        result = !section.empty() && replaceSection(file, section, entries) ? kTrue : kFalse;
    })
    return result;
}

}  // namespace wendrix
