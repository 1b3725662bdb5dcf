// OpenKeepingAccessDate over openat with O_NOATIME, and without it where the kernel refuses it.
#include "platform/open_keeping_access_date.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {

int OpenKeepingAccessDate(const std::string& path, int flags) {
  return OpenAtKeepingAccessDate(AT_FDCWD, path, flags);
}

int OpenAtKeepingAccessDate(int folder_fd, const std::string& path, int flags) {
#ifdef O_NOATIME
  const int fd = ::openat(folder_fd, path.c_str(), flags | O_NOATIME);
  if (fd >= 0 || errno != EPERM) return fd;
#endif
  return ::openat(folder_fd, path.c_str(), flags);
}

}  // namespace platform
