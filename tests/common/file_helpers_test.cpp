// Extensions, free names in a folder (with their diagnostic-log lines) and POSIX paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <QLocale>

#include "common/file_helpers.h"
#include "common/log_module.h"
#include "common/str_helpers.h"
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

// A file's number goes before its extension; a folder has none, so its number goes after the whole
// name, never inside a date or a dotted user name.
TEST_F(UniqueFileName, TheNumberGoesBeforeAFilesExtensionAndAfterAFoldersName) {
  using gKestraneGlobals1::UniqueNameFor;
  const struct {
    const char* taken;
    UniqueNameFor kind;
    const char* expected;
  } cases[] = {
      {"a.txt", UniqueNameFor::kFile, "a 1.txt"},
      {"root - 14.12.26 2104", UniqueNameFor::kFolder, "root - 14.12.26 2104 1"},  // de_DE
      {"jane.doe - 12_14_26 911 PM", UniqueNameFor::kFolder, "jane.doe - 12_14_26 911 PM 1"},
      {"dot.", UniqueNameFor::kFolder, "dot 1"},  // numbered from the name as cleaned
      {"pt.", UniqueNameFor::kFile, "pt 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    const std::string free = FS_GetUniqueFileName(c.taken, folder, c.kind);
    Make(free);  // the first call gives the name itself, cleaned; now it is taken
    EXPECT_EQ(FS_GetUniqueFileName(c.taken, folder, c.kind), c.expected);
  }
  const std::string folder_name = std::string(253, 'r') + ".d";  // the number fits within 255 bytes
  Make(FS_GetUniqueFileName(folder_name, folder, UniqueNameFor::kFolder));
  EXPECT_EQ(FS_GetUniqueFileName(folder_name, folder, UniqueNameFor::kFolder), std::string(253, 'r') + " 1");
  ASSERT_EQ(::mkdir((tmp / "folder/run").c_str(), 0755), 0);  // a folder takes a name as a file does
  EXPECT_EQ(FS_GetUniqueFileName("run", folder), "run 1");
  ASSERT_EQ(::symlink((tmp / "nowhere").c_str(), (tmp / "folder/link").c_str()), 0);  // so does a dead link
  EXPECT_EQ(FS_GetUniqueFileName("link", folder), "link 1");
}

// What exFAT, FAT32 and NTFS refuse, as Windows names them: a name holding one of these bytes, or
// ending in a space or point, is refused, or cannot be opened on Windows.
bool EveryDriveTakes(const std::string& name) {
  const bool refused_byte = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
           std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
  });
  // The drives keep names as UTF-16: bytes that are not UTF-8 cannot be turned into it.
  const QString utf16 = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const bool not_utf8 = utf16.toUtf8().toStdString() != name;
  const bool c1_control = std::any_of(utf16.begin(), utf16.end(),
                                      [](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; });
  return !name.empty() && !refused_byte && !not_utf8 && !c1_control && name.back() != ' ' &&
         name.back() != '.' && name.size() <= 255;
}

// Run-folder names as Start makes them: user, " - ", short date and time. A dotted login name puts
// the date and time after the name's last point, where they count as its extension.
TEST_F(UniqueFileName, EveryNameIsOneThatEveryDriveTakes) {
  const std::string long_extension(250, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {"x:y/z\\w", "xy_z_w"},
      {"abc.", "abc"},  // the final point and its empty extension go
      {"a:b.c:d/e\\f", "ab.cd_e_f"},
      {std::string("n\0ul.e\0xt", 9), "n_ul.e_xt"},
      {"a*b?c.d\"e<f>g|h", "a_b_c.d_e_f_g_h"},
      {"tab\tbell\a.e\nxt", "tab_bell_.e_xt"},
      {"del\x7f.e\x7fxt", "del_.e_xt"},
      {"ext.jp\xffg", "ext.jp_g"},                                // a byte that is not UTF-8
      {"l\xe9gal.j\xc3\xa9g", "l_gal.j\xc3\xa9g"},                // Latin-1 "é" against UTF-8 "é"
      {"nel\xc2\x85.c\xc2\x9fx", "nel_.c_x"},                     // C1 controls, one "_" each
      {"over\xc0\xaflong.sur\xed\xa0\x80", "over__long.sur___"},  // an overlong "/", a surrogate
      {"cut\xe2\x82", "cut__"},                                   // a character cut short
      {"\xe2\x82\xac 5.\xf0\x9f\x93\xb7", "\xe2\x82\xac 5.\xf0\x9f\x93\xb7"},  // kept whole
      {"trailing. .", "trailing"},
      {"space .ext ", "space .ext"},
      {"root - 14.12.26 16:49", "root - 14.12.26 1649"},      // de_DE
      {"root - 14.12.2026 16:50", "root - 14.12.2026 1650"},  // tr_TR
      {"root - 12/14/26 4:49 PM", "root - 12_14_26 449 PM"},  // en_US
      {"john.doe - 12/14/26 4:49 PM", "john.doe - 12_14_26 449 PM"},
      {"john.doe - 14/12/2026 16:49", "john.doe - 14_12_2026 1649"},  // en_GB
      {"john.doe - 14.12.26 16:49", "john.doe - 14.12.26 1649"},
      {"q." + long_extension, "q." + long_extension},        // 252 bytes: kept whole
      {"name." + long_extension, "name." + long_extension},  // 255 bytes
      {"names." + long_extension, "names." + long_extension.substr(0, 249)},
      {"longer name." + long_extension, "longer name." + long_extension.substr(0, 243)},
      {std::string(300, 'b') + ".jpeg", std::string(255, 'b')},
      // A character of the extension is not cut in two: "é" is two bytes.
      {std::string(250, 'n') + ".\xc3\xa9\xc3\xa9\xc3\xa9", std::string(250, 'n') + ".\xc3\xa9\xc3\xa9"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const std::string unique = FS_GetUniqueFileName(name, folder);
    EXPECT_EQ(unique, expected);
    EXPECT_TRUE(EveryDriveTakes(unique));
    const std::optional<FolderItem> made = folder.Child(unique);
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(made->CreateAsFolder().ok());
  }
  // A name cleaned to nothing gets a stand-in that can be seen, never an empty name.
  for (const char* name : {":", "...", "", " . "}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FS_GetUniqueFileName(name, FolderItem(tmp / "missing")), "_");
    EXPECT_EQ(
        FS_GetUniqueFileName(name, FolderItem(tmp / "missing"), gKestraneGlobals1::UniqueNameFor::kFolder),
        "_");
  }
  // Numbered tries still fit: the number is never what gives way.
  const std::string taken = FS_GetUniqueFileName("name." + long_extension, folder);
  EXPECT_EQ(taken, "name 1." + long_extension.substr(0, 248));

  // The short date and time of every locale the suite runs in, and of those the names above come
  // from, with a plain and a dotted login name.
  const QDateTime moment(QDate(2026, 12, 14), QTime(16, 49, 5));
  for (const char* locale : {"C", "en_US", "en_GB", "de_DE", "tr_TR"}) {
    for (const char* user : {"root", "john.doe"}) {
      const QLocale l(QString::fromLatin1(locale));
      const std::string name = gKestraneGlobals1::Str_Hyphenate(
          user, l.toString(moment.date(), QLocale::ShortFormat).toStdString() + " " +
                    l.toString(moment.time(), QLocale::ShortFormat).toStdString());
      SCOPED_TRACE(std::string(locale) + ": " + name);
      const std::string unique = FS_GetUniqueFileName(name, FolderItem(tmp / "missing"));  // never numbered
      EXPECT_TRUE(EveryDriveTakes(unique)) << unique;
      EXPECT_THAT(unique, testing::StartsWith(std::string(user) + " - "));
    }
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
