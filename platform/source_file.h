// A source file held open from the moment it is first looked at until its bytes have been copied.
#pragma once

#include <memory>
#include <string>

#include "platform/file_version.h"
#include "platform/opened.h"

namespace platform {

// Every read of an examined file goes through this one descriptor, never through its path again:
// whatever the path names later (a link re-pointed, a file renamed over it, its folder swapped), the
// bytes decoded, copied and digested are those of the file that was opened.
class SourceFile {
 public:
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Opens path for reading and accepts it only when the opened descriptor is a regular file, so a
  // FIFO, a device, a socket or a folder is refused before anything is read and nothing can block.
  // None, with the reason, when it cannot be opened: gone, or no regular file, is not a picture;
  // any other failure leaves the file unread.
  static Opened<std::shared_ptr<const SourceFile>> Open(const std::string& path);
  // Takes over fd, open for reading on a regular file. path names it in messages and in the fault
  // seam. None, with errno set, when the descriptor's state cannot be read (it is closed then).
  static std::shared_ptr<const SourceFile> Adopt(int fd, std::string path);

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The file as it was opened, before any byte was read: which file, its length and its times.
  const FileVersion& version() const { return version_; }
  // Its dates at that same first look. Reading the file may move its access date (a drive that
  // ignores O_NOATIME, a user who does not own the file), so these are the dates of the file as it
  // was found.
  const FileDates& dates() const { return dates_; }

 private:
  SourceFile(int fd, std::string path, const struct stat& st);

  int fd_;
  std::string path_;
  FileVersion version_;
  FileDates dates_;
};

}  // namespace platform
