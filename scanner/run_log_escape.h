// Makes outside text (file names, paths, OS messages) safe to write as part of one run-log line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scanner {

// The text with every byte kept as given except: "\" becomes "\\"; newline, carriage return and tab
// become \n, \r and \t; any other ASCII control byte (0x00-0x1F, 0x7F) and every byte that is not
// part of well-formed UTF-8 becomes \xHH in lower-case hexadecimal; the UTF-8 forms of the C1
// controls (U+0080-U+009F) and of the line and paragraph separators (U+2028, U+2029) become \uHHHH;
// and the ">" of "->" becomes \x3e. No line break can therefore enter a log line, the line is always
// UTF-8, the " -> " that joins a link to its target cannot come from a name, and since the backslash
// itself is escaped the original bytes can always be read back unambiguously.
std::string EscapeLogText(std::string_view text);

// The length of the longest start of a line, at most max_bytes long, that ends between two whole
// characters or escapes of EscapeLogText: cutting the line there leaves no escape or UTF-8 character
// in pieces.
std::size_t WholeUnitsWithin(std::string_view line, std::size_t max_bytes);

}  // namespace scanner
