// What the program tells its user once: why it leaves a file alone (a settings file it will
// not write, one too large to read ...), and the reports of an end that nobody watches.
#pragma once

#include <functional>
#include <string>

namespace wendrix {

// Where notices go; null (what a new process has): a line on standard error.
using NoticeHandler = std::function<void(const std::string& message)>;
void setNoticeHandler(NoticeHandler handler);

// Tells `message` about `subject` (a file's path) unless that message about it was told
// already in this process.
void noticeOnce(const std::string& subject, const std::string& message);
// Whether any notice about `subject` has been told.
bool noticeToldAbout(const std::string& subject);
// Forgets the notices told, the handler and an unattended end (the state of a new process).
void resetNotices();

// An end that nobody watches (a signal, the session's end, the display lost) has begun: from
// then on no message box is shown (MsgBox reports its text with reportUnattended instead).
void setUnattendedEnd(bool unattended);
bool unattendedEnd();

// A report of an end that nobody watches (the program ended by a signal or by the loss of its
// display): one line on standard error, and in the system log where there is one. Never waits.
void reportUnattended(const std::string& message);

}  // namespace wendrix
