// The profile backend on Windows: the real profile calls of kernel32, in their wide forms
// (texts in UTF-8 here, UTF-16 there). A settings file keeps its encoding, ANSI or UTF-16 LE,
// until a text that ANSI cannot hold is written to it.
#pragma once

#include <string>

#include "platform/profile/profile_api.h"

namespace wendrix {

class Win32Profile : public ProfileApi {
public:
    DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                   const char* defaultValue, char* buffer, DWORD size,
                                   const char* fileName) override;
    BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                    const char* fileName) override;
    DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                            char* buffer, DWORD size) override;
    UINT GetProfileIntA(const char* section, const char* key, INT defaultValue) override;
    BOOL WriteProfileStringA(const char* section, const char* key, const char* value) override;
    // WritePrivateProfileSection through the wide call, the file made ready for the texts
    // first as every write here does; no entries: the section removed.
    bool replaceSection(const std::string& section, const ProfileEntries& entries,
                        const std::string& fileName) override;
};

}  // namespace wendrix
