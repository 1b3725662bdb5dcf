// Opening through the desktop, with a message in place of a silent failure.
#include "common/open_on_desktop.h"

#include <string>

#include "common/g_dialog_functions.h"
#include "common/log_module.h"
#include "platform/desktop.h"

namespace gKestraneGlobals1 {
namespace {

// The desktop says only whether it took the request, so the message cannot give a finer reason.
bool Told(bool opened, std::string_view what, std::string_view where) {
  if (opened) return true;
  const std::string message =
      std::string(what) +
      " could not be handed to the desktop to be opened. Open it by hand: " + std::string(where);
  LogModule1::Application_Log(message);
  gDialogFunctions::Global_Dialog(message);
  return false;
}

}  // namespace

bool FS_LaunchOrTell(const platform::FolderItem& item, std::string_view what) {
  return Told(item.Launch(), what, item.AbsolutePath());
}

bool FS_ShowURLOrTell(std::string_view url, std::string_view what) {
  return Told(platform::desktop().ShowURL(std::string(url)), what, url);
}

}  // namespace gKestraneGlobals1
