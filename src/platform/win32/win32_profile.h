// The profile backend on Windows: the real profile calls of kernel32.
#pragma once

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
};

}  // namespace wendrix
