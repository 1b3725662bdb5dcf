// Writes a whole buffer to a file descriptor, the one loop every platform writer shares.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// Writes every byte, resuming after interruptions and partial writes. A write that accepts nothing
// is a failure, so a short write can never pass as a complete one. path names the file in messages.
Status WriteAll(int fd, std::string_view bytes, const std::string& path);

}  // namespace platform
