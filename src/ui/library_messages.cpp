/*
 * Installs a Qt message handler that turns each message into a priority and one line, and hands
 * both to a replaceable log function, by default the system log.
 */
#include "ui/library_messages.h"

#include <syslog.h>

#include <QString>
#include <QtGlobal>
#include <cstring>
#include <utility>

namespace mien::ui {

namespace {

MessageLog& routedLog() {
    static MessageLog log;
    return log;
}

int priorityOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return LOG_DEBUG;
        case QtInfoMsg: return LOG_INFO;
        case QtWarningMsg: return LOG_WARNING;
        case QtCriticalMsg: return LOG_ERR;
        case QtFatalMsg: return LOG_CRIT;
    }
    return LOG_WARNING;
}

void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::string line = text.toStdString();
    // Qt names its unnamed category "default", which would only be noise in front of the text.
    if (context.category && std::strcmp(context.category, "default") != 0)
        line = std::string(context.category) + ": " + line;
    routedLog()(priorityOf(type), line);
}

}  // namespace

void systemLog(int priority, const std::string& line) {
    // The static's initializer runs once, so openlog() is called before the first line and not
    // again.
    static const bool opened = [] {
        ::openlog("mien", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    ::syslog(priority, "%s", line.c_str());
}

void routeLibraryMessages(MessageLog log) {
    // The log is stored before the handler goes in, since calling an empty std::function throws.
    routedLog() = std::move(log);
    qInstallMessageHandler(logMessage);
}

}  // namespace mien::ui
