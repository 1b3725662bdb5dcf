// The plain preferences body: the records the writer lays down and the parse that takes them back.
#pragma once

#include <string>
#include <string_view>

namespace PreferencesModule1 {

// gRootPass, the version "1.0", gFirstDateRun and gPrefsDisableFutureVersionChecks as records, in
// that order, then whatever the application's own hook adds.
std::string MakePrefsBody();

// Takes the records from a body into the preference variables; records of other names go to the
// application's hook. Records may come in any order, a later one replaces an earlier one with the
// same name, and names match in any letter case. A damaged body is read as far as it goes: a length
// that runs past the end takes what remains and ends the parse, a last lone byte is ignored, and
// nothing is ever read outside the body.
void ReadPrefsBody(std::string_view body);

}  // namespace PreferencesModule1
