// Escaping of outside text for the run log.
#include "scanner/run_log_escape.h"

#include <cstdio>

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
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    const auto after = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0u;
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
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // C1 controls, among them NEL, which some readers take as a line break.
      AppendHexEscape(out, "\\u%04x", next);
      ++i;
    } else if (byte == 0xE2 && next == 0x80 && (after == 0xA8 || after == 0xA9)) {
      AppendHexEscape(out, "\\u%04x", 0x2000u + after - 0x80u);
      i += 2;
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

}  // namespace scanner
