// The diagnostic log: where its lines go, and the writer that stamps and sends them there.
#pragma once

#include <optional>
#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// Lines go to the "Logs" window. Set when the user cancels the log-file prompt; nothing clears it.
extern bool gLogToScreen;
// The log file the user chose, or none: a file reference, opened afresh for every line.
extern std::optional<platform::FolderItem> logfilestream;

}  // namespace gKestraneGlobals1

namespace LogModule1 {

// Writes "<long date> <long time> - <message>", the message unchanged, to the window and then to
// the file, whichever are on, both stamped with the same moment. The file is opened, appended to
// and closed for each line, so a line is in the file when this returns. Failures are not reported
// (the next line simply tries again). For the GUI thread only, like the window it writes to.
void Application_Log(std::string_view message);

}  // namespace LogModule1
