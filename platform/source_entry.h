// What an entry of a folder is before anything reads it: a file to read, a folder, gone, or unreadable.
#pragma once

#include <optional>
#include <string>

#include "platform/folder_item.h"

namespace platform {

struct EntryCheck {
  enum class Kind {
    kFile,        // a regular file (links followed) that opens for reading
    kFolder,      // a folder (links followed)
    kGone,        // no entry of that name any more
    kUnreadable,  // there, but it cannot be read: reason says why
  };
  Kind kind = Kind::kGone;
  std::string reason;                      // kUnreadable: the OS's reason, or "not a regular file"
  std::optional<std::string> link_target;  // a symbolic link: the full path it resolves to, if any
};

// Looks at the entry before it is decoded. A FIFO, socket or device is never opened, so nothing
// here can block; a regular file is opened, its first byte read, and closed again, to learn
// whether it can be read.
EntryCheck CheckEntry(const FolderItem& entry);

}  // namespace platform
