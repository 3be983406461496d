// The profile calls on Linux: our own engine over UTF-8 INI files, with the results that
// the Windows calls give (see profile_document.h for how a file is read).
//
// - The Windows profile (win.ini) is the file win.ini in the engine's profile folder, by
//   default the user's configuration folder. A private file name without a "/" lives in
//   that folder too, as Windows keeps such files in its own directory.
// - Nothing is cached: each call reads the file, each write replaces it whole and
//   atomically (profile_file.h), so the flush calls have nothing to do and return 1.
// - A write that would not change the file does not touch it; removing something from a
//   missing file creates nothing. A file that exists but cannot be read is never
//   overwritten: writes to it fail.
// - Texts with line breaks, and keys that are empty, hold "=" or start with ";" or "[",
//   are refused (result 0) rather than written as lines that would read back as others.
#pragma once

#include <string>

#include "platform/profile/profile_api.h"

namespace wendrix {

class ProfileEngine : public ProfileApi {
public:
    // profileFolder: where win.ini and bare file names live; created on the first write.
    explicit ProfileEngine(std::string profileFolder);
    // In the user's configuration folder.
    ProfileEngine();

    DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                   const char* defaultValue, char* buffer, DWORD size,
                                   const char* fileName) override;
    BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                    const char* fileName) override;
    DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                            char* buffer, DWORD size) override;
    UINT GetProfileIntA(const char* section, const char* key, INT defaultValue) override;
    BOOL WriteProfileStringA(const char* section, const char* key, const char* value) override;
    // The file that removing every section of that name and then writing each entry would
    // give, replaced whole and atomically.
    bool replaceSection(const std::string& section, const ProfileEntries& entries,
                        const std::string& fileName) override;

    std::string winIniPath() const;
    // The file a private profile name stands for.
    std::string resolve(const char* fileName) const;

private:
    std::string folder_;
};

// A profile value read as GetProfileIntA reads it: leading blanks (any character up to the
// space) skipped, an optional sign, then digits of base 10, or of base 16, 8 or 2 after
// "0x", "0o" or "0b"; reading stops at the first other character; the result wraps modulo
// 2^32. No digits give 0.
UINT profileInteger(const std::string& value);

}  // namespace wendrix
