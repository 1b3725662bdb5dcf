// The help document: Resources first, then Shared Resources (made when missing), web addresses aside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/file_helpers_help.h"
#include "common/resources_folder.h"
#include "tests/common/fake_desktop.h"
#include "tests/support/scripted_dialog.h"
#include "tests/support/temp_folder.h"

using gKestraneGlobals1::FS_ShowHelpFrom;
using platform::FolderItem;

namespace {

// An application's folder "app" with "Resources" beside it, as in the build tree and in a bundle.
class Help : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(app.AbsolutePath().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(resources.AbsolutePath().c_str(), 0755), 0);
  }
  void Show(const std::string& name) { FS_ShowHelpFrom(name, resources, app); }

  tmtest::TempFolder tmp;
  tmtest::FakeDesktop desktop;
  tmtest::ScriptedDialog dialog;  // notes any message rather than wait for a person
  const FolderItem app{tmp / "app"};
  const FolderItem resources{tmp / "Resources"};
  const FolderItem shared{tmp / "Shared Resources"};
};

TEST_F(Help, TheResourcesCopyComesFirst) {
  ASSERT_EQ(::mkdir(shared.AbsolutePath().c_str(), 0755), 0);
  tmp.WriteFile("Resources/Help File.pdf", "r");
  tmp.WriteFile("Shared Resources/Help File.pdf", "s");
  Show("Help File.pdf");
  EXPECT_EQ(desktop.launched, std::vector<std::string>{tmp / "Resources/Help File.pdf"});
}

TEST_F(Help, SharedResourcesIsTheFallback) {
  ASSERT_EQ(::mkdir(shared.AbsolutePath().c_str(), 0755), 0);
  tmp.WriteFile("Shared Resources/Help File.pdf", "s");
  Show("Help File.pdf");
  EXPECT_EQ(desktop.launched, std::vector<std::string>{tmp / "Shared Resources/Help File.pdf"});
}

TEST_F(Help, ADocumentInNeitherOpensNothingAndLeavesSharedResourcesMade) {
  Show("Help File.pdf");
  EXPECT_TRUE(desktop.launched.empty());
  EXPECT_TRUE(shared.Directory());
  EXPECT_TRUE(dialog.asked.empty()) << "a missing document stays silent";
}

// A desktop without a launcher, or whose launcher finds no program for the document once started,
// must not leave the user with nothing: the message names the whole path (or address) to open by
// hand, with one OK button.
TEST_F(Help, WhatTheDesktopCannotOpenIsNamedInFullInAMessage) {
  tmp.WriteFile("Resources/Help File.pdf", "r");
  const struct {
    std::string name, shown;
  } cases[] = {
      {"Help File.pdf", tmp / "Resources/Help File.pdf"},
      {"http://example.org/help", "http://example.org/help"},
  };
  using Answer = tmtest::FakeDesktop::Answer;
  for (const Answer answer : {Answer::kOpens, Answer::kRefusesAtOnce, Answer::kRefusesLater}) {
    desktop.answer = answer;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + " with answer " + std::to_string(static_cast<int>(answer)));
      dialog.asked.clear();
      Show(c.name);
      if (answer == Answer::kRefusesLater) {
        EXPECT_TRUE(dialog.asked.empty()) << "nothing is said while the launcher may still open it";
        desktop.RefuseLater();
      }
      if (answer == Answer::kOpens) {
        EXPECT_TRUE(dialog.asked.empty());
        continue;
      }
      ASSERT_EQ(dialog.asked.size(), 1u);
      EXPECT_THAT(dialog.asked[0].message, testing::StartsWith("The help document could not be handed to the desktop"));
      EXPECT_THAT(dialog.asked[0].message, testing::EndsWith(": " + c.shown));
      EXPECT_EQ(dialog.asked[0].second_caption, "OK") << "one OK button";
    }
  }
}

TEST_F(Help, WithoutTheApplicationsFolderNothingIsMade) {
  EXPECT_FALSE(gKestraneGlobals1::FS_GetSharedResourcesBeside(FolderItem(tmp / "gone")).has_value());
  EXPECT_FALSE(gKestraneGlobals1::FS_GetSharedResourcesBeside(std::nullopt).has_value());
  FS_ShowHelpFrom("Help File.pdf", resources, FolderItem(tmp / "gone"));
  EXPECT_FALSE(shared.Exists());
}

TEST_F(Help, OnlyHttpInAnyCaseIsAWebAddress) {
  Show("HTTP://example.org/help");
  gKestraneGlobals1::FS_ShowHelp("http://example.org/x");  // the real folders are not looked at
  EXPECT_EQ(desktop.urls, (std::vector<std::string>{"HTTP://example.org/help", "http://example.org/x"}));
  Show("https://example.org/help");  // a file name then, and there is no such file
  EXPECT_EQ(desktop.urls.size(), 2u);
  EXPECT_TRUE(desktop.launched.empty());
}

TEST_F(Help, ANameIsOneFileNameNeverAPath) {
  tmp.WriteFile("secret.pdf", "outside");
  tmp.WriteFile("Resources/inner.pdf", "r");
  for (const char* name : {"../secret.pdf", "/etc/passwd", "./inner.pdf", ".."}) Show(name);
  EXPECT_TRUE(desktop.launched.empty());
}

// The Help menu of the running program opens the document in its own Resources folder: in the build
// tree, and in an unpacked package, where the package check runs this test from the program's folder.
TEST(HelpOfThisProgram, IsTheDocumentInItsOwnResourcesFolder) {
  tmtest::FakeDesktop desktop;
  tmtest::ScriptedDialog dialog;
  const std::optional<FolderItem> help = gKestraneGlobals1::FS_GetResourcesFolder().Child("Help File.pdf");
  ASSERT_TRUE(help.has_value());
  ASSERT_TRUE(help->Exists()) << help->AbsolutePath();
  gKestraneGlobals1::FS_ShowHelp("Help File.pdf");
  EXPECT_EQ(desktop.launched, std::vector<std::string>{help->AbsolutePath()});
  EXPECT_TRUE(dialog.asked.empty());
}

}  // namespace
