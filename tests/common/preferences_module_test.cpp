// The preferences file end to end: where it lies, first start, write and read back, damaged files, full
// disks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/preferences_module.h"
#include "common/prefs_body.h"
#include "common/prefs_file_codec.h"
#include "common/prefs_records.h"
#include "common/prefs_variables.h"
#include "platform/date.h"
#include "platform/kestrane_codec.h"
#include "tests/support/scripted_dialog.h"
#include "tests/support/temp_folder.h"

namespace g = gKestraneGlobals1;
namespace pm = PreferencesModule1;
using platform::FolderItem;
using testing::ElementsAre;
using testing::Field;

namespace {

// End-to-end tests of PreferencesModule1 against the gKestraneGlobals1 variables. The fixture
// points XDG_CONFIG_HOME at a temporary folder, so the preferences file resolves to "Tallowmere
// Prefs" there. It resets the four preference globals and gCDBuild before and after each test, and
// in TearDown removes any injected file store and restores the environment. Tests write with
// Global_WritePrefs, read with Global_CheckPrefs, then inspect the globals, the raw file bytes and
// the questions ScriptedDialog records. The file is expected to be 16 bytes of session key encoded
// under PrefsFixedKey, then the body encoded under that session key; damaged, oversized or
// unwritable files must fall back to defaults and report a status.
class Preferences : public testing::Test {
 protected:
  void SetUp() override {
    // Keeps any existing value so TearDown can restore the exact prior state, including the
    // variable being absent.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_config_ = old;
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    Clear();
  }
  void TearDown() override {
    // Drops the failing store some tests inject, so later tests write through the real file.
    pm::SetFileStoreForTesting(nullptr);
    Clear();
    if (saved_config_)
      ::setenv("XDG_CONFIG_HOME", saved_config_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  // Empties everything Global_CheckPrefs fills, so any value seen after a read came from the code
  // under test.
  static void Clear() {
    g::gRootPass.clear();
    g::gPrefs_LastVersion.clear();
    g::gFirstDateRun = 0;
    g::gPrefsDisableFutureVersionChecks = false;
    g::gCDBuild = false;
  }

  std::string PrefsPath() const { return config_ / "Tallowmere Prefs"; }

  // Writes a file as the writer would, around the given body.
  void WriteFileWithBody(const std::string& body) const {
    // Encodes with a fresh session key through the same codec the writer uses, letting a test
    // plant a chosen body as a well-formed file.
    std::string bytes;
    ASSERT_TRUE(pm::EncodePrefsFile(body, pm::NewSessionKey(), bytes).ok());
    config_.WriteFile("Tallowmere Prefs", bytes);
  }

  tmtest::TempFolder config_;
  tmtest::ScriptedDialog dialog_;
  std::optional<std::string> saved_config_;
};

// Only locates the file; nothing has created it yet.
TEST_F(Preferences, TheFileIsNamedAfterTheApplicationInTheConfigFolder) {
  const std::optional<FolderItem> file = pm::Global_GetPrefsFile();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->AbsolutePath(), PrefsPath());
  EXPECT_FALSE(file->Exists());
}

TEST_F(Preferences, WithoutALocationTheDefaultsAreSetAndNothingIsWritten) {
  // Two ways to have no location: gCDBuild set, or a config folder that does not exist. Each must
  // still yield defaults with an ok status, leave gFirstDateRun at 0, and make the write an ok
  // no-op that creates nothing.
  for (const char* why : {"no sudo", "no preferences folder"}) {
    SCOPED_TRACE(why);
    Clear();
    if (std::string(why) == "no sudo")
      g::gCDBuild = true;
    else
      ::setenv("XDG_CONFIG_HOME", (config_ / "missing").c_str(), 1);
    EXPECT_FALSE(pm::Global_GetPrefsFile().has_value());
    EXPECT_TRUE(pm::Global_CheckPrefs().ok());
    EXPECT_EQ(g::gRootPass, "EmptyAdminEntryVal");
    EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
    EXPECT_EQ(g::gFirstDateRun, 0.0) << "the first run is only stamped where it can be kept";
    EXPECT_TRUE(pm::Global_WritePrefs().ok());
    EXPECT_TRUE(FolderItem(config_.path()).EntryNames().empty());
  }
}

TEST_F(Preferences, FirstStartSetsTheDefaultsAndStampsTheFirstRun) {
  // Set before the read; the defaults leave it untouched, so it must still be true afterwards.
  g::gPrefsDisableFutureVersionChecks = true;  // the defaults leave it alone
  // Dates taken just before and after the read bracket the first-run stamp, so it must be the
  // current time in seconds.
  const platform::Date before;
  EXPECT_TRUE(pm::Global_CheckPrefs().ok());
  const platform::Date after;
  EXPECT_EQ(g::gRootPass, "EmptyAdminEntryVal");
  EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
  EXPECT_GE(g::gFirstDateRun, static_cast<double>(before.TotalSeconds()));
  EXPECT_LE(g::gFirstDateRun, static_cast<double>(after.TotalSeconds()));
  EXPECT_TRUE(g::gPrefsDisableFutureVersionChecks);
  EXPECT_FALSE(FolderItem(PrefsPath()).Exists()) << "reading writes nothing";
}

TEST_F(Preferences, EveryValueSurvivesAWriteAndARead) {
  // The password holds non-ASCII UTF-8 bytes to show the round trip is byte-exact; a successful
  // write and read must ask no question.
  g::gRootPass = "s3cr\xC3\xA9t";
  g::gPrefs_LastVersion = "1.0";
  g::gFirstDateRun = 1700000123;
  g::gPrefsDisableFutureVersionChecks = true;
  ASSERT_TRUE(pm::Global_WritePrefs().ok());
  Clear();
  ASSERT_TRUE(pm::Global_CheckPrefs().ok());
  EXPECT_EQ(g::gRootPass, "s3cr\xC3\xA9t");
  EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
  EXPECT_EQ(g::gFirstDateRun, 1700000123.0);
  EXPECT_TRUE(g::gPrefsDisableFutureVersionChecks);
  EXPECT_TRUE(dialog_.asked.empty());
}

TEST_F(Preferences, TheFileIsTheEncodedSessionKeyThenTheBodyEncodedWithIt) {
  g::gRootPass = "EmptyAdminEntryVal";
  g::gFirstDateRun = 42;
  ASSERT_TRUE(pm::Global_WritePrefs().ok());
  const std::string bytes = tmtest::ReadFile(PrefsPath());
  const std::string body = pm::MakePrefsBody();
  // The encoded body is exactly as long as the plain body, so the file is the 16-byte encoded key
  // plus the body's length.
  ASSERT_EQ(bytes.size(), 16 + body.size());
  EXPECT_EQ(bytes.find("EmptyAdminEntryVal"), std::string::npos) << "nothing is stored in the clear";

  std::string session_key;
  // The first 16 bytes decode under the fixed key into the session key, whose bytes all lie
  // between '@' and 'Y'; the rest decodes under that key back to the body.
  ASSERT_TRUE(platform::KestraneDecode(bytes.substr(0, 16), pm::PrefsFixedKey(), session_key).ok());
  ASSERT_EQ(session_key.size(), 16u);
  for (const char c : session_key) {
    EXPECT_GE(c, '@');
    EXPECT_LE(c, 'Y');
  }
  std::string decoded;
  ASSERT_TRUE(platform::KestraneDecode(bytes.substr(16), session_key, decoded).ok());
  EXPECT_EQ(decoded, body);
  struct stat st {};
  ASSERT_EQ(::stat(PrefsPath().c_str(), &st), 0);
  // Permission bits are masked to 0777 and must be owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds a password";
}

TEST_F(Preferences, EachWriteDrawsANewSessionKey) {
  ASSERT_TRUE(pm::Global_WritePrefs().ok());
  const std::string first = tmtest::ReadFile(PrefsPath());
  ASSERT_TRUE(pm::Global_WritePrefs().ok());
  const std::string second = tmtest::ReadFile(PrefsPath());
  // Both the key header and the encoded body must change between writes.
  EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
  EXPECT_NE(first.substr(16), second.substr(16));
  // Only the one entry is left, so a write leaves no side files behind.
  EXPECT_EQ(FolderItem(config_.path()).EntryNames(), std::vector<std::string>{"Tallowmere Prefs"});
}

// Whatever a file leaves out is as it would be with no file at all.
TEST_F(Preferences, EveryValueAFileDoesNotSupplyTakesTheDefaultOfNoFile) {
  // The no-file read gives the reference value every case below is compared with.
  ASSERT_TRUE(pm::Global_CheckPrefs().ok());  // no file
  const std::string no_file_root_pass = g::gRootPass;
  ASSERT_EQ(no_file_root_pass, "EmptyAdminEntryVal");

  std::string random(300, '\0');
  // Deterministic pseudo-random bytes, each below 251, so the case repeats the same way on every
  // run.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919u + 13u) % 251u);
  // encoded true plants bytes as a body through the writer's codec; false writes bytes as the
  // whole raw file, where 15, 16 and 17 bytes fall just around the 16-byte key header.
  const struct {
    const char* what;
    std::string bytes;  // the whole file
    bool encoded;       // bytes is a body, to be written as the writer would
    std::string root_pass;
  } cases[] = {
      {"no record", "", true, no_file_root_pass},
      {"only a version", g::Prefs_MakeLine("gPrefs_LastVersion", "1.0"), true, no_file_root_pass},
      {"only a password", g::Prefs_MakeLine("gRootPass", "kept"), true, "kept"},
      {"random bytes", random, false, no_file_root_pass},
      {"empty", "", false, no_file_root_pass},
      {"1 byte", "Q", false, no_file_root_pass},
      {"15 bytes", std::string(15, 'Q'), false, no_file_root_pass},
      {"16 bytes", std::string(16, 'Q'), false, no_file_root_pass},
      {"17 bytes", std::string(17, 'Q'), false, no_file_root_pass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    g::gPrefsDisableFutureVersionChecks = true;  // as with no file, a file that lacks it leaves it
    if (c.encoded)
      WriteFileWithBody(c.bytes);
    else
      config_.WriteFile("Tallowmere Prefs", c.bytes);
    EXPECT_TRUE(pm::Global_CheckPrefs().ok());
    EXPECT_EQ(g::gRootPass, c.root_pass);
    EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
    // No case supplies gFirstDateRun, so the read stamps the first run in every case.
    EXPECT_GT(g::gFirstDateRun, 0.0);
    EXPECT_TRUE(g::gPrefsDisableFutureVersionChecks);
  }
}

TEST_F(Preferences, AnotherVersionIsBroughtUpToOnePointZero) {
  // A body from an older version still gives its other values, while the version itself is read
  // back as 1.0.
  WriteFileWithBody(g::Prefs_MakeLine("gPrefs_LastVersion", "0.7") + g::Prefs_MakeLine("gRootPass", "kept"));
  ASSERT_TRUE(pm::Global_CheckPrefs().ok());
  EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
  EXPECT_EQ(g::gRootPass, "kept");
}

TEST_F(Preferences, AFileThatCannotBeReadSuppliesNoValueAndSaysWhy) {
  const struct {
    const char* what;
    bool folder;  // else a file too large to be ours
  } cases[] = {{"a folder of that name", true}, {"a file of 2 MiB", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    ::rmdir(PrefsPath().c_str());
    if (c.folder)
      ASSERT_EQ(::mkdir(PrefsPath().c_str(), 0755), 0);
    else
      config_.WriteFile("Tallowmere Prefs", std::string(2 << 20, 'x'));
    const platform::Status status = pm::Global_CheckPrefs();
    EXPECT_FALSE(status.ok());
    // The message must name the file's path, and the globals must still get their defaults,
    // first-run stamp included.
    EXPECT_NE(status.message().find(PrefsPath()), std::string::npos) << status.message();
    EXPECT_EQ(g::gRootPass, "EmptyAdminEntryVal");
    EXPECT_EQ(g::gPrefs_LastVersion, "1.0");
    EXPECT_GT(g::gFirstDateRun, 0.0);
    // The large file goes here; the folder case is cleared by the rmdir at the start of the next
    // pass.
    if (!c.folder) ::unlink(PrefsPath().c_str());
  }
}

TEST_F(Preferences, AFailedWriteReportsTheDiskFullOnlyWhenTheDiskIsFull) {
  config_.WriteFile("Tallowmere Prefs", "previous");
  const struct {
    int error;
    bool message;
  } cases[] = {{ENOSPC, true}, {EDQUOT, true}, {EIO, false}, {EACCES, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    dialog_.asked.clear();
    // The injected store fails every write with this case's errno and a message naming the file.
    pm::SetFileStoreForTesting([&](const FolderItem& file, std::string_view) {
      return platform::Status::FromErrno("cannot write " + file.AbsolutePath(), c.error);
    });
    const platform::Status status = pm::Global_WritePrefs();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.os_error(), c.error);
    // ENOSPC and EDQUOT, out of space or out of quota, must raise one "The disk is full." question
    // with OK on both buttons; other errors only come back in the status.
    if (c.message) {
      using Q = tmtest::ScriptedDialog::Question;
      EXPECT_THAT(dialog_.asked,
                  ElementsAre(AllOf(Field(&Q::message, "The disk is full."), Field(&Q::first_caption, "OK"),
                                    Field(&Q::second_caption, "OK"))));
    } else {
      EXPECT_TRUE(dialog_.asked.empty());
    }
  }
}

TEST_F(Preferences, AWriteThatCannotReplaceTheFileLeavesWhatWasThere) {
  // A folder where the file belongs makes replacing it fail: the status carries a nonzero OS
  // error, the folder's contents stay as they were, no extra entry appears, and no question is
  // asked since the disk is not full.
  ASSERT_EQ(::mkdir(PrefsPath().c_str(), 0755), 0);
  const std::string inside = config_.WriteFile("Tallowmere Prefs/keep", "kept");
  const platform::Status status = pm::Global_WritePrefs();
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.os_error(), 0) << status.message();
  EXPECT_EQ(tmtest::ReadFile(inside), "kept");
  EXPECT_EQ(FolderItem(config_.path()).EntryNames(), std::vector<std::string>{"Tallowmere Prefs"});
  EXPECT_TRUE(dialog_.asked.empty());
}

}  // namespace
