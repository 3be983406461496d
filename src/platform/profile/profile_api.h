// The profile (INI) backend behind the Win32 profile calls of winapi.h, with the one operation
// of our own that the settings library needs (replaceSection), and the active backend.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

// A section's keys and values, in file order.
using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

class ProfileApi {
public:
    virtual ~ProfileApi() = default;
    virtual DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                           const char* defaultValue, char* buffer, DWORD size,
                                           const char* fileName) = 0;
    virtual BOOL WritePrivateProfileStringA(const char* section, const char* key,
                                            const char* value, const char* fileName) = 0;
    virtual DWORD GetProfileStringA(const char* section, const char* key,
                                    const char* defaultValue, char* buffer, DWORD size) = 0;
    virtual UINT GetProfileIntA(const char* section, const char* key, INT defaultValue) = 0;
    virtual BOOL WriteProfileStringA(const char* section, const char* key,
                                     const char* value) = 0;
    // Gives `section` of a private profile file exactly these keys, in this order, in one
    // write (no entries: the section is removed). False, with the file as it was, when the
    // file cannot be read or written or an entry cannot be stored as one "key=value" line.
    // Not a call of the Windows API: our own, done with WritePrivateProfileSection there.
    virtual bool replaceSection(const std::string& section, const ProfileEntries& entries,
                                const std::string& fileName) = 0;
};

// The platform's own profile backend (our engine on Linux, the real calls on Windows).
std::shared_ptr<ProfileApi> nativeProfileApi();
ProfileApi& profileApi();
void setProfileApi(std::shared_ptr<ProfileApi> api);

}  // namespace wendrix
