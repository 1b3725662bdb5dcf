// The preference variables, empty, zero and false until start-up reads the file.
#include "common/prefs_variables.h"

namespace gKestraneGlobals1 {

std::string gRootPass;
std::string gPrefs_LastVersion;
double gFirstDateRun = 0;
bool gPrefsDisableFutureVersionChecks = false;

}  // namespace gKestraneGlobals1
