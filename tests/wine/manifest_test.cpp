// The application manifest (the test program carries the same resources as Wendrix.exe): the
// process is per-monitor DPI aware.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Manifest, MakesTheProcessAwareOfEachMonitorsDpi) {
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
