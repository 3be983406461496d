/*
 * Words a run-time error as a message and shows it in a box. ErrReport supplies the clock and the
 * program's title and leaves the wording to ErrReportText, whose result depends on its arguments
 * alone. No exception leaves ErrReport, so a catch block can call it.
 */
#include "core/errors.h"

#include <cstdio>

#include "platform/os/app_info.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {
namespace {

// "h:mm:ssam/pm": the hour on the 12-hour clock without a leading zero.
std::string timeText(const std::tm& t) {
    // Hours 0 and 12 both give 0 here and are shown as 12: 0:05:09 becomes "12:05:09am", 13:05:09
    // "1:05:09pm".
    int hour = t.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d%s", hour, t.tm_min, t.tm_sec,
                  t.tm_hour < 12 ? "am" : "pm");
    return buf;
}

// "m/d/yyyy": month and day without leading zeros.
std::string dateText(const std::tm& t) {
    char buf[32];
    // std::tm counts months from 0 and years from 1900, so a tm_year of 99 prints as 1999.
    std::snprintf(buf, sizeof buf, "%d/%d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return buf;
}

}  // namespace

std::string ErrReportText(const std::string& moduleName, const std::string& procedureName,
                          LONG number, const std::string& description, const std::tm& now) {
    std::string s = "A program error has occured:";
    s += "\r";
    s += "\"" + description + "\"";
    s += ", ";
    s += "error number " + std::to_string(number);
    s += "\r\r";
    s += "Module: " + moduleName + "\r";
    s += "Procedure: " + procedureName + "\r\r";
    s += "The error occurred at " + timeText(now) + "\r";
    s += "on " + dateText(now) + "\r\r";
    s += "Please log error information.";
    return s;
}

void ErrReport(const std::string& moduleName, const std::string& procedureName, LONG number,
               const std::string& description) {
    // Building the text is inside the try as well. Only a RuntimeError gets the second, plainer
    // box; other exceptions are dropped.
    try {
        const std::string text = ErrReportText(moduleName, procedureName, number, description,
                                               clockNow());
        MsgBox(text, MB_ICONERROR | MB_OK, App().title);
    } catch (const RuntimeError& second) {
        try {
            MsgBox("Error: " + std::to_string(second.number()) + " - " + second.description(),
                   MB_ICONERROR | MB_OK, "Error Handler Error");
        } catch (...) {
            // Nothing is left to tell the user with; the reporter never raises.
        }
    } catch (...) {
    }
}

// A count of zero or less gives an empty text.
std::string NewLines(short count) {
    std::string s;
    for (short i = 1; i <= count; ++i) s += "\r\n";
    return s;
}

}  // namespace wendrix
