// The keyed, reversible, length-preserving encoding of the preferences file's bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// XORs the data with an AES-256-CTR keystream whose key is the SHA-256 of the given key, so the
// result is exactly as long as the data and decoding with the same key gives the data back. The
// counter always starts at zero, so a key must encode only one text unless the texts may be compared:
// the preferences use a fresh random key for every body.
Status KestraneEncode(std::string_view data, std::string_view key, std::string& encoded);
Status KestraneDecode(std::string_view data, std::string_view key, std::string& decoded);

}  // namespace platform
