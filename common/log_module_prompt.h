// The prompt that switches the diagnostic log on, and the folder it starts in.
#pragma once

#include <optional>
#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// True when "/sbin/mount" exists.
bool FS_GetMountAbilityStatus();

// Where the log-file dialog starts: "/Volumes/" (untested) on a system without "/sbin/mount";
// otherwise none, leaving the dialog's own default.
std::optional<platform::FolderItem> FS_GetOutputDefaultFolder();

// Asks, in a save dialog, for the text file to log into (the start-up window runs this when Control
// and Shift were held as it opened). A chosen file replaces logfilestream; a cancel clears it and
// sends the log to the window. Creates, opens and tests no file.
void Global_PromptForLogFile();

// Points FS_GetMountAbilityStatus at another path, or back at "/sbin/mount" with an empty one.
void SetMountToolForTesting(std::string_view path);

}  // namespace gKestraneGlobals1
