// Application_Log and the two globals that say where its lines go.
#include "common/log_module.h"

#include <string>

#include "common/log_window.h"
#include "platform/date.h"

namespace gKestraneGlobals1 {

bool gLogToScreen = false;
std::optional<platform::FolderItem> logfilestream;

}  // namespace gKestraneGlobals1

namespace LogModule1 {

void Application_Log(std::string_view message) {
  const platform::Date now;
  std::string line = now.LongDate();
  line += ' ';
  line += now.LongTime();
  line += " - ";
  line += message;

  if (gKestraneGlobals1::gLogToScreen) LogWindow::Instance()->AppendLine(line);
  if (gKestraneGlobals1::logfilestream.has_value()) {
    platform::TextOutputStream stream = gKestraneGlobals1::logfilestream->AppendToTextFile();
    if (stream.IsOpen()) {
      stream.WriteLine(line);  // a diagnostic aid: a line it cannot keep is dropped, never reported
      stream.Close();
    }
  }
}

}  // namespace LogModule1
