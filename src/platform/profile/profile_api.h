// The profile (INI) backend behind the Win32 profile calls of winapi.h.
#pragma once

#include <memory>

#include "platform/winsys/win_types.h"

namespace wendrix {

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
};

// The platform's own profile backend (our engine on Linux, the real calls on Windows).
std::shared_ptr<ProfileApi> nativeProfileApi();
ProfileApi& profileApi();
void setProfileApi(std::shared_ptr<ProfileApi> api);

}  // namespace wendrix
