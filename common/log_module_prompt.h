// The prompt that switches the diagnostic log on, and the folder it starts in.
#pragma once

#include <optional>
#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// True when the system's mount tool exists: "/usr/bin/mount" or "/bin/mount" on Linux,
// "/sbin/mount" on macOS.
bool FS_GetMountAbilityStatus();

// Where the log-file dialog starts. With a mount tool: none, leaving the dialog's own default.
// Without one: on Linux the folder in which this user's removable volumes are mounted
// ("/media/<user>", else "/run/media/<user>"), or the home folder when neither exists; on macOS
// "/Volumes/", untested.
std::optional<platform::FolderItem> FS_GetOutputDefaultFolder();

// Asks, in a save dialog, for the text file to log into (the start-up window runs this when Control
// and Shift were held as it opened). A chosen file replaces logfilestream; a cancel clears it and
// sends the log to the window. Creates, opens and tests no file.
void Global_PromptForLogFile();

// Looks the system's own paths above up under root instead of "/" (tests only); empty puts "/" back.
void SetSystemRootForTesting(std::string_view root);

}  // namespace gKestraneGlobals1
