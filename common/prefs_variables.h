// The values the preferences file keeps, held for the life of the process.
#pragma once

#include <string>

#include "common/globals_state.h"  // gCDBuild, which turns the file off

namespace gKestraneGlobals1 {

// A stored password. "EmptyAdminEntryVal" means that none was supplied.
extern std::string gRootPass;
// The version of the preferences; the reader brings any other text up to "1.0".
extern std::string gPrefs_LastVersion;
// When the program first ran, in whole seconds as platform::Date::TotalSeconds counts them; 0: not yet.
extern double gFirstDateRun;
// Carried from one write to the next; nothing else reads it.
extern bool gPrefsDisableFutureVersionChecks;

}  // namespace gKestraneGlobals1
