#include "core/test_reset.h"

#include "core/app.h"
#include "settings/settings.h"
#include "system/system.h"

namespace wendrix {

void resetProgramState() {
    releaseMainWindow();
    SystemTaskbarForget();
    OptionCacheReset();
}

}  // namespace wendrix
