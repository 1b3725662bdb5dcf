// What an entry of a folder is before anything reads it: a file to read, a folder, gone, or unreadable.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/folder_item.h"
#include "platform/source_file.h"

namespace platform {

// What a link leads to, in the record, when the file it led to has no path that can be learned.
// Never a path: a path always begins with "/".
inline constexpr char kPathUnknown[] = "a file whose path is unknown";

struct EntryCheck {
  enum class Kind {
    kFile,        // a regular file (links followed) that opens for reading
    kFolder,      // a folder (links followed)
    kGone,        // no entry of that name any more
    kUnreadable,  // there, but it cannot be read: reason says why
  };
  Kind kind = Kind::kGone;
  std::string reason;  // kUnreadable: the OS's reason, or "not a regular file"
  // A symbolic link, or a name that led to another file by the time it was opened: the full path of
  // the file that was opened, taken from the open file itself; kPathUnknown where no path of that
  // file can be learned.
  std::optional<std::string> link_target;
  // kFile: the file, open for reading. Everything read of the entry from now on, to decode it and
  // to copy it, is read through it.
  std::shared_ptr<const SourceFile> file;
};

// Looks at the entry `entry.Name()` of the folder open as folder_fd, reached from that descriptor
// and never through the folder's path, so that a folder renamed or swapped meanwhile cannot hand
// over another folder's entry. A FIFO, socket or device is never opened, so nothing here can
// block; a regular file is opened once, and its first byte read, to learn whether it can be read.
// entry's path only names the entry in messages.
EntryCheck CheckEntry(int folder_fd, const FolderItem& entry);

}  // namespace platform
