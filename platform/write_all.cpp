// WriteAll over POSIX write().
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("cannot write " + path, errno);
    }
    if (n == 0) return Status::Fail("cannot write " + path + ": nothing was written");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

}  // namespace platform
