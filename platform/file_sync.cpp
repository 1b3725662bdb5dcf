// SyncFile and SyncFolder over fsync.
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io_faults.h"

namespace platform {

Status SyncFile(int fd, const std::string& path) {
  if (const int err = io_faults::Before(io_faults::Call::kSync, path); err != 0)
    return Status::FromErrno("cannot flush " + path + " to the disk", err);
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return Status::FromErrno("cannot flush " + path + " to the disk", errno);
  }
  return Status::Ok();
}

Status SyncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno("cannot flush the folder " + path + " to the disk", errno);
  Status synced = SyncFile(fd, path);
  ::close(fd);
  return synced;
}

}  // namespace platform
