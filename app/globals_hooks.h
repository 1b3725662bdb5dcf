// Per-application hooks that the shared start-up code calls; this application needs none of them.
#pragma once

#include <string_view>

namespace Globals {

void Database_AddChronology(std::string_view application, std::string_view what, std::string_view detail);
void Application_SetCLIPaths();
void Global_CheckET();

}  // namespace Globals
