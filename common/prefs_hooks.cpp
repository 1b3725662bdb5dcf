// The preference hooks: this application has nothing of its own to keep.
#include "common/prefs_hooks.h"

namespace Globals {

void Application_DefaultPrefs() {}

void Application_CheckPrefs(std::string_view, std::string_view) {}

std::string Application_WritePrefs() {
  return std::string();
}

void Application_UpgradePrefs() {}

}  // namespace Globals
