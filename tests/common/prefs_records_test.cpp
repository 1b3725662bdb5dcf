// Preference records and their value forms, byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/prefs_records.h"

namespace g = gKestraneGlobals1;

namespace {

// Byte-level tests of the record helpers. Prefs_MakeLine writes a 4-byte big-endian name length,
// the name, a 4-byte big-endian value length, then the value. Str_MakeLong and Str_MakeLongLong
// write 4- and 8-byte big-endian numbers, and Str_ReturnLong reads back only 0, 1, 2, 4 or 8
// bytes. Booleans are the words "true" and "false", and SecondsToStored clamps a double into the
// uint64 range. Bytes builds a string from a list of byte values so each expectation can be
// written byte by byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

TEST(PrefsRecords, TheVersionRecordIsTwentyNineBytes) {
  // 4 + 18 + 4 + 3 gives 29 bytes.
  const std::string expected = Bytes({0, 0, 0, 18}) + "gPrefs_LastVersion" + Bytes({0, 0, 0, 3}) + "1.0";
  EXPECT_EQ(g::Prefs_MakeLine("gPrefs_LastVersion", "1.0"), expected);
  EXPECT_EQ(expected.size(), 29u);
  // An empty name and value still give two zero length fields, 8 zero bytes.
  EXPECT_EQ(g::Prefs_MakeLine("", ""), std::string(8, '\0'));
}

TEST(PrefsRecords, NumbersAreWrittenMostSignificantByteFirst) {
  EXPECT_EQ(g::Str_MakeLong(0x01020304u), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(g::Str_MakeLong(0xFFFFFFFFu), Bytes({255, 255, 255, 255}));
  EXPECT_EQ(g::Str_MakeLongLong(0x0102030405060708ull), Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  // 1700000000 is 0x6553F100, so the top four bytes of the 8-byte form are zero.
  EXPECT_EQ(g::Str_MakeLongLong(1700000000), Bytes({0, 0, 0, 0, 0x65, 0x53, 0xF1, 0x00}));
}

TEST(PrefsRecords, ReturnLongTakesOneTwoFourOrEightBytesAndNothingElse) {
  const struct {
    std::string bytes;
    std::uint64_t value;
  } cases[] = {
      {"", 0},
      {Bytes({0xFF}), 0xFF},
      {Bytes({0x01, 0x02}), 0x0102},
      {Bytes({0x01, 0x02, 0x03}), 0},  // three bytes are no number
      {Bytes({0x80, 0, 0, 1}), 0x80000001},
      {Bytes({1, 2, 3, 4, 5}), 0},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), std::numeric_limits<std::uint64_t>::max()},
      {std::string(9, '\1'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(g::Str_ReturnLong(c.bytes), c.value);
  }
}

TEST(PrefsRecords, BooleansAreTrueOnlyForTrueInAnyCase) {
  EXPECT_EQ(g::Str_MakeBoolean(true), "true");
  EXPECT_EQ(g::Str_MakeBoolean(false), "false");
  // Only the exact word counts, in any case; a trailing space, a suffix, "1" or "yes" all read as
  // false.
  for (const char* yes : {"true", "TRUE", "tRuE"}) EXPECT_TRUE(g::Str_ReturnBoolean(yes)) << yes;
  for (const char* no : {"", "false", "1", "yes", "true ", "truex"})
    EXPECT_FALSE(g::Str_ReturnBoolean(no)) << no;
}

TEST(PrefsRecords, StoredSecondsAreWholeAndNeverOverflow) {
  // Fractions are dropped toward zero (12.9 gives 12), and negatives and NaN give 0.
  EXPECT_EQ(g::SecondsToStored(1700000000.0), 1700000000u);
  EXPECT_EQ(g::SecondsToStored(12.9), 12u);
  EXPECT_EQ(g::SecondsToStored(0.0), 0u);
  EXPECT_EQ(g::SecondsToStored(-5.0), 0u);
  EXPECT_EQ(g::SecondsToStored(std::nan("")), 0u);
  // The largest count a file can hold comes back as 2^64 in a double, one past the range.
  const double largest = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(g::SecondsToStored(largest), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(g::SecondsToStored(1e300), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
