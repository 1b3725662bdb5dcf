// A file or folder named by its path, with the operations the program needs on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date.h"
#include "platform/desktop.h"
#include "platform/opened.h"
#include "platform/status.h"
#include "platform/stop_signal.h"
#include "platform/text_output_stream.h"

namespace platform {

class Picture;

class FolderItem {
 public:
  // path is used as given when absolute, otherwise taken from the current folder.
  explicit FolderItem(std::string path);

  static FolderItem UserHome();
  // The item for a POSIX path, or none for an empty path.
  static std::optional<FolderItem> FromPosixPath(std::string_view path);

  // The entry called name inside this folder. name is one name, never a path: it gives none when
  // it is empty, ".", "..", or holds "/" or a NUL byte, so outside input cannot reach another folder.
  std::optional<FolderItem> Child(std::string_view name) const;
  // The containing folder; none for "/".
  std::optional<FolderItem> Parent() const;

  // Entries of this folder in the folder's own order, without "." and "..". Count is 0 for a file
  // or a missing folder; Item takes a position from 1 to Count and gives none outside that range.
  std::int32_t Count() const;
  std::optional<FolderItem> Item(std::int32_t position) const;
  std::vector<std::string> EntryNames() const;

  bool Exists() const;     // follows symbolic links: a dangling link does not exist
  bool Directory() const;  // an existing folder, links followed
  std::string Name() const;
  const std::string& AbsolutePath() const { return path_; }

  // Birth time where the filesystem records it; none where it does not, never a made-up date.
  std::optional<Date> CreationDate() const;
  std::optional<Date> ModificationDate() const;

  Status CreateAsFolder() const;
  Status Delete() const;  // a file, a link or an empty folder
  TextOutputStream CreateTextFile() const;
  TextOutputStream AppendToTextFile() const;
  // The item decoded as a picture whatever its name (JPEG, PNG, or any format QImageReader
  // reads); none when it is not a regular file or its header cannot be read, and then why: a
  // file that could not be read is told apart from one that is no picture. stop works as for
  // OpenAsJPEGMBS (picture.h).
  Opened<std::shared_ptr<Picture>> OpenAsPicture(StopSignal stop = {}) const;
  // Opens the item with the system's default application (through the desktop seam); on_refused
  // as for Desktop::Launch.
  void Launch(OnRefused on_refused) const;

  friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.path_ == b.path_; }

 private:
  std::string path_;
};

}  // namespace platform
