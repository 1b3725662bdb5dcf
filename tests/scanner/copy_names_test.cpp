// Copy names and label folders inside a run folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "scanner/copy_names.h"
#include "tests/support/temp_folder.h"

namespace {

struct CopyNameCase {
  const char* label;
  std::int32_t foundcount;
  const char* extension;
  const char* expected;
};

TEST(CopyName, LabelNumberAndExtensionAsSpelt) {
  const CopyNameCase cases[] = {
      {"facebook", 1, "jpeg", "facebook - 001.jpeg"},  // the first copy of any run is 001
      {"twitter_thumbnail", 12, "png", "twitter_thumbnail - 012.png"},
      {"google", 999, "jpg", "google - 999.jpg"},
      {"youtube", 1000, "JPEG", "youtube - 1000.JPEG"},  // no leading zero past three digits
      {"youtube", 7, "JPEG", "youtube - 007.JPEG"},      // the extension keeps its letter case
      {"google", 4, "", "google - 004"},                 // a source without a point: none left at the end
      {"facebook", 5, "pn:g", "facebook - 005.png"},  // what a drive refuses goes, as in a run folder's name
      {"facebook", 6, "p?g", "facebook - 006.p_g"},
      {"google", 421, "jp\xffg", "google - 421.jp_g"},  // not UTF-8: exFAT and NTFS refuse the name
      {"google", 422, "jp\x7fg", "google - 422.jp_g"},
  };
  for (const CopyNameCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(scanner::CopyName(c.label, c.foundcount, c.extension), c.expected);
  }
  // An extension longer than a name may be is shortened, so the copy can still be made.
  const std::string name = scanner::CopyName("youtube_thumbnail", 7, std::string(250, 'e'));
  EXPECT_EQ(name, "youtube_thumbnail - 007." + std::string(255 - 24, 'e'));
}

TEST(LabelFolder, IsMadeOnceAndFoundAfterwards) {
  tmtest::TempFolder run;
  const platform::FolderItem run_folder(run.path());

  const scanner::LabelFolder first = scanner::MakeLabelFolder(run_folder, "facebook_thumbnail");
  ASSERT_TRUE(first.status.ok()) << first.status.message();
  ASSERT_TRUE(first.folder.has_value());
  EXPECT_EQ(first.folder->AbsolutePath(), run.path() + "/facebook_thumbnail");
  EXPECT_TRUE(first.folder->Directory());

  run.WriteFile("facebook_thumbnail/facebook_thumbnail - 001.jpeg", "copy");
  const scanner::LabelFolder again = scanner::MakeLabelFolder(run_folder, "facebook_thumbnail");
  EXPECT_TRUE(again.status.ok()) << again.status.message();
  EXPECT_EQ(again.folder, first.folder);
  EXPECT_EQ(tmtest::ReadFile(run / "facebook_thumbnail/facebook_thumbnail - 001.jpeg"), "copy");
}

TEST(LabelFolder, AnExistingFileOfThatNameIsLeftAsItIs) {
  tmtest::TempFolder run;
  run.WriteFile("google", "not a folder");
  const scanner::LabelFolder label = scanner::MakeLabelFolder(platform::FolderItem(run.path()), "google");
  EXPECT_TRUE(label.status.ok());
  ASSERT_TRUE(label.folder.has_value());
  EXPECT_FALSE(label.folder->Directory());
  EXPECT_EQ(tmtest::ReadFile(run / "google"), "not a folder");
}

TEST(LabelFolder, AMissingRunFolderIsReportedWithTheOsReason) {
  tmtest::TempFolder parent;
  const scanner::LabelFolder label =
      scanner::MakeLabelFolder(platform::FolderItem(parent / "gone"), "meetup");
  EXPECT_FALSE(label.status.ok());
  EXPECT_EQ(label.status.os_error(), ENOENT);
  EXPECT_NE(label.status.message().find(parent / "gone/meetup"), std::string::npos);
}

}  // namespace
