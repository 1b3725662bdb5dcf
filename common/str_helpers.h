// Text helpers of gKestraneGlobals1: joining, number masks, hexadecimal and shell quoting.
#pragma once

#include <string>
#include <string_view>

namespace gKestraneGlobals1 {

// Our texts are always UTF-8 byte strings, so marking one as UTF-8 keeps its bytes unchanged.
std::string Str_MakeUTF(std::string_view text);

// first + " - " + second when both are non-empty; otherwise the non-empty one, or "".
std::string Str_Hyphenate(std::string_view first, std::string_view second);

// The number as decimal digits with no leading zeros or separators (the mask "#"); 0 gives "0".
std::string Str_Format(double number);
// The number rounded to a whole number, with at least as many digits as the mask has "0"s:
// "000" gives 007, 042, 999, 1000. A mask of "#" alone behaves as the one-argument form.
std::string Str_Format(double number, std::string_view mask);

// Two upper-case hexadecimal digits per byte, in byte order: "\x0a\xff" gives "0AFF".
std::string Str_StringToHex(std::string_view bytes);

// One shell word in bash's $'...' form: every byte but "/" written as "\" and its octal value.
std::string Str_EscapeChars(std::string_view bytes);

}  // namespace gKestraneGlobals1
