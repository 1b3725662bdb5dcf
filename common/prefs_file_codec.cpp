// Encoding and decoding the preferences file, and drawing its session keys.
#include "common/prefs_file_codec.h"

#include <algorithm>

#include <QRandomGenerator>

#include "platform/kestrane_codec.h"

#ifndef TALLOWMERE_PREFS_FIXED_KEY
#error "TALLOWMERE_PREFS_FIXED_KEY must be set by the build"
#endif

namespace PreferencesModule1 {
namespace {

// The build supplies the key. The static_assert below stops compilation unless it is exactly the
// 16-character head length and all upper-case A to Z.
constexpr std::string_view kFixedKey = TALLOWMERE_PREFS_FIXED_KEY;
constexpr std::size_t kHeadLength = 16;

constexpr bool AllUpperCaseLetters(std::string_view text) {
  for (const char c : text)
    if (c < 'A' || c > 'Z') return false;
  return true;
}
static_assert(kFixedKey.size() == kHeadLength && AllUpperCaseLetters(kFixedKey),
              "the fixed preferences key must be 16 upper-case letters");

}  // namespace

std::string_view PrefsFixedKey() {
  return kFixedKey;
}

// Draws sixteen characters from Qt's system random generator, so each write uses a new key.
std::string NewSessionKey() {
  std::string key;
  for (std::size_t i = 0; i < kHeadLength; ++i)
    key += static_cast<char>(64 + QRandomGenerator::system()->bounded(26));
  return key;
}

// The head is the session key encoded under the fixed key, and the body is encoded under the
// session key. On any failure, file is left as it was.
platform::Status EncodePrefsFile(std::string_view body, std::string_view session_key, std::string& file) {
  std::string head;
  std::string encoded_body;
  if (platform::Status s = platform::KestraneEncode(session_key, kFixedKey, head); !s.ok()) return s;
  if (platform::Status s = platform::KestraneEncode(body, session_key, encoded_body); !s.ok()) return s;
  file = head + encoded_body;
  return platform::Status::Ok();
}

platform::Status DecodePrefsFile(std::string_view file, std::string& body) {
  std::string session_key;
  // A file of 16 bytes or fewer becomes all head with an empty rest; for example, 10 bytes gives a
  // 10-byte head. The body is decoded only after the head yields a session key.
  const std::string_view head = file.substr(0, std::min(file.size(), kHeadLength));
  const std::string_view rest = file.size() > kHeadLength ? file.substr(kHeadLength) : std::string_view();
  if (platform::Status s = platform::KestraneDecode(head, kFixedKey, session_key); !s.ok()) return s;
  return platform::KestraneDecode(rest, session_key, body);
}

}  // namespace PreferencesModule1
