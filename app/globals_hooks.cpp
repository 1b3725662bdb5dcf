// Empty hooks: this application keeps no chronology and has no command-line tools to set up.
#include "app/globals_hooks.h"

namespace Globals {

void Database_AddChronology(std::string_view, std::string_view, std::string_view) {}
void Application_SetCLIPaths() {}
void Global_CheckET() {}

}  // namespace Globals
