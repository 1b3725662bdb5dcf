// The preferences file's bytes: a 16-byte encoded session key, then the body encoded with that key.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace PreferencesModule1 {

// The fixed key that encodes every session key: 16 upper-case letters chosen when the program is
// built (the CMake setting TALLOWMERE_PREFS_FIXED_KEY), the same for the reader and the writer.
std::string_view PrefsFixedKey();

// 16 characters from "@" (64) to "Y" (89), drawn from the system's cryptographic random source.
std::string NewSessionKey();

// The whole file for a body under the given session key.
platform::Status EncodePrefsFile(std::string_view body, std::string_view session_key, std::string& file);
// The body back from a file's bytes. A file shorter than 16 bytes has an empty body.
platform::Status DecodePrefsFile(std::string_view file, std::string& body);

}  // namespace PreferencesModule1
