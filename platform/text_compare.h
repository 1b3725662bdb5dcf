// Text equality as the interface uses it: letter case is ignored.
#pragma once

#include <string_view>

namespace platform {

// True when a and b are the same text apart from letter case. Valid UTF-8 is compared with
// Unicode case folding; anything else is compared byte for byte with ASCII letters folded, so
// two different invalid byte strings never compare equal through a replacement character.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
