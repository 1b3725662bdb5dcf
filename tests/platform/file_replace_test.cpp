// Whole-file replacement: new and existing files, links, and failures that must keep the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::ReplaceFileContents;

namespace {

// Each test gets its own temporary folder, so Others can spot any file left beside the one under
// test.
class FileReplace : public testing::Test {
 protected:
  // Every entry of the folder but the one named: a temporary file left behind shows up here.
  std::vector<std::string> Others(const std::string& name) const {
    std::vector<std::string> others;
    for (const std::string& entry : FolderItem(tmp.path()).EntryNames())
      if (entry != name) others.push_back(entry);
    return others;
  }

  tmtest::TempFolder tmp;
};

// A newly made file gets exactly the permission bits 0600, and its contents may hold NUL and 0xFF,
// which are given with an explicit length of 4.
TEST_F(FileReplace, WritesANewFileReadableByItsOwnerOnly) {
  const FolderItem file(tmp / "Tallowmere Prefs");
  ASSERT_TRUE(ReplaceFileContents(file, std::string("\0ab\xff", 4)).ok());
  EXPECT_EQ(tmtest::ReadFile(file.AbsolutePath()), std::string("\0ab\xff", 4));
  struct stat st {};
  ASSERT_EQ(::stat(file.AbsolutePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(Others("Tallowmere Prefs").empty());
}

// A 5000-byte file replaced by 3 bytes must end after those 3, with none of the old tail left.
TEST_F(FileReplace, ReplacesAllOfALongerFile) {
  const std::string path = tmp.WriteFile("prefs", std::string(5000, 'o'));
  ASSERT_TRUE(ReplaceFileContents(FolderItem(path), "new").ok());
  EXPECT_EQ(tmtest::ReadFile(path), "new");
  EXPECT_TRUE(Others("prefs").empty());
}

// The replacement goes to the link's own path: afterwards lstat, which does not follow links, sees
// a regular file there, and the target keeps its text.
TEST_F(FileReplace, ReplacesALinkItselfAndLeavesItsTargetAlone) {
  const std::string target = tmp.WriteFile("target", "untouched");
  ASSERT_EQ(::symlink(target.c_str(), (tmp / "prefs").c_str()), 0);
  ASSERT_TRUE(ReplaceFileContents(FolderItem(tmp / "prefs"), "mine").ok());
  EXPECT_EQ(tmtest::ReadFile(target), "untouched");
  struct stat st {};
  ASSERT_EQ(::lstat((tmp / "prefs").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(tmtest::ReadFile(tmp / "prefs"), "mine");
}

// With RLIMIT_FSIZE at 1024 bytes, any write past that size fails with EFBIG. SIGXFSZ is ignored
// first, because by default that signal would end the test process.
TEST_F(FileReplace, FailingPartWayKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
  const std::string path = tmp.WriteFile("prefs", "old contents");
  // The file size limit makes the write fail after 1 KiB, as a full disk would part way.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the handler are put back right after this call and before any check, so a failed
  // expectation cannot leave them in force for later tests.
  const platform::Status status = ReplaceFileContents(FolderItem(path), std::string(4096, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(status.ok());
  // The status carries the OS error number, and its message is streamed on failure.
  EXPECT_EQ(status.os_error(), EFBIG) << status.message();
  EXPECT_EQ(tmtest::ReadFile(path), "old contents");
  EXPECT_TRUE(Others("prefs").empty());
}

// A missing parent folder gives ENOENT and a message naming the path. A folder already at the
// target name gives some nonzero error, stays a folder, and leaves no temporary file beside it.
TEST_F(FileReplace, AFolderThatCannotTakeTheFileGivesTheOsReason) {
  const platform::Status missing = ReplaceFileContents(FolderItem(tmp / "missing/prefs"), "x");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.os_error(), ENOENT);
  EXPECT_NE(missing.message().find("missing"), std::string::npos) << missing.message();

  ASSERT_EQ(::mkdir((tmp / "prefs").c_str(), 0755), 0);  // a folder where the file should go
  const platform::Status folder = ReplaceFileContents(FolderItem(tmp / "prefs"), "x");
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.os_error(), 0);
  EXPECT_TRUE(FolderItem(tmp / "prefs").Directory());
  EXPECT_TRUE(Others("prefs").empty());
}

}  // namespace
