// The calls each compositor suite offers for its own desktop (compositor_test_support.h). Apart
// from compositor_test_support.cpp so that a program without a suite's testDesktop() (the
// hiders) never pulls them in.
#include "support/compositor_test_support.h"

namespace wendrix::compositortest {

bool inTestDesktop() { return inTestDesktop(testDesktop().flagVariable); }

std::string binary(const std::string& name) { return binary(testDesktop().binVariable, name); }

std::unique_ptr<Process> waylandClient(const std::vector<std::string>& titles) {
    return waylandClientAt(binary("wendrix_wayland_client"), titles);
}

std::unique_ptr<Process> xwaylandClient(const std::vector<std::string>& titles) {
    return xwaylandClientAt(binary("wendrix_x11_client"), titles);
}

}  // namespace wendrix::compositortest
