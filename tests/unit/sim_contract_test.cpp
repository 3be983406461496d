// The window-system contract on the sim desktop, with which the headless tests build theirs.
#include <memory>

#include "platform/sim/sim_desktop.h"
#include "support/window_system_contract.h"

namespace wendrix::contract {
namespace {

// Another program's windows on the sim desktop: made in memory, at once.
class SimDriver : public DesktopDriver {
public:
    explicit SimDriver(std::shared_ptr<SimDesktop> desk)
        : desk_(std::move(desk)), pid_(desk_->addProcess("/usr/bin/contract-client")) {}

    HWND open(const std::string& title, bool visible) override {
        return desk_->addWindow(title, visible, className(), pid_);
    }
    void retitle(HWND window, const std::string& title) override { desk_->setTitle(window, title); }
    void destroy(HWND window) override { desk_->closeWindow(window); }
    DWORD processId(HWND) override { return pid_; }
    std::string imagePath() override { return "/usr/bin/contract-client"; }
    std::string className() override { return "ContractClient"; }
    bool settle(const std::function<bool()>& condition) override { return condition(); }

private:
    std::shared_ptr<SimDesktop> desk_;
    DWORD pid_;
};

Backend makeSim() {
    auto desk = std::make_shared<SimDesktop>();
    desk->addTaskbar();
    Backend b;
    b.windows = desk;
    b.driver = std::make_unique<SimDriver>(desk);
    b.can.arrangeIcons = false;  // it counts the calls and arranges nothing

    b.ownProcessId = SimDesktop::kOwnProcess;
    b.ownImagePath = SimDesktop::kOwnImagePath;
    return b;
}

INSTANTIATE_TEST_SUITE_P(Sim, WindowSystemContract,
                         ::testing::Values(BackendFactory{"sim", makeSim}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
