#include "settings/ini_section_replace.h"

#include "core/errors.h"
#include "platform/errors/faults.h"
#include "platform/profile/profile_api.h"

namespace wendrix {

Flag IniSectionReplace(const std::string& file, const std::string& section,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
    Flag result = kFalse;
    WENDRIX_TRAP("INI", "IniSectionReplace", {
        faults::check("WritePrivateProfileSectionA");
        const bool replaced =
            !section.empty() && profileApi().replaceSection(section, entries, file);
        result = replaced ? kTrue : kFalse;
    })
    return result;
}

}  // namespace wendrix
