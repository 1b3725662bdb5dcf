// The framework stand-in: number conversion, text equality, lookup, dates, files and folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QTranslator>

#include "platform/date.h"
#include "platform/folder_item.h"
#include "platform/int_convert.h"
#include "platform/localized_string.h"
#include "platform/text_compare.h"
#include "platform/text_output_stream.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;

namespace {

// Truncation goes toward zero, not down: 267.5 - 515.0 is -247.5, which gives -247 where flooring
// would give -248. Values past the int32 range, infinity included, clamp to its nearest end, and
// NaN gives 0.
TEST(DoubleToInt32, TruncatesTowardZeroAndClamps) {
  struct Case {
    double in;
    std::int32_t out;
  };
  const Case cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {267.5 - 515.0, -247},
      {1e300, std::numeric_limits<std::int32_t>::max()},
      {-1e300, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DoubleToInt32(c.in), c.out) << c.in;
}

// Case is folded letter by letter for UTF-8 text as well as ASCII. Bytes that are not valid UTF-8
// are not treated as one letter, and an empty pair is equal.
TEST(EqualsIgnoreCase, IgnoresLetterCaseOnly) {
  EXPECT_TRUE(platform::EqualsIgnoreCase("jpeg", "JPEG"));
  EXPECT_TRUE(platform::EqualsIgnoreCase("Start", "start"));
  EXPECT_TRUE(platform::EqualsIgnoreCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));  // Été / éTÉ
  EXPECT_FALSE(platform::EqualsIgnoreCase("jpeg", "jpg"));
  EXPECT_FALSE(platform::EqualsIgnoreCase("\xFF", "\xFE"));  // two invalid bytes stay different
  EXPECT_TRUE(platform::EqualsIgnoreCase("", ""));
}

// Answers for exactly one context and source pair and gives an empty QString for every other pair,
// so any other key reaches the caller's default.
class KeyTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (QByteArray(context) == "gKestraneLanguageStrings" && QByteArray(source) == "kCaption_Start")
      return QStringLiteral("D\u00e9marrer");
    return QString();
  }
  // A QTranslator with no file loaded reports itself empty. This one loads none, so it says it is
  // not empty.
  bool isEmpty() const override { return false; }
};

TEST(GetLocalizedString, UsesAnInstalledTranslatorElseTheDefault) {
  // With no translator installed, the default comes back unchanged.
  EXPECT_EQ(platform::GetLocalizedString("gKestraneLanguageStrings.kCaption_Start", "Start"), "Start");
  KeyTranslator translator;
  QCoreApplication::installTranslator(&translator);
  // The key is split at its dot into the translator's context and source. The translated QString
  // comes back as UTF-8, so é is the two bytes C3 A9.
  EXPECT_EQ(platform::GetLocalizedString("gKestraneLanguageStrings.kCaption_Start", "Start"), "D\xC3\xA9marrer");
  EXPECT_EQ(platform::GetLocalizedString("gKestraneLanguageStrings.kCaption_Stop", "Stop"), "Stop");
  // Removed so that later tests see only the defaults.
  QCoreApplication::removeTranslator(&translator);
}

// File-system metadata can hold any 64-bit time; what no Date can hold is refused, never overflowed.
TEST(Date, FileTimesFarOutOfRangeAreRefused) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // 9223372036854775 - 86400 = 9223372036768375, kept one day below the int64 millisecond limit.
  constexpr std::int64_t kLast = kMax / 1000 - 86400;  // the last whole second a Date holds
  const struct {
    std::int64_t seconds;
    std::int64_t nanoseconds;
    std::optional<std::int64_t> total_seconds;  // none: refused
  } cases[] = {
      {kMax, 0, std::nullopt},
      {kMin, 0, std::nullopt},
      {kMax, kMax, std::nullopt},
      {kMin, kMin, std::nullopt},
      {kLast + 1, 0, std::nullopt},
      {-kLast - 1, 0, std::nullopt},
      {kLast, 0, kLast},
      {-kLast, 0, -kLast},
      {kLast, 999999999, kLast},
      {kLast, 1000000000, std::nullopt},  // carries past the end
      {-kLast, -1, std::nullopt},
      {1000, 2500000000, 1002},  // nanoseconds beyond a second carry into the seconds
      {1000, -1, 999},
      {1000, kMax, 1000 + kMax / 1000000000},
      {0, kMin, kMin / 1000000000 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s " + std::to_string(c.nanoseconds) + " ns");
    // Nanoseconds are normalised into whole seconds, rounding down, before the range check. For 0
    // s and kMin ns, kMin / 10^9 truncates to -9223372036 and the negative remainder borrows one
    // more second, giving -9223372037. For -kLast s and -1 ns, the borrow lands one second past
    // the range and is refused.
    const std::optional<platform::Date> date = platform::Date::FromUnixTime(c.seconds, c.nanoseconds);
    ASSERT_EQ(date.has_value(), c.total_seconds.has_value());
    if (!date) continue;
    EXPECT_EQ(date->TotalSeconds(), *c.total_seconds);
    EXPECT_TRUE(date->ToQDateTime().isValid());
    EXPECT_FALSE(date->LongDate().empty());
  }
}

TEST(Date, TotalSecondsIsWholeSecondsRoundedDown) {
  EXPECT_EQ(platform::Date::FromUnixTime(1000, 999999999)->TotalSeconds(), 1000);
  EXPECT_EQ(platform::Date::FromUnixTime(1000, 0)->TotalSeconds(), 1000);
  // -1 s plus half a second is -0.5 s, and rounding down gives -1, not 0.
  EXPECT_EQ(platform::Date::FromUnixTime(-1, 500000000)->TotalSeconds(), -1);
  // A default-built Date is the current time; only non-empty formatting is checked, since the text
  // depends on locale and clock.
  const platform::Date now;
  EXPECT_FALSE(now.LongDate().empty());
  EXPECT_FALSE(now.LongTime().empty());
  EXPECT_FALSE(now.ShortDate().empty());
  EXPECT_FALSE(now.ShortTime().empty());
}

TEST(FolderItem, ChildTakesOneNameNeverAPath) {
  const FolderItem folder("/tmp/x");
  // Anything that is empty, a dot entry, holds a slash or holds a NUL byte could name something
  // outside the folder or cut the path short, so each is refused.
  for (const char* bad : {"", ".", "..", "a/b", "/etc", "../x"}) EXPECT_FALSE(folder.Child(bad).has_value()) << bad;
  EXPECT_FALSE(folder.Child(std::string("a\0b", 3)).has_value());
  ASSERT_TRUE(folder.Child("...").has_value());  // an odd name, but one name
  EXPECT_EQ(folder.Child("...")->AbsolutePath(), "/tmp/x/...");
  EXPECT_EQ(folder.Child(" a b ")->Name(), " a b ");
  // The root's child is joined without doubling the slash.
  EXPECT_EQ(FolderItem("/").Child("etc")->AbsolutePath(), "/etc");
}

TEST(FolderItem, PathsNamesAndParents) {
  // The path is normalised lexically: ".." drops the part before it and the trailing slash goes.
  EXPECT_EQ(FolderItem("/a/b/../c/").AbsolutePath(), "/a/c");
  EXPECT_EQ(FolderItem("/a/c").Name(), "c");
  EXPECT_EQ(FolderItem("/a/c").Parent()->AbsolutePath(), "/a");
  EXPECT_EQ(FolderItem("/a").Parent()->AbsolutePath(), "/");
  EXPECT_FALSE(FolderItem("/").Parent().has_value());
  EXPECT_EQ(FolderItem("/").Name(), "");
  EXPECT_FALSE(FolderItem::FromPosixPath("").has_value());
}

// Item counts from 1. Directory order is not fixed, so the names are sorted before they are
// compared.
TEST(FolderItem, ListsEntriesByPosition) {
  tmtest::TempFolder tmp;
  const FolderItem folder(tmp.path());
  EXPECT_EQ(folder.Count(), 0);
  EXPECT_FALSE(folder.Item(1).has_value());
  tmp.WriteFile("a", "1");
  tmp.WriteFile("b\nc", "2");
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0755), 0);
  ASSERT_EQ(folder.Count(), 3);
  std::vector<std::string> names;
  for (int i = 1; i <= 3; ++i) names.push_back(folder.Item(i)->Name());
  std::sort(names.begin(), names.end());
  // A newline inside a name survives listing unchanged.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b\nc", "sub"}));
  EXPECT_FALSE(folder.Item(0).has_value());
  EXPECT_FALSE(folder.Item(4).has_value());
  EXPECT_EQ(FolderItem(tmp / "a").Count(), 0);        // a file has no entries
  EXPECT_EQ(FolderItem(tmp / "missing").Count(), 0);  // nor has a missing folder
}

TEST(FolderItem, ExistenceFollowsLinks) {
  tmtest::TempFolder tmp;
  tmp.WriteFile("file", "x");
  ASSERT_EQ(::symlink((tmp / "nowhere").c_str(), (tmp / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "loop").c_str(), (tmp / "loop").c_str()), 0);
  EXPECT_TRUE(FolderItem(tmp / "file").Exists());
  EXPECT_FALSE(FolderItem(tmp / "file").Directory());
  EXPECT_TRUE(FolderItem(tmp.path()).Directory());
  // Existence is judged through the link: a link to a missing target counts as missing, and a link
  // to itself cannot be resolved, so it counts as missing too.
  EXPECT_FALSE(FolderItem(tmp / "dangling").Exists());
  EXPECT_FALSE(FolderItem(tmp / "loop").Exists());
  EXPECT_FALSE(FolderItem(tmp / "loop").ModificationDate().has_value());
}

TEST(FolderItem, CreatesAndDeletesFolders) {
  tmtest::TempFolder tmp;
  const FolderItem sub(tmp / "sub");
  EXPECT_TRUE(sub.CreateAsFolder().ok());
  const platform::Status again = sub.CreateAsFolder();
  EXPECT_FALSE(again.ok());
  // The message carries the system's error text for the failed mkdir.
  EXPECT_NE(again.message().find("File exists"), std::string::npos) << again.message();
  EXPECT_TRUE(sub.Delete().ok());
  EXPECT_FALSE(sub.Exists());
  EXPECT_FALSE(sub.Delete().ok());
}

TEST(FolderItem, ModificationDateIsTheFilesOwn) {
  tmtest::TempFolder tmp;
  const std::string path = tmp.WriteFile("f", "x");
  // utimensat takes access time first and modification time second. The modification time is
  // 1234567890.5 s: TotalSeconds drops the half, and the QDateTime keeps it as 500 ms.
  const timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto date = FolderItem(path).ModificationDate();
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->TotalSeconds(), 1234567890);
  EXPECT_EQ(date->ToQDateTime().toMSecsSinceEpoch(), 1234567890500LL);
}

TEST(TextOutputStream, WritesLinesAsTheyComeAndAppends) {
  tmtest::TempFolder tmp;
  const FolderItem file(tmp / "log.txt");
  {
    platform::TextOutputStream out = file.CreateTextFile();
    ASSERT_TRUE(out.IsOpen()) << out.status().message();
    EXPECT_TRUE(out.WriteLine("one").ok());
    // Each line reaches the file when it is written, not only when the stream closes.
    EXPECT_EQ(tmtest::ReadFile(file.AbsolutePath()), "one\n");  // in the file before Close
    // A byte that is not valid UTF-8 is written as it stands; the final read checks it.
    EXPECT_TRUE(out.WriteLine(std::string("t\xFFo", 3)).ok());
    EXPECT_TRUE(out.Close().ok());
  }
  platform::TextOutputStream more = file.AppendToTextFile();
  EXPECT_TRUE(more.WriteLine("").ok());
  EXPECT_TRUE(more.Close().ok());
  EXPECT_EQ(tmtest::ReadFile(file.AbsolutePath()), "one\nt\xFFo\n\n");
  // Writing after Close fails rather than reopening the file.
  EXPECT_FALSE(more.WriteLine("late").ok());

  // kCreateNew refuses a file that already exists and must not truncate it.
  const auto exclusive = platform::TextOutputStream::Open(file.AbsolutePath(), platform::TextOutputStream::Mode::kCreateNew);
  EXPECT_FALSE(exclusive.IsOpen());
  EXPECT_EQ(tmtest::ReadFile(file.AbsolutePath()), "one\nt\xFFo\n\n");  // untouched
  const auto missing = FolderItem(tmp / "no/such").CreateTextFile();
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_NE(missing.status().message().find("No such file"), std::string::npos);
}

TEST(TextOutputStream, ReportsAFullDisk) {
  // /dev/full accepts the open but fails every write with no space. The error has to surface from
  // WriteLine itself, since each line is written through at once.
  auto full = platform::TextOutputStream::Open("/dev/full", platform::TextOutputStream::Mode::kAppend);
  ASSERT_TRUE(full.IsOpen());
  const platform::Status status = full.WriteLine("x");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("No space"), std::string::npos) << status.message();
}

}  // namespace
