// Writing and parsing the records of the preferences body.
#include "common/prefs_body.h"

#include <algorithm>
#include <cstdint>

#include "common/prefs_hooks.h"
#include "common/prefs_records.h"
#include "common/prefs_variables.h"
#include "platform/text_compare.h"

namespace PreferencesModule1 {
namespace {

namespace g = gKestraneGlobals1;

// Up to count bytes from pos, fewer where the body ends, none once pos is past it.
std::string_view Take(std::string_view body, std::uint64_t pos, std::uint64_t count) {
  if (pos >= body.size()) return {};
  return body.substr(static_cast<std::size_t>(pos),
                     static_cast<std::size_t>(std::min<std::uint64_t>(count, body.size() - pos)));
}

void Store(std::string_view name, std::string_view value) {
  using platform::EqualsIgnoreCase;
  if (EqualsIgnoreCase(name, "gRootPass")) {
    g::gRootPass = std::string(value);
  } else if (EqualsIgnoreCase(name, "gPrefs_LastVersion")) {
    g::gPrefs_LastVersion = std::string(value);
  } else if (EqualsIgnoreCase(name, "gFirstDateRun")) {
    g::gFirstDateRun = static_cast<double>(g::Str_ReturnLong(value));
  } else if (EqualsIgnoreCase(name, "gPrefsDisableFutureVersionChecks")) {
    g::gPrefsDisableFutureVersionChecks = g::Str_ReturnBoolean(value);
  } else {
    Globals::Application_CheckPrefs(name, value);
  }
}

}  // namespace

std::string MakePrefsBody() {
  std::string body = g::Prefs_MakeLine("gRootPass", g::gRootPass);
  // The version written is the program's own, whatever was read.
  body += g::Prefs_MakeLine("gPrefs_LastVersion", "1.0");
  body += g::Prefs_MakeLine("gFirstDateRun", g::Str_MakeLongLong(g::SecondsToStored(g::gFirstDateRun)));
  body += g::Prefs_MakeLine("gPrefsDisableFutureVersionChecks",
                            g::Str_MakeBoolean(g::gPrefsDisableFutureVersionChecks));
  body += Globals::Application_WritePrefs();
  return body;
}

void ReadPrefsBody(std::string_view body) {
  // 64-bit positions: a 32-bit length added to a position within the body cannot overflow.
  std::uint64_t pos = 0;
  while (pos + 1 < body.size()) {
    const std::uint64_t name_length = g::Str_ReturnLong(Take(body, pos, 4));
    pos += 4;
    const std::string_view name = Take(body, pos, name_length);
    pos += name_length;
    const std::uint64_t value_length = g::Str_ReturnLong(Take(body, pos, 4));
    pos += 4;
    const std::string_view value = Take(body, pos, value_length);
    pos += value_length;
    Store(name, value);
  }
}

}  // namespace PreferencesModule1
