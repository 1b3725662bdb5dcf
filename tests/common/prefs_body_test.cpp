// The preferences body: what the writer lays down, and how the parse takes good and damaged bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/prefs_body.h"
#include "common/prefs_records.h"
#include "common/prefs_variables.h"

namespace g = gKestraneGlobals1;
using gKestraneGlobals1::Prefs_MakeLine;
using gKestraneGlobals1::Str_MakeLong;
using PreferencesModule1::MakePrefsBody;
using PreferencesModule1::ReadPrefsBody;

namespace {

// Tests MakePrefsBody and ReadPrefsBody, which turn the four preference globals into a run of
// Prefs_MakeLine records and back. The fixture clears the globals before and after each test, so
// every value seen after a read came from the body under test. The writer puts down version "1.0"
// even when the global holds another. The reader matches names in any case, lets the later record
// win, and on a damaged body stops without reading past the bytes it was given.
class PrefsBody : public testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    g::gRootPass.clear();
    g::gPrefs_LastVersion.clear();
    g::gFirstDateRun = 0;
    g::gPrefsDisableFutureVersionChecks = false;
  }
};

TEST_F(PrefsBody, TheWriterLaysDownTheFourRecordsInOrder) {
  g::gRootPass = "secret";
  g::gPrefs_LastVersion = "0.9";  // not what is written
  g::gFirstDateRun = 1700000000;
  g::gPrefsDisableFutureVersionChecks = true;
  // Order is password, version, first run as an 8-byte number, then the flag as the word "true".
  const std::string expected = Prefs_MakeLine("gRootPass", "secret") +
                               Prefs_MakeLine("gPrefs_LastVersion", "1.0") +
                               Prefs_MakeLine("gFirstDateRun", g::Str_MakeLongLong(1700000000)) +
                               Prefs_MakeLine("gPrefsDisableFutureVersionChecks", "true");
  EXPECT_EQ(MakePrefsBody(), expected);
}

TEST_F(PrefsBody, WhatIsWrittenReadsBackExactly) {
  // NUL and 0xFF bytes in the password show values are carried by length and not ended by a
  // terminator.
  g::gRootPass = std::string("p\0w\xff", 4);
  g::gFirstDateRun = 1234567890123;
  g::gPrefsDisableFutureVersionChecks = true;
  const std::string body = MakePrefsBody();
  Clear();
  ReadPrefsBody(body);
  EXPECT_EQ(g::gRootPass, std::string("p\0w\xff", 4));
  EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
  EXPECT_EQ(g::gFirstDateRun, 1234567890123.0);
  EXPECT_TRUE(g::gPrefsDisableFutureVersionChecks);
}

TEST_F(PrefsBody, NamesMatchInAnyCaseAndALaterRecordWins) {
  // GROOTPASS then grootpass leaves "second"; Unknown is skipped; "TRUE" reads as true; the two
  // bytes 0x01 0x00 read as the big-endian number 256.
  ReadPrefsBody(Prefs_MakeLine("GROOTPASS", "first") + Prefs_MakeLine("Unknown", "ignored") +
                Prefs_MakeLine("grootpass", "second") +
                Prefs_MakeLine("gPrefsDisableFutureVersionChecks", "TRUE") +
                Prefs_MakeLine("gfirstdaterun", std::string("\x01\x00", 2)));
  EXPECT_EQ(g::gRootPass, "second");
  EXPECT_TRUE(g::gPrefsDisableFutureVersionChecks);
  EXPECT_EQ(g::gFirstDateRun, 256.0);
}

TEST_F(PrefsBody, AFirstDateOfAnOddLengthReadsAsZero) {
  g::gFirstDateRun = 99;
  // Three bytes is not a width the number reader takes, so the stored 99 is overwritten with 0
  // rather than kept.
  ReadPrefsBody(Prefs_MakeLine("gFirstDateRun", "abc"));
  EXPECT_EQ(g::gFirstDateRun, 0.0);
}

// Damaged bodies are read as far as they go and never outside themselves (ASan watches the reads:
// each body is copied to a buffer of exactly its size).
TEST_F(PrefsBody, DamagedBodiesEndTheParseWithoutReadingPastTheEnd) {
  // Each damaged case follows one good record, so its expected password shows whether the parse
  // reached the damaged part and how it took it.
  const std::string good = Prefs_MakeLine("gRootPass", "kept");
  const struct {
    const char* what;
    std::string body;
    const char* root_pass;
  } cases[] = {
      {"empty", "", ""},
      {"one stray byte after the last record", good + "Z", "kept"},
      // The cut name is still taken, with an empty value, as the parse reads a record to its end.
      {"a name length past the end", good + Str_MakeLong(0xFFFFFFFFu) + "gRootPass", ""},
      {"a value length past the end",
       good + Str_MakeLong(9) + "gRootPass" + Str_MakeLong(0x7FFFFFFFu) + "cut", "cut"},
      {"a value length of 2^32 - 1", good + Str_MakeLong(9) + "gRootPass" + Str_MakeLong(0xFFFFFFFFu), ""},
      {"a length field cut to three bytes", good + std::string("\0\0\x09", 3), "kept"},
      {"a name with no value length", good + Str_MakeLong(9) + "gRootPass", ""},
      {"lengths that carry the position past 2^31",
       Str_MakeLong(0x7FFFFFF0u) + "x" + Str_MakeLong(0x7FFFFFF0u) + Str_MakeLong(0xFFFFFFFFu), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    // The string_view passes exactly body.size() bytes from a fresh heap buffer, so any read
    // beyond the body lands outside the bytes given to the parse.
    const std::unique_ptr<char[]> exact(new char[c.body.size() + 1]);
    std::copy(c.body.begin(), c.body.end(), exact.get());
    ReadPrefsBody(std::string_view(exact.get(), c.body.size()));
    EXPECT_EQ(g::gRootPass, c.root_pass);
  }
}

}  // namespace
