// Start values of the start-up module variables: false or empty until start-up sets them.
#include "common/globals_state.h"

namespace gKestraneGlobals1 {

bool gCDBuild = false;
std::string cr;
bool gDoneStartup = false;

}  // namespace gKestraneGlobals1
