// Building and reading preference records byte by byte.
#include "common/prefs_records.h"

#include <limits>

#include "platform/text_compare.h"

namespace gKestraneGlobals1 {
namespace {

// Byte i, counted from the least significant, goes to position sizeof(T) - 1 - i, so the uint32_t
// 0x01020304 gives the bytes 01 02 03 04.
template <typename T>
std::string BigEndian(T number) {
  std::string bytes(sizeof(T), '\0');
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[sizeof(T) - 1 - i] = static_cast<char>(static_cast<unsigned char>(number >> (8 * i)));
  return bytes;
}

}  // namespace

// For name "ab" and value "c" the record is the 11 bytes 00 00 00 02 a b 00 00 00 01 c.
std::string Prefs_MakeLine(std::string_view name, std::string_view value) {
  std::string line = Str_MakeLong(static_cast<std::uint32_t>(name.size()));
  line += name;
  line += Str_MakeLong(static_cast<std::uint32_t>(value.size()));
  line += value;
  return line;
}

std::string Str_MakeLong(std::uint32_t number) {
  return BigEndian(number);
}

std::string Str_MakeLongLong(std::uint64_t number) {
  return BigEndian(number);
}

std::string Str_MakeBoolean(bool value) {
  return value ? "true" : "false";
}

std::uint64_t Str_ReturnLong(std::string_view bytes) {
  switch (bytes.size()) {
    case 1:
    case 2:
    case 4:
    case 8:
      break;
    default:
      return 0;
  }
  std::uint64_t number = 0;
  // Each byte shifts the number left by 8 before joining it, so the two bytes 01 00 give 256.
  for (const char byte : bytes) number = (number << 8) | static_cast<unsigned char>(byte);
  return number;
}

bool Str_ReturnBoolean(std::string_view text) {
  return platform::EqualsIgnoreCase(text, "true");
}

std::uint64_t SecondsToStored(double seconds) {
  if (!(seconds > 0)) return 0;  // NaN too
  // 2^64 is exact as a double; anything at or above it would overflow the conversion.
  if (seconds >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  // The conversion truncates toward zero: 90.9 seconds are stored as 90.
  return static_cast<std::uint64_t>(seconds);
}

}  // namespace gKestraneGlobals1
