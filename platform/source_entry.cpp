// CheckEntry over fstatat and openat on the source folder's descriptor, and a trial read.
#include "platform/source_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/io_faults.h"
#include "platform/open_keeping_access_date.h"

namespace platform {
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the file open as fd is, as the system knows it now; named is the name it was opened by.
// Without /proc (a chroot, a container) the name's real path stands in, but only while it still
// leads to that very file: a link pointed elsewhere since must not lend the record another path.
std::string OpenedPath(int fd, const std::string& named) {
#ifdef __APPLE__
  char path[PATH_MAX];
  if (::fcntl(fd, F_GETPATH, path) == 0) return std::string(path);
#else
  if (io_faults::Before(io_faults::Call::kProc, named) == 0) {
    std::vector<char> path(PATH_MAX + 1);
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size())
      return std::string(path.data(), static_cast<std::size_t>(n));
  }
#endif
  if (char* real = ::realpath(named.c_str(), nullptr)) {
    const std::string path(real);
    std::free(real);
    struct stat at_path {};
    struct stat opened {};
    if (::stat(path.c_str(), &at_path) == 0 && ::fstat(fd, &opened) == 0 && SameFile(at_path, opened))
      return path;
  }
  return kPathUnknown;
}

// Opens name in the folder for reading, and accepts what it opened only if it is the file `found`
// describes. ENOENT when the name no longer leads to that file.
int OpenSameFile(int folder_fd, const std::string& name, const struct stat& found) {
  // O_NONBLOCK: should the entry have been swapped for a FIFO meanwhile, the open still returns.
  const int fd = OpenAtKeepingAccessDate(folder_fd, name, kReadFlags | O_NONBLOCK);
  if (fd < 0) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !SameFile(st, found)) {
    ::close(fd);
    errno = ENOENT;
    return -1;
  }
  return fd;
}

}  // namespace

EntryCheck CheckEntry(int folder_fd, const FolderItem& entry) {
  EntryCheck check;
  const std::string name = entry.Name();
  auto unreadable = [&check](std::string reason) {
    check.kind = EntryCheck::Kind::kUnreadable;
    check.reason = std::move(reason);
    check.file.reset();
    return check;
  };
  struct stat named {};
  if (::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return check;  // removed before its turn
    return unreadable(std::strerror(errno));
  }
  const bool named_link = S_ISLNK(named.st_mode);
  struct stat st {};
  int fd = -1;
#ifdef O_PATH
  // A handle on whatever the name leads to, which opens nothing: a FIFO or a device is looked at
  // without opening it. The file is then opened for reading through the handle itself, so the name
  // is looked up only once.
  const int handle = ::openat(folder_fd, name.c_str(), O_PATH | O_CLOEXEC);
  if (handle < 0 || ::fstat(handle, &st) != 0) {
    const int err = errno;
    if (handle >= 0) ::close(handle);
    if (err == ENOENT && !named_link) return check;
    return unreadable(std::strerror(err));  // a dangling link, a loop
  }
  if (S_ISREG(st.st_mode)) {
    if (const int fault = io_faults::Before(io_faults::Call::kProc, entry.AbsolutePath()); fault != 0)
      errno = fault;
    else
      fd = OpenKeepingAccessDate("/proc/self/fd/" + std::to_string(handle), kReadFlags);
    if (fd < 0 && errno == ENOENT) fd = OpenSameFile(folder_fd, name, st);  // no /proc mounted
  }
  const int open_error = errno;
  ::close(handle);
  errno = open_error;
#else
  if (::fstatat(folder_fd, name.c_str(), &st, 0) != 0) {
    if (errno == ENOENT && !named_link) return check;
    return unreadable(std::strerror(errno));
  }
  if (S_ISREG(st.st_mode)) fd = OpenSameFile(folder_fd, name, st);
#endif
  if (S_ISDIR(st.st_mode)) {
    check.kind = EntryCheck::Kind::kFolder;
    return check;
  }
  if (!S_ISREG(st.st_mode)) return unreadable("not a regular file");
  if (fd < 0) {
    if (errno == ENOENT && !named_link) return check;
    return unreadable(std::strerror(errno));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  check.file = SourceFile::Adopt(fd, entry.AbsolutePath());
  if (!check.file) return unreadable(std::strerror(errno));
  // A link, or a name given to another file between the look and the open: the record names the
  // file that was really opened, not one an earlier look at the path found.
  if (named_link || !SameFile(named, st)) {
    check.link_target = OpenedPath(check.file->fd(), entry.AbsolutePath());
    if (check.link_target == entry.AbsolutePath()) check.link_target.reset();
  }
  // One byte read shows a file whose storage fails from its start (an I/O error).
  char byte = 0;
  std::size_t length = 1;
  int err = io_faults::Before(io_faults::Call::kRead, check.file->path(), length);
  while (err == 0 && ::pread(check.file->fd(), &byte, 1, 0) < 0) {
    if (errno != EINTR) err = errno;
  }
  if (err != 0) return unreadable(std::strerror(err));
  check.kind = EntryCheck::Kind::kFile;
  return check;
}

}  // namespace platform
