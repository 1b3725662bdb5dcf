// Reading UTF-8 one well-formed character at a time.
#include "platform/utf8.h"

namespace platform {

Utf8Character Utf8At(std::string_view text, std::size_t i) {
  // Reads past the end give 0, which no continuation range accepts, so a character cut short by
  // the end gives length 0.
  const auto at = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  if (i >= text.size()) return {};
  const unsigned lead = at(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  // E0 and F0 raise the low bound to refuse overlong forms; ED lowers the high bound to refuse
  // surrogates, and F4 lowers it to stop at U+10FFFF.
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (at(1) < low || at(1) > high) return {};
  // The lead keeps only its payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4; for example
  // C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
  std::uint32_t code_point = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k > 1 && (at(k) < 0x80 || at(k) > 0xBF)) return {};
    code_point = code_point << 6 | (at(k) & 0x3Fu);
  }
  return {length, code_point};
}

}  // namespace platform
