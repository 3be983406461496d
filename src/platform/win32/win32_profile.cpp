#include "platform/win32/win32_profile.h"

#include <windows.h>

namespace wendrix {

DWORD Win32Profile::GetPrivateProfileStringA(const char* section, const char* key,
                                             const char* defaultValue, char* buffer,
                                             DWORD size, const char* fileName) {
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}
BOOL Win32Profile::WritePrivateProfileStringA(const char* section, const char* key,
                                              const char* value, const char* fileName) {
    return ::WritePrivateProfileStringA(section, key, value, fileName);
}
DWORD Win32Profile::GetProfileStringA(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, DWORD size) {
    return ::GetProfileStringA(section, key, defaultValue, buffer, size);
}
UINT Win32Profile::GetProfileIntA(const char* section, const char* key, INT defaultValue) {
    return ::GetProfileIntA(section, key, defaultValue);
}
BOOL Win32Profile::WriteProfileStringA(const char* section, const char* key,
                                       const char* value) {
    return ::WriteProfileStringA(section, key, value);
}

std::shared_ptr<ProfileApi> nativeProfileApi() { return std::make_shared<Win32Profile>(); }

}  // namespace wendrix
