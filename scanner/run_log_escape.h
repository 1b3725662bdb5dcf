// Makes outside text (file names, paths, OS messages) safe to write as part of one run-log line.
#pragma once

#include <string>
#include <string_view>

namespace scanner {

// The text with every byte kept as given except: "\" becomes "\\"; newline, carriage return and tab
// become \n, \r and \t; any other ASCII control byte (0x00-0x1F, 0x7F) becomes \xHH in lower-case
// hexadecimal; and the UTF-8 forms of the C1 controls (U+0080-U+009F) and of the line and paragraph
// separators (U+2028, U+2029) become \uHHHH. No line break can therefore enter a log line, and since
// the backslash itself is escaped the original bytes can always be read back unambiguously.
std::string EscapeLogText(std::string_view text);

}  // namespace scanner
