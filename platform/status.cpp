// Formats OS errors for Status.
#include "platform/status.h"

#include <cstring>

namespace platform {

Status Status::FromErrno(const std::string& what, int err) {
  return Status(what + ": " + std::strerror(err), err);
}

}  // namespace platform
