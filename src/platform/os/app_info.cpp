#include "platform/os/app_info.h"

#include <cstdio>
#include <cstdlib>

namespace wendrix {

AppInfo& App() {
    static AppInfo app;
    return app;
}

std::tm localTimeNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}
std::function<std::tm()> clockNow = localTimeNow;

// At once, without static destructors: AppExit runs inside an event handler, with the forms
// and the toolkit still on the call stack, and destroying them there crashed the program.
void endProcessAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
std::function<void(int)> endProcess = endProcessAtOnce;

}  // namespace wendrix
