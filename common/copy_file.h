// Copies one file whole into a new file, with its dates and the digests of the bytes written.
#pragma once

#include <optional>
#include <string>

#include "platform/date.h"
#include "platform/file_version.h"
#include "platform/folder_item.h"
#include "platform/source_file.h"
#include "platform/status.h"

namespace gKestraneGlobals1 {

struct CopyResult {
  platform::Status status;          // ok, or what failed and the OS's reason
  bool destination_failed = false;  // the failure lay in making, writing, flushing or closing the copy
  // The source's creation date, read from the open file before its first byte, so it belongs to the
  // bytes copied even when the path names another file by now. Set whenever the source was opened,
  // whether or not the copy then completed; none where the filesystem keeps no birth time.
  std::optional<platform::Date> source_created;
  // ok, or why the copy could not be given the source's dates: refused, or not kept when read back.
  // Such a copy is kept, with its digests: its bytes are right, only its dates are its own.
  platform::Status dates_status;
  bool ok() const { return status.ok(); }
};

// The name a copy is written under until it is whole: hidden, beside the copy, and ending in
// ".part", so that a run killed part of the way through never leaves part of a copy under a copy's
// name. At most 255 bytes.
platform::FolderItem CopyInProgress(const platform::FolderItem& destination);

// Copies source to destination, which must not exist yet; nothing existing is ever overwritten. The
// bytes are written under CopyInProgress(destination), and the file is given its own name only once
// its bytes and dates are on stable storage; a copy completes when that name is too. A copy that
// fails on the way, or whose source changes while it is read, is removed. When hash is true and the
// copy completed, md5, sha1 and sha256 receive the raw digests (16, 20 and 32 bytes) of exactly the
// bytes written; otherwise they are left as the caller passed them. examined, when given, is the
// source as it was when its contents were judged worth copying: a source that is another file by
// now, or whose bytes changed since, is not copied at all, so that a copy is always of the file
// that was examined.
CopyResult FS_CopyFile(const platform::FolderItem& source, const platform::FolderItem& destination, bool hash,
                       std::string& md5, std::string& sha1, std::string& sha256,
                       const std::optional<platform::FileVersion>& examined = std::nullopt);
// The same from a source already open: its bytes are read from the first on through the open file
// itself, so the copy is of that file whatever its path names by now; examined still tells whether
// its bytes changed since they were judged.
CopyResult FS_CopyFile(const platform::SourceFile& source, const platform::FolderItem& destination, bool hash,
                       std::string& md5, std::string& sha1, std::string& sha256,
                       const std::optional<platform::FileVersion>& examined = std::nullopt);

}  // namespace gKestraneGlobals1
