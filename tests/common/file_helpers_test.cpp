// Extensions, free names in a folder (with their diagnostic-log lines) and POSIX paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/file_helpers.h"
#include "common/log_module.h"
#include "tests/support/temp_folder.h"

using gKestraneGlobals1::FS_GetUniqueFileName;
using platform::FolderItem;

namespace {

TEST(GetExtension, IsTheTextAfterTheLastPoint) {
  const std::pair<const char*, const char*> cases[] = {
      {"/x/a.b.jpeg", "jpeg"},    {"/x/photo", ""},      {"/x/photo.", ""},
      {"/x/.profile", "profile"}, {"/x/A.JPEG", "JPEG"},
  };
  for (const auto& [path, extension] : cases)
    EXPECT_EQ(gKestraneGlobals1::FS_GetExtension(FolderItem(path)), extension);
  EXPECT_EQ(gKestraneGlobals1::FS_GetExtension(std::optional<FolderItem>()), "");
}

// Collects the diagnostic log in a file for the length of a test.
class UniqueFileName : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((tmp / "folder").c_str(), 0755), 0);
    gKestraneGlobals1::logfilestream = FolderItem(tmp / "log.txt");
  }
  void TearDown() override { gKestraneGlobals1::logfilestream.reset(); }

  void Make(const std::string& name) const { tmp.WriteFile("folder/" + name, ""); }

  // The messages logged so far, without their date and time.
  std::vector<std::string> Logged() const {
    std::vector<std::string> messages;
    const std::string text = tmtest::ReadFile(tmp / "log.txt");
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      messages.push_back(line.substr(line.find(" - ") + 3));
      at = end + 1;
    }
    return messages;
  }

  tmtest::TempFolder tmp;
  const FolderItem folder{tmp / "folder"};
};

TEST_F(UniqueFileName, AFreeNameIsGivenAsItIsAndOnlyTheCallIsLogged) {
  EXPECT_EQ(FS_GetUniqueFileName("photo", folder), "photo");
  EXPECT_EQ(Logged(), std::vector<std::string>{"FS_GetUniqueFileName photo " + folder.AbsolutePath()});
}

TEST_F(UniqueFileName, ATakenNameIsNumberedFromOneAndEveryTryIsLogged) {
  Make("name");
  Make("name 1");
  EXPECT_EQ(FS_GetUniqueFileName("name", folder), "name 2");
  EXPECT_EQ(Logged(), (std::vector<std::string>{"FS_GetUniqueFileName name " + folder.AbsolutePath(),
                                                "FS_GetUniqueFileName(loop)_name 1",
                                                "FS_GetUniqueFileName(loop)_name 2"}));
}

TEST_F(UniqueFileName, TheNumberGoesBeforeTheExtension) {
  Make("a.txt");
  EXPECT_EQ(FS_GetUniqueFileName("a.txt", folder), "a 1.txt");
  ASSERT_EQ(::mkdir((tmp / "folder/run").c_str(), 0755), 0);  // a folder takes a name as a file does
  EXPECT_EQ(FS_GetUniqueFileName("run", folder), "run 1");
  ASSERT_EQ(::symlink((tmp / "nowhere").c_str(), (tmp / "folder/link").c_str()), 0);  // so does a dead link
  EXPECT_EQ(FS_GetUniqueFileName("link", folder), "link 1");
}

// Every result can be made in the folder: no part of it holds "/" or NUL.
TEST_F(UniqueFileName, TheBaseIsCleanedAndTheExtensionLosesOnlyWhatNoNameMayHold) {
  const std::pair<std::string, std::string> cases[] = {
      {"x:y/z\\w", "xy_z_w"},
      {"abc.", "abc"},                  // the final point and its empty extension go
      {"a:b.c:d/e\\f", "ab.c:d_e\\f"},  // the extension keeps ":" and the backslash
      {std::string("n\0ul.e\0xt", 9), "n_ul.e_xt"},
      {"user - 14.12.25 09:01", "user - 14.12.25 09:01"},
      // A dotted login name puts the date and time in the extension: en_US, then en_GB.
      {"john.doe - 12/14/26 10:36 AM", "john.doe - 12_14_26 10:36 AM"},
      {"john.doe - 14/12/2026 10:36", "john.doe - 14_12_2026 10:36"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const std::string unique = FS_GetUniqueFileName(name, folder);
    EXPECT_EQ(unique, expected);
    const std::optional<FolderItem> made = folder.Child(unique);
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(made->CreateAsFolder().ok());
  }
}

TEST_F(UniqueFileName, AFolderThatDoesNotExistGivesTheCleanedNameAtOnce) {
  EXPECT_EQ(FS_GetUniqueFileName("a:b", FolderItem(tmp / "missing")), "ab");
  EXPECT_EQ(Logged().size(), 1u);
}

TEST_F(UniqueFileName, NoNameReachesAnotherFolder) {
  for (const char* name : {"..", ".", "../x", "a.b/../../c", "x/../../etc", "", "..."}) {
    SCOPED_TRACE(name);
    const std::string unique = FS_GetUniqueFileName(name, folder);
    const std::optional<FolderItem> entry = folder.Child(unique);
    if (entry.has_value()) {
      EXPECT_EQ(entry->Parent(), folder) << unique;
    }
  }
}

TEST(UnixPaths, EscapedPathIsOneShellWordWithASlashForAFolder) {
  tmtest::TempFolder tmp;
  const std::string file = tmp.WriteFile("f", "");
  EXPECT_EQ(gKestraneGlobals1::FS_FolderItemToEscapedUnixPath(FolderItem("/tmp")), "$'/\\164\\155\\160'/");
  EXPECT_EQ(gKestraneGlobals1::FS_FolderItemToEscapedUnixPath(FolderItem(file)).back(), '\'');
  EXPECT_EQ(gKestraneGlobals1::FS_FolderItemToEscapedUnixPath(std::nullopt), "");
}

TEST(UnixPaths, FileFromUnixPath) {
  tmtest::TempFolder tmp;
  ASSERT_EQ(::mkdir((tmp / "a b").c_str(), 0755), 0);
  tmp.WriteFile("a b/x y.txt", "");
  ASSERT_EQ(::mkdir((tmp / "c d").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((tmp / "c\\ d").c_str(), 0755), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b c", "/a/b c"},  // nothing there either way: the path as given
      {"/a/b/", "/a/b"},
      {tmp / "a\\ b", tmp / "a b"},  // escaped as a shell writes it
      {tmp / "a\\ b/x\\ y.txt", tmp / "a b/x y.txt"},
      {tmp / "c\\ d", tmp / "c\\ d"},  // a name that really holds the backslash wins
      {tmp / "missing\\ e", tmp / "missing\\ e"},
  };
  for (const auto& [path, expected] : cases) {
    const std::optional<FolderItem> item = gKestraneGlobals1::FS_FileFromUnixPath(path);
    ASSERT_TRUE(item.has_value()) << path;
    EXPECT_EQ(item->AbsolutePath(), expected) << path;
  }
  EXPECT_FALSE(gKestraneGlobals1::FS_FileFromUnixPath("").has_value());
  EXPECT_FALSE(gKestraneGlobals1::FS_FileFromUnixPath(std::string("/a\0b", 4)).has_value());
}

}  // namespace
