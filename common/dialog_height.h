// The message dialog's height for a message of a given measured width.
#pragma once

#include <cstdint>

namespace gDialogFunctions {

// 220 pixels, plus 20 for every 280 pixels (or part of 280) of the message's width on one line:
// 0 gives 220, 280 gives 240, 280.5 gives 260. 280 is the width of the message label.
std::int32_t DialogHeight(double message_width);

}  // namespace gDialogFunctions
