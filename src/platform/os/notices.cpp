#include "platform/os/notices.h"

#include <cstdio>
#include <set>
#include <utility>

#ifndef _WIN32
#include <syslog.h>
#endif

namespace wendrix {
namespace {

NoticeHandler& handler() {
    static NoticeHandler h;
    return h;
}

std::set<std::pair<std::string, std::string>>& told() {
    static std::set<std::pair<std::string, std::string>> t;
    return t;
}

bool endingUnattended = false;

void toStandardError(const std::string& message) {
    std::fprintf(stderr, "wendrix: %s\n", message.c_str());
    std::fflush(stderr);
}

}  // namespace

void setNoticeHandler(NoticeHandler h) { handler() = std::move(h); }

void noticeOnce(const std::string& subject, const std::string& message) {
    if (!told().emplace(subject, message).second) return;
    if (handler())
        handler()(message);
    else
        toStandardError(message);
}

bool noticeToldAbout(const std::string& subject) {
    const auto it = told().lower_bound({subject, std::string()});
    return it != told().end() && it->first == subject;
}

void resetNotices() {
    told().clear();
    handler() = nullptr;
    endingUnattended = false;
}

void setUnattendedEnd(bool unattended) { endingUnattended = unattended; }
bool unattendedEnd() { return endingUnattended; }

void reportUnattended(const std::string& message) {
    toStandardError(message);
#ifndef _WIN32
    // syslog connects to the log's socket without blocking when none is there.
    ::openlog("wendrix", LOG_PID, LOG_USER);
    ::syslog(LOG_WARNING, "%s", message.c_str());
    ::closelog();
#endif
}

}  // namespace wendrix
