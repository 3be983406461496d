// The test bench: a sim desktop, the headless toolkit, a private settings folder, and a
// process end that only records. Every headless test of the program's code starts here.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/app_info.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/sim/sim_desktop.h"

namespace wendrix::testing {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings file (gIniFile) with this text.
    void writeIni(const std::string& text);
    std::string readIni() const;
    // Runs start-up with a command line (the main window is shown for an empty one).
    void start(const std::string& commandLine = "");
    // The message boxes shown so far, and forgetting them.
    const std::vector<HeadlessToolkit::ShownBox>& boxes() const { return ui->boxes; }
    void clearBoxes() { ui->boxes.clear(); }
    // The titles in a list control, in order.
    static std::vector<std::string> titles(const ListControl& list);

    std::shared_ptr<SimDesktop> desk;
    std::shared_ptr<HeadlessToolkit> ui;
    std::filesystem::path dir;  // the program's folder, private to the test
    int exitCalls = 0;
    int lastExitCode = -1;
};

}  // namespace wendrix::testing
