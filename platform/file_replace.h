// Replacing a whole file so that readers see either the old bytes or all of the new ones.
#pragma once

#include <string_view>

#include "platform/folder_item.h"
#include "platform/status.h"

namespace platform {

// Writes the bytes to a new temporary file beside the target (readable by the owner only), flushes
// it to the disk and renames it over the target. Until that rename the old file stays as it was, so
// a failure part way (a full disk, say) never leaves a short or empty file behind; the temporary
// file is removed on every failure. A symbolic link at the target is itself replaced, never
// written through. The failure's os_error() is the OS's code, so ENOSPC tells a full disk.
Status ReplaceFileContents(const FolderItem& file, std::string_view bytes);

}  // namespace platform
