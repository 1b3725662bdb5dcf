// The log-file prompt, through the desktop's save dialog.
#include "common/log_module_prompt.h"

#include <array>
#include <string>

#include "common/language_strings.h"
#include "common/log_module.h"
#include "platform/desktop.h"

namespace gKestraneGlobals1 {
namespace {

#ifdef __APPLE__
constexpr std::array<std::string_view, 1> kMountTools = {"/sbin/mount"};
#else
constexpr std::array<std::string_view, 2> kMountTools = {"/usr/bin/mount", "/bin/mount"};
#endif

std::string g_system_root;  // prefixed to the system's own paths; empty for "/" itself

platform::FolderItem SystemItem(std::string_view path) {
  return platform::FolderItem(g_system_root + std::string(path));
}

}  // namespace

bool FS_GetMountAbilityStatus() {
  for (const std::string_view tool : kMountTools)
    if (SystemItem(tool).Exists()) return true;
  return false;
}

std::optional<platform::FolderItem> FS_GetOutputDefaultFolder() {
  if (FS_GetMountAbilityStatus()) return std::nullopt;
#ifdef __APPLE__
  return SystemItem("/Volumes/");
#else
  // udisks mounts a user's removable volumes in /media/<user>, or in /run/media/<user> on some
  // systems; the folder is there only once something has been mounted.
  const std::string user = platform::desktop().UserName();
  for (const std::string_view media : {"/media", "/run/media"}) {
    const std::optional<platform::FolderItem> folder = SystemItem(media).Child(user);
    if (folder && folder->Directory()) return folder;
  }
  return platform::FolderItem::UserHome();
#endif
}

void Global_PromptForLogFile() {
  const std::optional<platform::FolderItem> start = FS_GetOutputDefaultFolder();
  platform::SaveDialogOptions options;
  options.action_caption = gKestraneLanguageStrings::kCaption_Save();
  options.cancel_caption = gKestraneLanguageStrings::kCaption_Cancel();
  options.filter = "text/plain";
  options.initial_folder = start.has_value() ? start->AbsolutePath() : std::string();
  options.suggested_name = Globals::kApplication_Name() + " Logs";
  const std::optional<std::string> chosen = platform::desktop().SaveFile(options);
  logfilestream = chosen.has_value() ? platform::FolderItem::FromPosixPath(*chosen) : std::nullopt;
  if (!logfilestream.has_value()) gLogToScreen = true;
}

void SetSystemRootForTesting(std::string_view root) {
  g_system_root = root;
}

}  // namespace gKestraneGlobals1
