#include "kwin_test_support.h"

namespace wendrix::compositortest {

const TestDesktop& testDesktop() { return kwintest::kKWin; }

}  // namespace wendrix::compositortest
