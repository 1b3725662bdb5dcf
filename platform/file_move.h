// Giving a finished file its final name without ever taking the place of another file.
#pragma once

#include "platform/folder_item.h"
#include "platform/status.h"

namespace platform {

// Ok when nothing at all has item's name, not even a dangling link; else why not (EEXIST when
// something has).
Status NameIsFree(const FolderItem& item);

// Renames from to to, in the same folder, and fails (EEXIST) rather than replace anything of that
// name. Where the file system cannot promise that in one step, a second name is made and the
// first removed; where it has no second names either (FAT, exFAT), the name is looked at just
// before the rename. Until it returns, the file has only its first name or both.
Status MoveNoReplace(const FolderItem& from, const FolderItem& to);

}  // namespace platform
