// Whether one folder is another or lies anywhere below it, however the paths are spelt.
#pragma once

#include "platform/folder_item.h"

namespace platform {

// True when folder is outer itself or lies below it. The folders are compared by identity (device
// and inode), from folder's resolved path up to the root, so that a symbolic link, ".." or a second
// mount of the same folder cannot hide it. A folder that does not exist yet is judged by the
// nearest folder above it that does. False when outer cannot be found.
bool FolderLiesWithin(const FolderItem& folder, const FolderItem& outer);

}  // namespace platform
