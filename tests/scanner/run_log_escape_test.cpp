// Escaping of names, paths and reasons before they go into a run-log line.
#include <gtest/gtest.h>

#include <string>

#include "scanner/run_log_escape.h"

namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

TEST(EscapeLogText, ControlCharactersAndBackslashAreEscapedEverythingElseKept) {
  const EscapeCase cases[] = {
      {"photo.jpeg", "photo.jpeg"},
      {"a\nb", "a\\nb"},
      {"a\rb", "a\\rb"},
      {"a\tb", "a\\tb"},
      {"\x1b[31m", "\\x1b[31m"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7f"},
      {"\x01\x1f", "\\x01\\x1f"},
      {"back\\slash", "back\\\\slash"},  // so a literal "\n" in a name stays readable as such
      {"lit\\n", "lit\\\\n"},
      {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},  // UTF-8 text as given
      {"nel\xc2\x85", "nel\\u0085"},                             // C1 control NEL
      {"\xc2\x9b", "\\u009b"},                                   // C1 control CSI
      {"\xc2\xa0", "\xc2\xa0"},                                  // no-break space is no control
      {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u2028ps\\u2029"},
      {"\xe2\x80\xa6", "\xe2\x80\xa6"},  // ellipsis kept
      {"bad\x85\xff", "bad\x85\xff"},    // bytes that are no UTF-8 are kept as given
      {"end\xc2", "end\xc2"},
      {"end\xe2\x80", "end\xe2\x80"},
      {"", ""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(scanner::EscapeLogText(c.input), c.expected);
  }
}

}  // namespace
