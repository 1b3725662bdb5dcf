// Opening through the desktop, with a message in place of a silent failure.
#include "common/open_on_desktop.h"

#include <string>
#include <utility>

#include "common/g_dialog_functions.h"
#include "common/log_module.h"
#include "platform/desktop.h"

namespace gKestraneGlobals1 {
namespace {

// The desktop says only that it did not take the request, so the message cannot give a finer reason.
// The texts are copied: a refusal may come long after the caller's have gone.
platform::OnRefused Tell(std::string_view what, std::string_view where) {
  std::string message =
      std::string(what) +
      " could not be handed to the desktop to be opened. Open it by hand: " + std::string(where);
  return [message = std::move(message)] {
    LogModule1::Application_Log(message);
    gDialogFunctions::Global_Dialog(message);
  };
}

}  // namespace

void FS_LaunchOrTell(const platform::FolderItem& item, std::string_view what) {
  item.Launch(Tell(what, item.AbsolutePath()));
}

void FS_ShowURLOrTell(std::string_view url, std::string_view what) {
  platform::desktop().ShowURL(std::string(url), Tell(what, url));
}

}  // namespace gKestraneGlobals1
