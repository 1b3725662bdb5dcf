// Text helpers of gKestraneGlobals1.
#include "common/str_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/language_strings.h"

namespace gKestraneGlobals1 {

std::string Str_MakeUTF(std::string_view text) { return std::string(text); }

std::string Str_Hyphenate(std::string_view first, std::string_view second) {
  std::string result;
  if (!first.empty()) {
    result = Str_MakeUTF(first);
    if (!second.empty()) result = gKestraneLanguageStrings::concatenate(result, " - ");
  }
  if (!second.empty()) result = gKestraneLanguageStrings::concatenate(result, second);
  return result;
}

std::string Str_Format(double number) { return Str_Format(number, "#"); }

std::string Str_Format(double number, std::string_view mask) {
  if (std::isnan(number)) return "NaN";
  const std::size_t min_digits = static_cast<std::size_t>(std::count(mask.begin(), mask.end(), '0'));
  const double rounded = std::round(number);
  // %.0f writes any whole double exactly, without the overflow of a cast to an integer type.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(rounded));
  std::string digits(buffer);
  if (digits.size() < min_digits) digits.insert(0, min_digits - digits.size(), '0');
  return (rounded < 0 ? "-" : "") + digits;
}

std::string Str_StringToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto value = static_cast<unsigned char>(c);
    hex.push_back(kDigits[value >> 4]);
    hex.push_back(kDigits[value & 0x0F]);
  }
  return hex;
}

std::string Str_EscapeChars(std::string_view bytes) {
  std::string word = "$'";
  char octal[8];
  for (const char c : bytes) {
    if (c == '/') {
      word.push_back('/');
      continue;
    }
    // Every other byte is escaped, so the digits of one escape can never run into the next.
    std::snprintf(octal, sizeof octal, "\\%o", static_cast<unsigned>(static_cast<unsigned char>(c)));
    word.append(octal);
  }
  word.push_back('\'');
  return word;
}

}  // namespace gKestraneGlobals1
