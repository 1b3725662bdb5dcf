// WriteAll over POSIX write().
#include "platform/write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/io_faults.h"

namespace platform {

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    std::size_t allowed = left;
    // A nonzero return fails with that errno; otherwise at most allowed bytes are written, and
    // allowed 0 writes nothing, which fails below.
    if (const int err = io_faults::Before(io_faults::Call::kWrite, path, allowed); err != 0)
      return Status::FromErrno("cannot write " + path, err);
    const ssize_t n = allowed == 0 ? 0 : ::write(fd, p, std::min(allowed, left));
    if (n < 0) {
      // An interrupted write took no bytes and is retried whole.
      if (errno == EINTR) continue;
      return Status::FromErrno("cannot write " + path, errno);
    }
    if (n == 0) return Status::Fail("cannot write " + path + ": nothing was written");
    // A partial write advances past the bytes taken and loops for the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

}  // namespace platform
