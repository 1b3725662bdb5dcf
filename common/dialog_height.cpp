// The dialog's height from the message's measured width.
#include "common/dialog_height.h"

#include <cmath>

#include "platform/int_convert.h"

namespace gDialogFunctions {

std::int32_t DialogHeight(double message_width) {
  const double lines = std::ceil(message_width / 280.0);
  return platform::DoubleToInt32(220.0 + lines * 20.0);
}

}  // namespace gDialogFunctions
