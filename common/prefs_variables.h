// The values the preferences file keeps, held for the life of the process, and the switch that turns the file
// off.
#pragma once

#include <string>

namespace gKestraneGlobals1 {

// A stored password. "EmptyAdminEntryVal" means that none was supplied.
extern std::string gRootPass;
// The version of the preferences; the reader brings any other text up to "1.0".
extern std::string gPrefs_LastVersion;
// When the program first ran, in whole seconds as platform::Date::TotalSeconds counts them; 0: not yet.
extern double gFirstDateRun;
// Carried from one write to the next; nothing else reads it.
extern bool gPrefsDisableFutureVersionChecks;
// Set at start-up when "/usr/bin/sudo" is missing: no preferences file is read or written then.
extern bool gCDBuild;

}  // namespace gKestraneGlobals1
