/*
 * Ties the helpers shared by the compositor tests to the KWin desktop: the functions pass kKWin's
 * variable names or the KWinDesktop type on to their compositortest counterparts. The fixture
 * checks for the test desktop before it constructs a KWinDesktop, so in a skipped test desk stays
 * null.
 */
#include "kwin_test_support.h"

namespace wendrix::kwintest {

bool inTestDesktop() { return compositortest::inTestDesktop(kKWin.flagVariable); }

std::string binary(const std::string& name) { return compositortest::binary(kKWin.binVariable, name); }

std::unique_ptr<Process> waylandClient(const std::vector<std::string>& titles) {
    return compositortest::waylandClientAt(binary("wendrix_wayland_client"), titles);
}

std::unique_ptr<Process> xwaylandClient(const std::vector<std::string>& titles) {
    return compositortest::xwaylandClientAt(binary("wendrix_x11_client"), titles);
}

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
