// The way a caller asks long work, such as decoding a picture, to end early.
#pragma once

#include <functional>

namespace platform {

// Asked now and then while the work runs; true means stop now. An empty one never stops.
using StopSignal = std::function<bool()>;

}  // namespace platform
