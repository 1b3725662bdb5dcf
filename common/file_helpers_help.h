// The help document: found in the Resources folder, else in "Shared Resources", and opened.
#pragma once

#include <optional>
#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// "Shared Resources" in the parent of the application's folder, made when missing (the item is
// given whether that worked or not); none when the application's folder or its parent is missing.
std::optional<platform::FolderItem> FS_GetSharedResources();
// The same beside a given application folder.
std::optional<platform::FolderItem> FS_GetSharedResourcesBeside(
    const std::optional<platform::FolderItem>& app_folder);

// A name starting with "http://" (any letter case) is shown as a web address. Any other name is
// one file name, opened with the system's default application from the Resources folder, else from
// "Shared Resources"; when it is in neither, nothing happens and nothing is said. When the desktop
// cannot open what was found, the message dialog says so and gives its full path or address.
void FS_ShowHelp(std::string_view name);
// The same with the two folders' places given.
void FS_ShowHelpFrom(std::string_view name, const platform::FolderItem& resources,
                     const std::optional<platform::FolderItem>& app_folder);

}  // namespace gKestraneGlobals1
