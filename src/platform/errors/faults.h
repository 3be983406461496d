// Fault injection for tests: make a named platform operation raise a run-time error, so
// that every error path of the program can be reached. Production code never arms it.
#pragma once

#include <string>
#include <string_view>

#include "platform/winsys/win_types.h"

namespace wendrix::faults {

// Every operation that can be made to fail: the Win32 calls by their names, and the
// toolkit's and the program's own operations ("MsgBox", "AppInfo", "List" ...). A new
// operation that calls check() adds its name here.
inline constexpr const char* kOperations[] = {
    "AppInfo", "ArrangeIconicWindows", "BringWindowToTop", "DlgDirListComboBoxA",
    "ExitWindowsEx", "FindWindowA", "GetDesktopWindow", "GetModuleFileNameA",
    "GetPrivateProfileStringA", "GetProfileIntA", "GetProfileStringA", "GetWindow",
    "GetWindowLongA", "GetWindowRect", "GetWindowTextA", "GetWindowTextLengthA",
    "GetWindowThreadProcessId", "GlobalCompact", "IsWindow", "IsWindowVisible", "List",
    "MoveWindow", "MsgBox", "ProcessImagePath", "ScreenToClient", "SendMessageA", "SetList",
    "SetWindowPos", "SetWindowWord", "ShowWindow", "StartProgram",
    "WritePrivateProfileSectionA", "WritePrivateProfileStringA", "WriteProfileStringA",
};

// Named here, it stops the build at an operation name that is not in kOperations.
void noSuchFaultOperation();

// An operation's name, checked when the program is compiled: Op("IsWindowVisible") is one,
// Op("IsWindowVisibel") fails to compile.
class Op {
public:
    consteval Op(const char* name) : index_(indexOf(name)) {}
    int index() const { return index_; }
    const char* name() const { return kOperations[index_]; }

private:
    static consteval int indexOf(const char* name) {
        for (int i = 0; i < static_cast<int>(std::size(kOperations)); ++i)
            if (std::string_view(kOperations[i]) == name) return i;
        noSuchFaultOperation();
        return -1;
    }
    int index_;
};

// The operation `op` raises RuntimeError(number, description) on its calls number skip+1 to
// skip+count. arm() and clear() are test-only code (faults_arm.cpp, in wendrix_testing).
void arm(Op op, LONG number = 5, const std::string& description = "Injected fault",
         int count = 1, int skip = 0);
void clear();
// Raises when `op` is armed and due; called at the start of every operation.
void check(Op op);

}  // namespace wendrix::faults
