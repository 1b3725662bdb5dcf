// Closing the main window: the quit question, what OK and Cancel do to a scan, and the preferences written
// first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "common/log_module.h"
#include "common/prefs_variables.h"
#include "platform/desktop.h"
#include "platform/quit_signals.h"
#include "scanner/window1.h"
#include "tests/scanner/scan_fixtures.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/scripted_dialog.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using testing::StartsWith;

namespace {

// Chooses the destination folder when asked, and opens nothing.
class DestinationDesktop : public platform::Desktop {
 public:
  void Launch(const std::string&, platform::OnRefused) override {}
  std::string UserName() override { return "examiner"; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::exchange(answer, std::nullopt);
  }
  std::optional<std::string> answer;
};

// The main window with its quit noted instead of ending the test run.
class QuitRecordingWindow : public scanner::Window1 {
 public:
  explicit QuitRecordingWindow(std::string prefs_path) : prefs_path_(std::move(prefs_path)) {}
  std::vector<int> quits;
  bool prefs_written_before_quit = false;

 protected:
  void Quit(int code) override {
    quits.push_back(code);
    prefs_written_before_quit = FolderItem(prefs_path_).Exists();
  }

 private:
  std::string prefs_path_;
};

class Window1Close : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetDesktopForTesting(&desktop_);
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    gKestraneGlobals1::gCDBuild = false;
    ASSERT_EQ(::mkdir((dest_ / "dest").c_str(), 0755), 0);
    window_ = std::make_unique<QuitRecordingWindow>(PrefsPath());
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    platform::SetDesktopForTesting(nullptr);
  }

  std::string PrefsPath() const { return home_ / "Tallowmere Prefs"; }
  void NewWindow() {
    window_ = std::make_unique<QuitRecordingWindow>(PrefsPath());
    window_->show();
  }
  std::string Caption() const { return window_->pbut->text().toStdString(); }

  // Starts a run over enough pictures that it is still going when the test closes the window.
  std::string StartLongRun() {
    const std::string source = dest_ / "source";
    ::mkdir(source.c_str(), 0755);
    const std::string png = EncodePng(tmtest::PictureForRule(1, 1), tmtest::PngForm::kRgb);
    for (int i = 0; i < kPictures; ++i) dest_.WriteFile("source/tw" + std::to_string(i) + ".png", png);
    desktop_.answer = source;
    window_->StaticText1_MouseDown(2);
    desktop_.answer = dest_ / "dest";
    window_->pbut_Action();
    EXPECT_EQ(Caption(), "Stop");
    return window_->outputfolder->AbsolutePath();
  }

  static constexpr int kPictures = 200;
  DestinationDesktop desktop_;
  tmtest::ScriptedDialog dialog_;
  tmtest::TempFolder home_;
  tmtest::TempFolder dest_;
  std::unique_ptr<QuitRecordingWindow> window_;
};

TEST_F(Window1Close, EveryCloseAsksAndCancelKeepsTheWindowAsItWas) {
  dialog_.answers = {false, false};
  EXPECT_FALSE(window_->close());
  window_->FileClose()->trigger();
  ASSERT_EQ(dialog_.asked.size(), 2u) << "the close box and File > Close both ask, with no scan running";
  for (const auto& question : dialog_.asked) {
    EXPECT_EQ(question.message, "Are you sure you wish to quit the program ?");
    EXPECT_EQ(question.first_caption, "OK");
    EXPECT_EQ(question.second_caption, "Cancel");
  }
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->quits.empty());
  EXPECT_FALSE(FolderItem(PrefsPath()).Exists());
}

TEST_F(Window1Close, OkWritesThePreferencesAndThenQuits) {
  for (const bool by_menu : {false, true}) {
    SCOPED_TRACE(by_menu ? "File > Close" : "close box");
    ::unlink(PrefsPath().c_str());
    window_->show();
    window_->quits.clear();
    dialog_.answers = {true};
    if (by_menu)
      window_->FileClose()->trigger();
    else
      EXPECT_TRUE(window_->close());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->quits, std::vector<int>{0});
    EXPECT_TRUE(window_->prefs_written_before_quit);
  }
}

TEST_F(Window1Close, CancelDuringAScanLetsItRunToTheEnd) {
  QSignalSpy ended(window_.get(), &scanner::Window1::runEnded);
  const std::string run = StartLongRun();
  dialog_.answers = {false};
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(Caption(), "Stop");
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(tmtest::ReadLines(run + "/Log.txt").size(), 4u + 8u * kPictures + 2u) << "every picture was copied";
  EXPECT_EQ(FolderItem(run + "/twitter").Count(), kPictures);
}

// OK stops the scan; the window is then destroyed, which waits for the run to write its footer.
TEST_F(Window1Close, OkDuringAScanStopsItAndTheRunLogStillEndsWithItsFooter) {
  const std::string run = StartLongRun();
  dialog_.answers = {true};
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(Caption(), "Start");
  EXPECT_EQ(window_->quits, std::vector<int>{0});
  window_.reset();
  const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
  ASSERT_GE(log.size(), 7u);
  EXPECT_THAT(log[log.size() - 3], StartsWith("Ended early - stopped by the user after "));
  EXPECT_THAT(log.back(), StartsWith("Completed - "));
  EXPECT_EQ((log.size() - 7u) % 8u, 0u) << "no copy record is cut short";
}

// What a logout, a shutdown, kill or Ctrl-C sends is read on the event loop and taken as a close
// answered with OK, without asking: the log says which signal stopped the run.
TEST_F(Window1Close, EachQuitSignalStopsTheRunSaysSoInItsLogWritesThePreferencesAndQuits) {
  for (const auto& [signal_number, name] :
       {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    ::unlink(PrefsPath().c_str());
    NewWindow();
    platform::QuitSignals quit_signals(
        [this](int number) { window_->QuitBySignal(platform::QuitSignals::Name(number)); });
    const std::string run = StartLongRun();
    ASSERT_EQ(::raise(signal_number), 0);
    EXPECT_TRUE(window_->quits.empty()) << "nothing is done inside the handler";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->quits.empty(); }, 5000));
    EXPECT_EQ(window_->quits, std::vector<int>{0});
    EXPECT_TRUE(window_->prefs_written_before_quit);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(dialog_.asked.empty()) << "no one is there to answer";
    window_.reset();  // as main does once the event loop has ended
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    ASSERT_GE(log.size(), 7u);
    EXPECT_THAT(log[log.size() - 3],
                StartsWith(std::string("Ended early - stopped by the signal ") + name + " after "));
    EXPECT_THAT(log.back(), StartsWith("Completed - "));
  }
}

// The event loop has ended by the time a stopped run finishes its ending, so a message it gives
// then must still get out: to the user who quit, or to the diagnostic log when the system ended
// the program and no one may be there to answer a dialog.
TEST_F(Window1Close, AMessageOfARunThatEndsWhileTheProgramQuitsIsNotLost) {
  const std::string diagnostics = home_ / "diagnostics.txt";
  gKestraneGlobals1::logfilestream = FolderItem(diagnostics);
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "Quit with OK");
    ::unlink(diagnostics.c_str());
    NewWindow();
    dialog_.asked.clear();
    const std::string run = StartLongRun();
    tmtest::FaultyDisk disk(run + "/Log.txt");
    disk.FailCall(tmtest::FaultyDisk::Call::kSync, EIO);  // the log's flush as the run ends
    if (by_signal) {
      window_->QuitBySignal("SIGTERM");
    } else {
      dialog_.answers = {true};
      EXPECT_TRUE(window_->close());
    }
    window_.reset();
    const std::string told = run + "/Log.txt holds every line";
    EXPECT_THAT(tmtest::ReadFile(diagnostics), testing::HasSubstr(told));
    if (by_signal) {
      EXPECT_TRUE(dialog_.asked.empty());
    } else {
      ASSERT_EQ(dialog_.asked.size(), 2u);  // the quit question, then the message
      EXPECT_THAT(dialog_.asked[1].message, testing::HasSubstr(told));
    }
  }
  gKestraneGlobals1::logfilestream.reset();
}

TEST_F(Window1Close, ACloseRequestWhileTheQuestionIsOpenIsNotAskedAgain) {
  int asked = 0;
  gDialogFunctions::SetAnswererForTesting([&](std::string_view, std::string_view, std::string_view) {
    if (++asked == 1) window_->close();  // as a quit command from the platform would, meanwhile
    return false;
  });
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->quits.empty());
}

TEST_F(Window1Close, DestroyingTheWindowAsksNothing) {
  window_.reset();
  EXPECT_TRUE(dialog_.asked.empty());
}

}  // namespace
