// The application's own preference hooks, called by the preferences file at fixed points.
#pragma once

#include <string>
#include <string_view>

// This application keeps no preferences beyond the shared ones, so every hook does nothing.
namespace Globals {

// Called at the start of every read and at the end of the defaults.
void Application_DefaultPrefs();
// Called with each record whose name the preferences file does not know.
void Application_CheckPrefs(std::string_view name, std::string_view value);
// Bytes to add after the shared records when the file is written: none.
std::string Application_WritePrefs();
// Called when the file's version was older than the program's.
void Application_UpgradePrefs();

}  // namespace Globals
