// Reading UTF-8 one well-formed character at a time, for texts that come from outside (file names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

struct Utf8Character {
  std::size_t length = 0;  // 0: the byte at the position starts no well-formed character
  std::uint32_t code_point = 0;
};

// The well-formed UTF-8 character at text[i] (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF). A byte below 0x80 is a character of its own; a stray continuation byte, a lead
// byte without its continuation, or one that cuts the text short starts none.
Utf8Character Utf8At(std::string_view text, std::size_t i);

}  // namespace platform
