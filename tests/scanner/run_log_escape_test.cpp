// Escaping of names, paths and reasons before they go into a run-log line, and where such a line may be cut.
#include <gtest/gtest.h>

#include <string>

#include "scanner/run_log_escape.h"

namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

TEST(EscapeLogText, ControlsBackslashBadUtf8AndArrowsAreEscapedEverythingElseKept) {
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
      {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"},  // UTF-8 as given
      {"nel\xc2\x85", "nel\\u0085"},                  // C1 control NEL
      {"\xc2\x9b", "\\u009b"},                        // C1 control CSI
      {"\xc2\xa0", "\xc2\xa0"},                       // no-break space is no control
      {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\u2028ps\\u2029"},
      {"\xe2\x80\xa6", "\xe2\x80\xa6"},  // ellipsis kept
      // Bytes that are not UTF-8, so the log stays UTF-8: each byte of a bad sequence on its own.
      {"bad\x85\xff", "bad\\x85\\xff"},
      {"end\xc2", "end\\xc2"},
      {"end\xe2\x80", "end\\xe2\\x80"},
      {"\xe2\x80z", "\\xe2\\x80z"},
      {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong "/"
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong, three bytes
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
      {"\xc3\xa9\xa9", "\xc3\xa9\\xa9"},  // one continuation too many
      // A name's "->" cannot pass for the arrow between a link and its target.
      {"a -> b.png", "a -\\x3e b.png"},
      {"x ->", "x -\\x3e"},
      {"-> y", "-\\x3e y"},
      {"a-->b", "a--\\x3eb"},
      {"a > b - c", "a > b - c"},
      {"", ""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(scanner::EscapeLogText(c.input), c.expected);
  }
}

TEST(WholeUnitsWithin, NeverEndsInsideAnEscapeOrACharacter) {
  const struct {
    std::string line;
    std::size_t max_bytes;
    std::size_t expected;
  } cases[] = {
      {"abcdef", 4, 4},
      {"abcdef", 10, 6},
      {"ab\\x01cd", 2, 2},
      {"ab\\x01cd", 3, 2},  // would leave "\"
      {"ab\\x01cd", 5, 2},  // would leave "\x0"
      {"ab\\x01cd", 6, 6},
      {"a\\u0085", 6, 1},  // would leave "\u008"
      {"a\\u0085", 7, 7},
      {"a\\\\b", 2, 1},  // a doubled backslash stays whole
      {"a\\\\b", 3, 3},
      {"a\\nb", 2, 1},
      {"a\xc3\xa9", 2, 1},
      {"a\xe6\x97\xa5", 3, 1},
      {"a\xf0\x9f\x98\x80", 4, 1},
      {"a\xf0\x9f\x98\x80", 5, 5},
      {"\\\\x01", 4, 4},  // an escaped backslash, then a plain "x01"
      {"", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " within " + std::to_string(c.max_bytes));
    EXPECT_EQ(scanner::WholeUnitsWithin(c.line, c.max_bytes), c.expected);
  }
}

}  // namespace
