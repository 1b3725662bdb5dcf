// Escaping of outside text for the run log, and where an escaped line may be cut.
#include "scanner/run_log_escape.h"

#include <cstdint>
#include <cstdio>

#include "platform/utf8.h"

namespace scanner {
namespace {

void AppendHexEscape(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out.append(buffer);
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
    } else if (const platform::Utf8Character c = platform::Utf8At(text, i); c.length == 0) {
      AppendHexEscape(out, "\\x%02x", byte);
    } else {
      // C1 controls, among them NEL, and the separators: some readers take them as line breaks.
      if ((c.code_point >= 0x80 && c.code_point <= 0x9F) || c.code_point == 0x2028 || c.code_point == 0x2029)
        AppendHexEscape(out, "\\u%04x", c.code_point);
      else
        out.append(text.substr(i, c.length));
      // Skips the character's remaining bytes; the loop's ++i then steps past its last one.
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
    // Every backslash in EscapeLogText output starts an escape, so "\\" is taken as one two-byte
    // unit and a name's literal "\x" is never read as a four-byte one.
    if (byte == '\\' && end + 1 < line.size())
      unit = line[end + 1] == 'x' ? 4 : line[end + 1] == 'u' ? 6 : 2;
    else if (byte >= 0xF0)
      unit = 4;
    else if (byte >= 0xE0)
      unit = 3;
    else if (byte >= 0xC0)
      unit = 2;
    // Example: "ab\x3e" with max_bytes 5 gives 2, since the four-byte escape would end at 6.
    if (end + unit > max_bytes) break;
    end += unit;
  }
  return end;
}

}  // namespace scanner
