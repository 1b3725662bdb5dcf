// Handing a file, folder or web address to the desktop, and telling the user when it cannot take it.
#pragma once

#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// Opens item with the system's default application. When the desktop does not take it (on Linux,
// when no launcher such as xdg-open is installed, or xdg-open finds no program for it), the message
// dialog says so and gives the full path, so that the user can open it by hand; the message goes to
// the diagnostic log too. That may come at once or later, once the launcher has given up. what names
// the item at the start of the message, such as "The run folder". GUI thread only.
void FS_LaunchOrTell(const platform::FolderItem& item, std::string_view what);
// The same for a web address, which the message gives in full.
void FS_ShowURLOrTell(std::string_view url, std::string_view what);

}  // namespace gKestraneGlobals1
