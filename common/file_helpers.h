// Names and paths of gKestraneGlobals1: extensions, free names in a folder, POSIX paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// The text after the last "." of the item's name; empty when the name has no "." or for no item.
// "a.b.jpeg" gives "jpeg", "photo." gives "", ".profile" gives "profile".
std::string FS_GetExtension(const platform::FolderItem& item);
std::string FS_GetExtension(const std::optional<platform::FolderItem>& item);

// A name that no entry of folder has yet (a file, a folder or a link, even a dangling one). The
// base, the name without its last "." and extension, loses every ":" and has "/", "\" and NUL turned
// into "_"; the extension keeps what it holds but for "/" and NUL, which become "_" there too, so
// no part of the name holds a byte the file system refuses. When that name is taken, "base 1.ext",
// "base 2.ext", ... are tried in turn. A folder that does not exist gives the cleaned name untested.
// The call and every numbered try are written to the diagnostic log. The result is only ever a
// name: a "." or ".." gives no item through FolderItem::Child, so it reaches no other folder.
std::string FS_GetUniqueFileName(std::string_view name, const platform::FolderItem& folder);

// The item for a POSIX path. When nothing exists at the path as given but something exists at it
// with every "\" removed, as in a shell-escaped "a\ b", that is the item. None for "" or a NUL.
std::optional<platform::FolderItem> FS_FileFromUnixPath(std::string_view path);

// The item's path as one shell word ($'...' with octal escapes), followed by "/" for a folder;
// empty for no item. The folder /tmp gives $'/\164\155\160'/.
std::string FS_FolderItemToEscapedUnixPath(const std::optional<platform::FolderItem>& item);

}  // namespace gKestraneGlobals1
