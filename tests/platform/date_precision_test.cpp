// Which read-back modification dates count as kept, by the precision of the drive that keeps them.
#include <gtest/gtest.h>

#include "platform/date_precision.h"

namespace {

using platform::FileTime;

TEST(DateHeld, WithinTheDrivesPrecisionAndNoFurther) {
  constexpr std::int64_t kFat = 2'000'000'000, kNtfs = 100, kExact = 1;
  const FileTime wanted{1234567891, 987654321};
  const struct {
    FileTime kept;
    std::int64_t precision;
    bool held;
  } cases[] = {
      {wanted, kExact, true},
      {{1234567891, 987654320}, kExact, false},
      {{1234567891, 987654300}, kNtfs, true},  // NTFS keeps 100 ns steps
      {{1234567891, 987654200}, kNtfs, false},
      {{1234567890, 0}, kFat, true},  // FAT keeps even seconds
      {{1234567888, 0}, kFat, false},
      {{1234567891, 0}, kExact, true},  // a drive that reports whole seconds keeps whole seconds
      {{1234567892, 0}, kExact, true},
      {{1234567893, 0}, kExact, false},
      {{1700000000, 0}, kFat, false},  // the time of the copy: the date was dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::FileTimeText(c.kept));
    EXPECT_EQ(platform::DateHeld(wanted, c.kept, c.precision), c.held);
  }
  EXPECT_EQ(platform::FileTimeText(wanted), "2009-02-13 23:31:31.987654321 UTC");
}

}  // namespace
