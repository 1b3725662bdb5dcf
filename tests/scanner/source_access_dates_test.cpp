// A scan reads the source without moving the access dates of its folder and files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scanner/scan_run.h"
#include "tests/scanner/scan_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FolderItem;

timespec AccessDate(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_atim;
}

// An access date a day older than the modification date: even a file system mounted relatime
// (which skips most updates) moves it at the next read, so a read that touches it shows.
void BackdateAccess(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  const timespec times[2] = {{st.st_mtim.tv_sec - 86400, 0}, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool SameDate(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a plain read moves a backdated access date here; on a noatime mount nothing can be seen.
bool ReadsMoveAccessDates(const tmtest::TempFolder& tmp) {
  const std::string probe = tmp.WriteFile("probe", "x");
  BackdateAccess(probe);
  const timespec before = AccessDate(probe);
  char byte = 0;
  const int fd = ::open(probe.c_str(), O_RDONLY);
  const bool read = fd >= 0 && ::read(fd, &byte, 1) == 1;
  if (fd >= 0) ::close(fd);
  return read && !SameDate(before, AccessDate(probe));
}

// The tests create their files, so they own them: the kernel then lets the scan keep the dates.
TEST(SourceAccessDates, ExaminingAndCopyingLeavesThemAsTheyWere) {
  tmtest::TempFolder tmp;
  if (!ReadsMoveAccessDates(tmp)) GTEST_SKIP() << "this file system does not record reads";
  ASSERT_EQ(::mkdir((tmp / "source").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((tmp / "run").c_str(), 0755), 0);
  const std::vector<std::string> files = {
      tmp.WriteFile("source/tw.png", EncodePng(tmtest::PictureForRule(1, 1), tmtest::PngForm::kRgb)),
      tmp.WriteFile("source/fb.jpeg", tmtest::ExactJpeg(tmtest::PictureForRule(0, 1))),
      tmp.WriteFile("source/plain.png",
                    EncodePng(tmtest::RgbPicture(300, 200, 0x000000), tmtest::PngForm::kRgb)),
      tmp.WriteFile("source/notes.txt", "not a picture\n"),
  };
  std::vector<std::string> read = files;
  read.push_back(tmp / "source");
  for (const std::string& path : read) BackdateAccess(path);
  std::vector<timespec> before;
  for (const std::string& path : read) before.push_back(AccessDate(path));

  // The window counts the default source folder when it opens; the scan lists, checks, decodes and
  // copies.
  EXPECT_EQ(FolderItem(tmp / "source").Count(), 4);
  tmtest::QuietView view;
  scanner::ScanControls controls;
  scanner::Thread1_Run(scanner::ScanRequest{FolderItem(tmp / "run"), FolderItem(tmp / "source")}, controls,
                       view, [] { return false; });
  ASSERT_TRUE(view.told.empty()) << view.told[0];
  ASSERT_EQ(FolderItem(tmp / "run/twitter").Count(), 1) << "the scan read the files";
  ASSERT_EQ(FolderItem(tmp / "run/facebook").Count(), 1);

  for (std::size_t i = 0; i < read.size(); ++i)
    EXPECT_TRUE(SameDate(AccessDate(read[i]), before[i])) << read[i] << " has a new access date";
}

}  // namespace
