// Where the application's pictures and help document lie.
#pragma once

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// The folder "Resources" beside the executable's folder (Contents/MacOS -> Contents/Resources in a
// macOS bundle, bin/ -> Resources/ in the build and install trees). Returned whether it exists or not.
platform::FolderItem FS_GetResourcesFolder();

}  // namespace gKestraneGlobals1
