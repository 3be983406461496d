// A run-time error: what a procedure's trap catches and hands to ErrReport.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(LONG number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    LONG number() const { return number_; }
    std::string description() const { return what(); }

private:
    LONG number_;
};

// Numbers of the run-time errors the program raises itself.
namespace err {
constexpr LONG kOverflow = 6;
constexpr LONG kSubscriptOutOfRange = 9;
constexpr LONG kTypeMismatch = 13;
constexpr LONG kFileNotFound = 53;
constexpr LONG kPathNotFound = 76;
constexpr LONG kInvalidProcedureCall = 5;
constexpr LONG kObjectRequired = 424;
constexpr LONG kWindowSystem = 1000;  // an operation of the window system failed
}  // namespace err

}  // namespace wendrix
