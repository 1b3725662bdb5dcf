// CheckEntry over lstat, stat, realpath and a trial open.
#include "platform/source_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/io_faults.h"
#include "platform/open_keeping_access_date.h"

namespace platform {

EntryCheck CheckEntry(const FolderItem& entry) {
  EntryCheck check;
  const std::string& path = entry.AbsolutePath();
  auto unreadable = [&check](std::string reason) {
    check.kind = EntryCheck::Kind::kUnreadable;
    check.reason = std::move(reason);
    return check;
  };
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return check;  // removed before its turn
    return unreadable(std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (resolved) check.link_target = resolved.get();
    if (::stat(path.c_str(), &st) != 0) return unreadable(std::strerror(errno));  // dangling, or a loop
  }
  if (S_ISDIR(st.st_mode)) {
    check.kind = EntryCheck::Kind::kFolder;
    return check;
  }
  if (!S_ISREG(st.st_mode)) return unreadable("not a regular file");
  // O_NONBLOCK: should the entry have been swapped for a FIFO since the stat, the open still returns.
  const int fd = OpenKeepingAccessDate(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT && !check.link_target) return check;
    return unreadable(std::strerror(errno));
  }
  // One byte read shows a file whose storage fails from its start (an I/O error).
  char byte = 0;
  std::size_t length = 1;
  int err = io_faults::Before(io_faults::Call::kRead, path, length);
  while (err == 0 && ::pread(fd, &byte, 1, 0) < 0) {
    if (errno != EINTR) err = errno;
  }
  ::close(fd);
  if (err != 0) return unreadable(std::strerror(err));
  check.kind = EntryCheck::Kind::kFile;
  return check;
}

}  // namespace platform
