#include "kwin_test_support.h"

namespace wendrix::kwintest {

std::vector<kwin::Window> windowsTitled(const std::string& title) {
    return compositortest::windowsTitledOn<KWinDesktop>(title);
}

std::optional<kwin::Window> windowTitled(const std::string& title) {
    return compositortest::windowTitledOn<KWinDesktop>(title);
}

void KWinTest::SetUp() {
    if (!inTestDesktop()) GTEST_SKIP() << "runs on " << kKWin.where;
    desk = std::make_shared<KWinDesktop>();
}

}  // namespace wendrix::kwintest

namespace wendrix::compositortest {
const TestDesktop& testDesktop() { return kwintest::kKWin; }
}  // namespace wendrix::compositortest
