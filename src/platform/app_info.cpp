/*
 * Holds the process's settings record and its two replaceable hooks, clock and exit.
 */
#include "platform/app_info.h"

#include <cstdlib>

namespace wendrix {

AppInfo& App() {
    static AppInfo app;
    return app;
}

std::function<std::tm()> clockNow = [] {
    std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // Same two arguments as the other branch, in the opposite order.
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
};

std::function<void(int)> endProcess = [](int exitCode) { std::exit(exitCode); };

}  // namespace wendrix
