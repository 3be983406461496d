// The error reporter every trapped run-time error goes to, and a small text helper.
#pragma once

#include <ctime>
#include <string>

#include "platform/errors/runtime_error.h"
#include "platform/winsys/win_types.h"

namespace wendrix {

// Shows the modal error box for a trapped run-time error and returns when it is closed.
// Never raises and never ends the program.
void ErrReport(const std::string& moduleName, const std::string& procedureName, LONG number,
               const std::string& description);

// The error box's text, as ErrReport shows it at the given local time.
std::string ErrReportText(const std::string& moduleName, const std::string& procedureName,
                          LONG number, const std::string& description, const std::tm& now);

// `count` pairs of carriage return and line feed; "" for 0 or less.
std::string NewLines(short count);

}  // namespace wendrix

// Traps a procedure's run-time errors: runs the body (a braced block, which may hold
// commas); on a RuntimeError reports it as module/procedure and carries on after the trap.
#define WENDRIX_TRAP(moduleName, procedureName, ...)                                   \
    try {                                                                             \
        __VA_ARGS__                                                                   \
    } catch (const ::wendrix::RuntimeError& trapped_) {                              \
        ::wendrix::ErrReport(moduleName, procedureName, trapped_.number(),            \
                             trapped_.description());                                 \
    }
