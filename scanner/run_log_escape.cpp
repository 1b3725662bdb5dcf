// Escaping of outside text for the run log, and where an escaped line may be cut.
#include "scanner/run_log_escape.h"

#include <cstdint>
#include <cstdio>

namespace scanner {
namespace {

void AppendHexEscape(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out.append(buffer);
}

struct Utf8Character {
  std::size_t length = 0;  // 0: the byte at the position starts no well-formed character
  std::uint32_t code_point = 0;
};

// The well-formed UTF-8 character at text[i] (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF), whose first byte is 0x80 or more.
Utf8Character Utf8At(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const unsigned lead = at(0);
  std::size_t length = 0;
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
  std::uint32_t code_point = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k > 1 && (at(k) < 0x80 || at(k) > 0xBF)) return {};
    code_point = code_point << 6 | (at(k) & 0x3Fu);
  }
  return {length, code_point};
}

}  // namespace

std::string EscapeLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      out.append("\\\\");
    } else if (byte == '\n') {
      out.append("\\n");
    } else if (byte == '\r') {
      out.append("\\r");
    } else if (byte == '\t') {
      out.append("\\t");
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(out, "\\x%02x", byte);
    } else if (byte == '>' && i > 0 && text[i - 1] == '-') {
      AppendHexEscape(out, "\\x%02x", byte);
    } else if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else if (const Utf8Character c = Utf8At(text, i); c.length == 0) {
      AppendHexEscape(out, "\\x%02x", byte);
    } else {
      // C1 controls, among them NEL, and the separators: some readers take them as line breaks.
      if ((c.code_point >= 0x80 && c.code_point <= 0x9F) || c.code_point == 0x2028 || c.code_point == 0x2029)
        AppendHexEscape(out, "\\u%04x", c.code_point);
      else
        out.append(text.substr(i, c.length));
      i += c.length - 1;
    }
  }
  return out;
}

std::size_t WholeUnitsWithin(std::string_view line, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < line.size()) {
    const auto byte = static_cast<unsigned char>(line[end]);
    std::size_t unit = 1;
    if (byte == '\\' && end + 1 < line.size())
      unit = line[end + 1] == 'x' ? 4 : line[end + 1] == 'u' ? 6 : 2;
    else if (byte >= 0xF0)
      unit = 4;
    else if (byte >= 0xE0)
      unit = 3;
    else if (byte >= 0xC0)
      unit = 2;
    if (end + unit > max_bytes) break;
    end += unit;
  }
  return end;
}

}  // namespace scanner
