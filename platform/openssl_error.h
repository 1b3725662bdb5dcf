// Turns OpenSSL's pending error into a Status, for the platform pieces built on libcrypto.
#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// "<what>: <OpenSSL's reason>", taking the oldest error of this thread's queue and clearing the rest.
Status LibraryFailure(const std::string& what);

}  // namespace platform
