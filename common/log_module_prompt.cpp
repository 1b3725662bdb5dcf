// The log-file prompt, through the desktop's save dialog.
#include "common/log_module_prompt.h"

#include <string>

#include "common/language_strings.h"
#include "common/log_module.h"
#include "platform/desktop.h"

namespace gKestraneGlobals1 {
namespace {

constexpr std::string_view kMountTool = "/sbin/mount";
std::string g_mount_tool(kMountTool);

}  // namespace

bool FS_GetMountAbilityStatus() {
  const std::optional<platform::FolderItem> tool = platform::FolderItem::FromPosixPath(g_mount_tool);
  return tool.has_value() && tool->Exists();
}

std::optional<platform::FolderItem> FS_GetOutputDefaultFolder() {
  if (!FS_GetMountAbilityStatus()) return platform::FolderItem::FromPosixPath("/Volumes/");
  return std::nullopt;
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

void SetMountToolForTesting(std::string_view path) {
  g_mount_tool = path.empty() ? kMountTool : path;
}

}  // namespace gKestraneGlobals1
