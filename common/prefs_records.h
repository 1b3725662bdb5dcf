// The preference record (name and value, each after a 4-byte big-endian length) and its value forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gKestraneGlobals1 {

// The name's byte length, the name, the value's byte length, the value. The lengths are written as
// 32 bits, which every record of ours fits many times over.
std::string Prefs_MakeLine(std::string_view name, std::string_view value);
// The number's bytes, most significant first: 4 and 8 bytes.
std::string Str_MakeLong(std::uint32_t number);
std::string Str_MakeLongLong(std::uint64_t number);
// "true" or "false".
std::string Str_MakeBoolean(bool value);
// The big-endian value of a 1, 2, 4 or 8 byte text, zero-extended; 0 for any other length.
std::uint64_t Str_ReturnLong(std::string_view bytes);
// True when the text is "true" in any letter case.
bool Str_ReturnBoolean(std::string_view text);

// A seconds count as the file stores it: whole seconds toward zero, 0 for NaN and negatives, and
// the largest count for anything beyond it, so no stored value can make the conversion undefined.
std::uint64_t SecondsToStored(double seconds);

}  // namespace gKestraneGlobals1
