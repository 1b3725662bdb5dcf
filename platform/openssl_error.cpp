// OpenSSL keeps its reasons on a per-thread queue; a failure reports the oldest one.
#include "platform/openssl_error.h"

#include <openssl/err.h>

namespace platform {

Status LibraryFailure(const std::string& what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return Status::Fail(what);
  char reason[256];
  ERR_error_string_n(code, reason, sizeof reason);
  return Status::Fail(what + ": " + reason);
}

}  // namespace platform
