// PreferencesModule1: where the preferences file lies, and reading, writing and defaulting its values.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/folder_item.h"
#include "platform/status.h"

namespace PreferencesModule1 {

// "<application name> Prefs" in the user's preferences folder (QStandardPaths' generic config
// folder: ~/.config on Linux, ~/Library/Preferences on macOS), whether the file exists or not. None
// while gCDBuild is set, or when that folder is unknown or missing.
std::optional<platform::FolderItem> Global_GetPrefsFile();

// Reads the file into the preference variables, or sets the defaults when there is no file; then
// stamps the first run and brings the version up to "1.0". Every value that the file does not supply
// (it may be damaged, short or empty) takes the same default as with no file. A file that exists but
// cannot be read supplies none, and the failure is returned; the program carries on either way.
platform::Status Global_CheckPrefs();

// Writes the file anew under a fresh session key. The old file stays whole until the new one is
// complete. When the write fails because the disk is full, says so in a message dialog before
// returning; other failures are only returned.
platform::Status Global_WritePrefs();

// "EmptyAdminEntryVal" for gRootPass and "1.0" for the version; the other values stay.
void Global_DefaultPrefs();

// Puts a replacement for the final file write in place (tests only), or the real one back with an
// empty function.
using FileStore = std::function<platform::Status(const platform::FolderItem& file, std::string_view bytes)>;
void SetFileStoreForTesting(FileStore store);

}  // namespace PreferencesModule1
