// The diagnostic log in each of its destination states, its prompt and its window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "common/log_module.h"
#include "common/log_module_prompt.h"
#include "common/log_window.h"
#include "platform/date.h"
#include "platform/desktop.h"
#include "tests/common/fake_desktop.h"
#include "tests/support/temp_folder.h"

using gKestraneGlobals1::gLogToScreen;
using gKestraneGlobals1::logfilestream;
using LogModule1::Application_Log;
using platform::FolderItem;

namespace {

class DiagnosticLog : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    gLogToScreen = false;
    logfilestream.reset();
    delete LogWindow::Existing();
    gKestraneGlobals1::SetSystemRootForTesting("");
  }

  static std::string WindowText() { return LogWindow::Existing()->EditField1()->toPlainText().toStdString(); }

  // One line as the log writes it, for a moment between before and after (a second may tick over).
  static bool IsLine(const std::string& line, const std::string& message, const platform::Date& before,
                     const platform::Date& after) {
    for (const platform::Date* d : {&before, &after})
      if (line == d->LongDate() + " " + d->LongTime() + " - " + message) return true;
    return false;
  }

  tmtest::TempFolder tmp;
};

TEST_F(DiagnosticLog, OffItWritesNothingAndShowsNoWindow) {
  Application_Log("nobody hears this");
  EXPECT_EQ(LogWindow::Existing(), nullptr);
}

TEST_F(DiagnosticLog, ToAFileItAppendsEachLineAfterWhatIsThere) {
  const std::string path = tmp.WriteFile("chosen.txt", "kept\n");
  logfilestream = FolderItem(path);
  const platform::Date before;
  Application_Log("first");
  Application_Log("two\nlines");  // written unchanged
  Application_Log("");            // still a line: the stamp and " - "
  const platform::Date after;

  const std::string text = tmtest::ReadFile(path);
  ASSERT_EQ(text.substr(0, 5), "kept\n");
  std::vector<std::string> lines;
  for (std::size_t at = 5; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_TRUE(IsLine(lines[0], "first", before, after)) << lines[0];
  EXPECT_TRUE(IsLine(lines[1], "two", before, after)) << lines[1];
  EXPECT_EQ(lines[2], "lines");
  EXPECT_TRUE(IsLine(lines[3], "", before, after)) << lines[3];
  EXPECT_EQ(LogWindow::Existing(), nullptr);
}

TEST_F(DiagnosticLog, AFileThatCannotBeOpenedLosesThatLineOnlyAndIsTriedAgain) {
  const std::string folder = tmp / "later";
  logfilestream = FolderItem(folder + "/log.txt");
  Application_Log("lost");
  EXPECT_FALSE(FolderItem(folder).Exists());
  ASSERT_TRUE(FolderItem(folder).CreateAsFolder().ok());
  Application_Log("kept");
  const std::string text = tmtest::ReadFile(folder + "/log.txt");
  EXPECT_EQ(text.find("lost"), std::string::npos);
  EXPECT_NE(text.find(" - kept\n"), std::string::npos) << text;
}

TEST_F(DiagnosticLog, ToTheWindowItOpensWithTheFirstLineAndKeepsWhatTheAreaHolds) {
  gLogToScreen = true;
  EXPECT_EQ(LogWindow::Existing(), nullptr);  // the switch alone shows nothing
  const platform::Date before;
  Application_Log("one");
  LogWindow* window = LogWindow::Existing();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  QTextCursor end(window->EditField1()->document());
  end.movePosition(QTextCursor::End);
  end.insertText("typed by the user\n");
  Application_Log("two");
  const platform::Date after;
  EXPECT_EQ(LogWindow::Instance(), window);

  const QStringList lines = QString::fromStdString(WindowText()).split('\n');
  ASSERT_EQ(lines.size(), 4) << WindowText();
  EXPECT_TRUE(IsLine(lines[0].toStdString(), "one", before, after));
  EXPECT_EQ(lines[1], "typed by the user");
  EXPECT_TRUE(IsLine(lines[2].toStdString(), "two", before, after));
  EXPECT_EQ(lines[3], "");

  window->close();  // closing destroys it; the next line gets a new, empty window
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(LogWindow::Existing(), nullptr);
  Application_Log("three");
  ASSERT_NE(LogWindow::Existing(), nullptr);
  EXPECT_EQ(QString::fromStdString(WindowText()).count('\n'), 1);
}

TEST_F(DiagnosticLog, ToBothTheWindowAndTheFileWithTheSameStamp) {
  gLogToScreen = true;
  logfilestream = FolderItem(tmp / "log.txt");
  Application_Log("both");
  EXPECT_EQ(WindowText(), tmtest::ReadFile(tmp / "log.txt"));
}

TEST_F(DiagnosticLog, ThePromptAsksForATextFileAndACancelSendsTheLogToTheWindow) {
  tmtest::FakeDesktop desktop;
  logfilestream = FolderItem(tmp / "earlier.txt");
  gKestraneGlobals1::Global_PromptForLogFile();
  ASSERT_EQ(desktop.save_dialogs.size(), 1u);
  const platform::SaveDialogOptions& asked = desktop.save_dialogs[0];
  EXPECT_EQ(asked.action_caption, "Save");
  EXPECT_EQ(asked.cancel_caption, "Cancel");
  EXPECT_EQ(asked.filter, "text/plain");
  EXPECT_EQ(asked.suggested_name, "Tallowmere Logs");
  EXPECT_FALSE(logfilestream.has_value());
  EXPECT_TRUE(gLogToScreen);
  EXPECT_EQ(LogWindow::Existing(), nullptr);  // not before the first line
}

TEST_F(DiagnosticLog, EachPromptMovesTheDestination) {
  tmtest::FakeDesktop desktop;
  // Cancel, then a file at a later prompt: both. A file, then a cancel: the window only.
  desktop.save_answer.reset();
  gKestraneGlobals1::Global_PromptForLogFile();
  desktop.save_answer = tmp / "chosen.txt";
  gKestraneGlobals1::Global_PromptForLogFile();
  EXPECT_TRUE(gLogToScreen);
  ASSERT_TRUE(logfilestream.has_value());
  EXPECT_EQ(logfilestream->AbsolutePath(), tmp / "chosen.txt");
  EXPECT_FALSE(FolderItem(tmp / "chosen.txt").Exists());  // the prompt makes no file

  desktop.save_answer.reset();
  gKestraneGlobals1::Global_PromptForLogFile();
  EXPECT_TRUE(gLogToScreen);
  EXPECT_FALSE(logfilestream.has_value());
}

// The system's folders are made under a root of the test's own. With a mount tool the dialog keeps
// its own default; without one it starts where this user's removable volumes are mounted, or at home.
TEST_F(DiagnosticLog, TheDialogStartsWhereThisSystemMountsRemovableVolumes) {
  tmtest::FakeDesktop desktop;
  const std::string user = platform::desktop().UserName();
  ASSERT_FALSE(user.empty());
  const std::string home = tmp / "home";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.c_str(), 1);
  const struct {
    std::vector<std::string> made;  // under the root; a name ending in "/" is a folder, else a file
    std::string start;              // under the root; "~" for home, "" for the dialog's own default
  } cases[] = {
      {{"usr/bin/mount", "media/" + user + "/"}, ""},
      {{"bin/mount"}, ""},
      {{"sbin/mount"}, "~"},  // where the Mac keeps it, which does not count here
      {{"media/" + user + "/", "run/media/" + user + "/"}, "media/" + user},
      {{"run/media/" + user + "/"}, "run/media/" + user},
      {{"media/" + user}, "~"},  // a file of that name is no folder to start in
      {{"media/someone else/"}, "~"},
      {{}, "~"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string root = tmp / ("root" + std::to_string(i));
    SCOPED_TRACE(root);
    for (const std::string& made : cases[i].made) {
      const std::filesystem::path path = root + "/" + made;
      std::filesystem::create_directories(path.parent_path());
      if (made.back() != '/') std::ofstream(path).put('x');
    }
    gKestraneGlobals1::SetSystemRootForTesting(root);
    const std::string& start = cases[i].start;
    const std::string expected = start.empty() ? "" : start == "~" ? home : root + "/" + start;
    EXPECT_EQ(gKestraneGlobals1::FS_GetMountAbilityStatus(), start.empty());
    const std::optional<FolderItem> folder = gKestraneGlobals1::FS_GetOutputDefaultFolder();
    EXPECT_EQ(folder ? folder->AbsolutePath() : "", expected);
    desktop.save_dialogs.clear();
    gKestraneGlobals1::Global_PromptForLogFile();
    ASSERT_EQ(desktop.save_dialogs.size(), 1u);
    EXPECT_EQ(desktop.save_dialogs[0].initial_folder, expected);
  }
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(DiagnosticLog, TheWindowIsASmallMonospaceAreaThatFollowsTheWindowsSize) {
  LogWindow* window = LogWindow::Instance();
  QPlainTextEdit* area = window->EditField1();
  EXPECT_EQ(window->windowTitle(), "Logs");
  EXPECT_EQ(window->size(), QSize(300, 300));
  EXPECT_EQ(window->minimumSize(), QSize(64, 64));
  EXPECT_EQ(area->objectName(), "EditField1");
  EXPECT_EQ(area->font().pointSize(), 9);
  const QFontMetrics metrics(area->font());
  EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));  // monospace
  EXPECT_FALSE(area->isReadOnly());
  QCoreApplication::processEvents();
  EXPECT_EQ(area->geometry(), QRect(0, 0, 300, 280));
  window->resize(500, 420);
  QCoreApplication::processEvents();
  EXPECT_EQ(area->geometry(), QRect(0, 0, 500, 400));
}

}  // namespace
