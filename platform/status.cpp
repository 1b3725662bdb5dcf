// Formats OS errors for Status and adds words to a failure.
#include "platform/status.h"

#include <cstring>

namespace platform {

Status Status::FromErrno(const std::string& what, int err) {
  return Status(what + ": " + std::strerror(err), err);
}

Status Status::WithMore(const std::string& more) const {
  if (ok()) return *this;
  return Status(message_ + more, os_error_);
}

}  // namespace platform
