#pragma once
// What the libraries under the windows say on their own (Qt's warnings, the image readers'
// through it, such as libpng's) goes to the system log, never to the user's terminal as it came.
#include <functional>
#include <string>

namespace mien::ui {

// Where the lines go: a syslog priority and the line.
using MessageLog = std::function<void(int priority, const std::string& line)>;

// The system log, as "mien" (the journal on most systems).
void systemLog(int priority, const std::string& line);

// Routes every message of the Qt message handler to the log as "CATEGORY: TEXT" (the category
// left out for Qt's default one), with the priority of its kind. A fatal message still ends the
// process as Qt does, after it was logged.
void routeLibraryMessages(MessageLog log = systemLog);

}  // namespace mien::ui
