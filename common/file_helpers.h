// Names and paths of gKestraneGlobals1: extensions, free names in a folder, POSIX paths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

// The text after the last "." of the item's name; empty when the name has no "." or for no item.
// "a.b.jpeg" gives "jpeg", "photo." gives "", ".profile" gives "profile".
std::string FS_GetExtension(const platform::FolderItem& item);
std::string FS_GetExtension(const std::optional<platform::FolderItem>& item);

// The longest name, in bytes, that every drive takes: 255 UTF-16 units on exFAT, FAT32 and NTFS,
// which no UTF-8 name of 255 bytes exceeds, and 255 bytes on this system.
inline constexpr std::size_t kMaxNameBytes = 255;

// What a name made of nothing but refused characters, spaces and points becomes.
inline constexpr const char* kEmptyNameStandIn = "_";

// base, then suffix, then "." and extension: a name that exFAT, FAT32 and NTFS take as well as this
// system, since evidence is carried on drives that Windows and macOS read. In base and extension
// every ":" is left out, and "\", "/", "*", "?", """, "<", ">", "|", the control characters (DEL and
// U+0080-U+009F included) and every byte that is not part of well-formed UTF-8 become "_". The name
// ends in no space or point: an extension that ends so loses them, and one left empty goes with its
// point. Within kMaxNameBytes, the extension is shortened first, then the base, never inside a UTF-8
// character; suffix stays whole. A name left empty is kEmptyNameStandIn. Base "q" and extension
// "p?g" give "q.p_g"; base "google - 004" and no extension give "google - 004".
std::string FS_NameEveryDriveTakes(std::string_view base, std::string_view extension,
                                   std::string_view suffix = {});

// Whether a unique name is for a file, whose extension follows its last ".", or for a folder, whose
// name is all base.
enum class UniqueNameFor { kFile, kFolder };

// A name that no entry of folder has yet (a file, a folder or a link, even a dangling one). For a
// file, the name is split at its last "." into base and extension; a folder's is all base. It is
// made one that every drive takes (FS_NameEveryDriveTakes). When that name is taken, "base 1.ext",
// "base 2.ext", ... are tried in turn: "jane.doe - 12_14_26 911 PM" as a folder gives
// "jane.doe - 12_14_26 911 PM 1". A folder that does not exist gives the cleaned name untested.
// The call and every numbered try are written to the diagnostic log. The result is only ever a
// name: a "." or ".." gives no item through FolderItem::Child, so it reaches no other folder.
std::string FS_GetUniqueFileName(std::string_view name, const platform::FolderItem& folder,
                                 UniqueNameFor kind = UniqueNameFor::kFile);

// The item for a POSIX path. When nothing exists at the path as given but something exists at it
// with every "\" removed, as in a shell-escaped "a\ b", that is the item. None for "" or a NUL.
std::optional<platform::FolderItem> FS_FileFromUnixPath(std::string_view path);

// The item's path as one shell word ($'...' with octal escapes), followed by "/" for a folder;
// empty for no item. The folder /tmp gives $'/\164\155\160'/.
std::string FS_FolderItemToEscapedUnixPath(const std::optional<platform::FolderItem>& item);

}  // namespace gKestraneGlobals1
