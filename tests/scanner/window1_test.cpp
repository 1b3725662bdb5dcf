// The main window, headless: layout, opening, source picking, Start/Stop and whole runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "platform/date.h"
#include "platform/desktop.h"
#include "scanner/window1.h"
#include "tests/scanner/scan_fixtures.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/scripted_dialog.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using scanner::Window1;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

// Answers the folder choosers from a queue (none: cancelled) and notes what would have been opened.
class ScriptedDesktop : public platform::Desktop {
 public:
  void Launch(const std::string& path, platform::OnRefused on_refused) override {
    {
      std::lock_guard lock(mutex);
      launched.push_back(path);
    }
    if (!opens)
      on_refused();
    else
      pending.push_back(std::move(on_refused));
  }
  // As a launcher that gives up after it was started.
  void RefuseLater() {
    for (platform::OnRefused& refuse : std::exchange(pending, {})) refuse();
  }
  std::string UserName() override { return user; }
  std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override {
    choosers.push_back({title, start});
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> next = answers.front();
    answers.pop_front();
    return next;
  }

  std::mutex mutex;
  std::vector<std::string> launched;
  std::deque<std::optional<std::string>> answers;
  struct Chooser {
    std::string title, start;
  };
  std::vector<Chooser> choosers;  // as asked, oldest first
  std::string user = "examiner";
  bool opens = true;  // false: refused at once, as a desktop without a launcher
  std::vector<platform::OnRefused> pending;
};

class Window1Test : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetDesktopForTesting(&desktop_);
    ::setenv("HOME", home_.path().c_str(), 1);
    ASSERT_EQ(::mkdir((dest_ / "dest").c_str(), 0755), 0);
    std::filesystem::create_directories(DefaultPreviews());  // Start refuses a missing source
    window_ = std::make_unique<Window1>();
  }
  void TearDown() override {
    window_.reset();
    platform::SetDesktopForTesting(nullptr);
  }

  std::string Caption() const { return window_->pbut->text().toStdString(); }
  std::string Label(int i) const { return window_->StaticText1[i]->text().toStdString(); }
  std::string DefaultPreviews() const {
    return home_.path() + "/Library/Caches/com.apple.safari/Webpage Previews";
  }

  // Presses Start with the destination chosen and waits until the run is back to idle.
  std::string StartAndWait() {
    QSignalSpy ended(window_.get(), &Window1::runEnded);
    desktop_.answers.push_back(dest_ / "dest");
    window_->pbut_Action();
    EXPECT_EQ(Caption(), "Stop");
    EXPECT_TRUE(ended.wait(30000));
    return window_->outputfolder ? window_->outputfolder->AbsolutePath() : std::string();
  }

  std::string MakeSource(int matches) {
    const std::string source = dest_ / "source";
    ::mkdir(source.c_str(), 0755);
    for (int i = 0; i < matches; ++i)
      dest_.WriteFile("source/tw" + std::to_string(i) + ".png",
                      EncodePng(tmtest::PictureForRule(1, 1), tmtest::PngForm::kRgb));
    return source;
  }

  ScriptedDesktop desktop_;
  tmtest::ScriptedDialog dialog_;  // answers any message as OK would
  tmtest::TempFolder home_;
  tmtest::TempFolder dest_;
  std::unique_ptr<Window1> window_;
};

TEST_F(Window1Test, LaysOutAFixedWindowWithTheSitesInAlphabeticalOrder) {
  EXPECT_EQ(window_->windowTitle(), "Tallowmere");
  EXPECT_EQ(window_->centralWidget()->size(), QSize(780, 600));
  EXPECT_NE(window_->FileClose(), nullptr) << "the window uses the menu bar";
  EXPECT_EQ(window_->Canvas4->geometry(), QRect(15, 15, 535, 515));
  EXPECT_EQ(window_->Canvas1->geometry(), QRect(0, 572, 780, 28));
  EXPECT_EQ(window_->ProgressBar1->geometry(), QRect(15, 540, 750, 20));
  EXPECT_EQ(window_->pbut->geometry(), QRect(565, 500, 200, 30));
  EXPECT_EQ(window_->GroupBox1->geometry(), QRect(565, 370, 200, 120));
  EXPECT_EQ(window_->StaticText1[0]->mapTo(window_->centralWidget(), QPoint(0, 0)), QPoint(575, 391));
  EXPECT_EQ(window_->StaticText1[3]->mapTo(window_->centralWidget(), QPoint(0, 0)), QPoint(575, 451));
  // Site index order: facebook, twitter, blogger, meetup, friendster, google, youtube.
  const int tops[] = {65, 265, 15, 215, 115, 165, 315};
  for (int i = 0; i < scanner::kSiteCount; ++i) {
    EXPECT_EQ(window_->Canvas2[i]->geometry(), QRect(565, tops[i], 150, 50)) << i;
    EXPECT_EQ(window_->CheckBox1[i]->geometry(), QRect(730, tops[i] + 15, 40, 20)) << i;
    EXPECT_TRUE(window_->CheckBox1[i]->isChecked());
  }
  EXPECT_EQ(Caption(), "Start");
  EXPECT_EQ(Label(1), "XX of YY Items Selected");
  EXPECT_EQ(Label(2), "Idle...");
  EXPECT_EQ(Label(3), "Caches");
  // The size is fixed, so the window manager is offered minimise and close but not maximise.
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "without it the hints below are not honoured";
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// Tab goes from Start through the boxes as they stand on screen, top to bottom, and back to Start.
TEST_F(Window1Test, TabTakesTheBoxesFromTheTopDown) {
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->pbut->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  const auto& box = window_->CheckBox1;  // by site index; blogger (2) stands at the top
  EXPECT_THAT(visited, ElementsAre(box[2], box[0], box[4], box[5], box[3], box[1], box[6], window_->pbut));
}

// With a dark desktop theme the labels would take its light text colour onto the white window.
TEST_F(Window1Test, TheStatisticsLabelsAreBlackWhateverTheTheme) {
  const QPalette saved = QApplication::palette();
  QPalette dark = saved;
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  QApplication::setPalette(dark);
  Window1 window;
  window.Event_Open();
  const QImage shown = window.centralWidget()->grab().toImage();
  QApplication::setPalette(saved);
  for (int i = 0; i < 3; ++i) {
    const QRect area(window.StaticText1[i]->mapTo(window.centralWidget(), QPoint(0, 0)),
                     window.StaticText1[i]->size());
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    EXPECT_LT(darkest, 64) << "label " << i << " shows no dark text";
  }
}

TEST_F(Window1Test, OpeningShowsTheUserAndCountsTheDefaultPreviewFolder) {
  window_->Event_Open();
  EXPECT_EQ(Label(0), "examiner");
  EXPECT_EQ(Label(1), "0 of 0 Items Selected");
  const std::string previews = home_.path() + "/Library/Caches/com.apple.safari/Webpage Previews";
  std::filesystem::create_directories(previews);
  for (int i = 0; i < 12; ++i) home_.WriteFile("Library/Caches/com.apple.safari/Webpage Previews/" + std::to_string(i), "x");
  window_->Event_Open();
  EXPECT_EQ(Label(1), "0 of 12 Items Selected");
}

TEST_F(Window1Test, AnyStatisticsLabelPicksOrClearsTheSourceFolder) {
  desktop_.answers = {dest_.path(), std::nullopt};
  window_->StaticText1_MouseDown(0);
  ASSERT_TRUE(window_->srcfolder.has_value());
  EXPECT_EQ(Label(3), dest_.path());
  window_->StaticText1_MouseDown(3);
  EXPECT_FALSE(window_->srcfolder.has_value());
  EXPECT_EQ(Label(3), "Caches");
}

// The link shows a long path's end, the part that tells folders apart, and its tooltip the whole path.
TEST_F(Window1Test, TheSourceLinkShowsALongPathsEndAndTheWholePathInItsTooltip) {
  std::string long_path = "/media/examiner";
  while (long_path.size() < 380) long_path += "/evidence-" + std::to_string(long_path.size());
  long_path += "/Library/Caches/com.apple.safari/Webpage Previews";
  const std::string short_path = dest_.path();
  desktop_.answers = {long_path, short_path, std::nullopt};
  window_->StaticText1_MouseDown(3);
  EXPECT_THAT(Label(3), StartsWith("/media/\u2026/"));
  EXPECT_THAT(Label(3), testing::EndsWith("/Webpage Previews"));
  EXPECT_EQ(window_->StaticText1[3]->toolTip().toStdString(), long_path);
  window_->StaticText1_MouseDown(3);
  EXPECT_EQ(Label(3), short_path);
  EXPECT_EQ(window_->StaticText1[3]->toolTip().toStdString(), short_path);
  window_->StaticText1_MouseDown(3);
  EXPECT_EQ(Label(3), "Caches");
  EXPECT_TRUE(window_->StaticText1[3]->toolTip().isEmpty());
}

TEST_F(Window1Test, CancelledDestinationMakesNothing) {
  window_->pbut_Action();
  EXPECT_EQ(Caption(), "Start");
  EXPECT_FALSE(window_->outputfolder.has_value());
  EXPECT_TRUE(FolderItem(dest_ / "dest").EntryNames().empty());
}

// The message names the folder, the destination and what the OS's reason means there.
TEST_F(Window1Test, RunFolderThatCannotBeMadeLeavesTheWindowIdleAndSaysWhyInFull) {
  desktop_.answers.push_back(MakeSource(0));
  window_->StaticText1_MouseDown(2);
  dest_.WriteFile("a file", "");
  const std::pair<std::string, std::string> cases[] = {
      {dest_ / "missing", "the destination no longer exists"},
      {dest_ / "a file", "the destination is not a folder"},
  };
  for (const auto& [destination, words] : cases) {
    SCOPED_TRACE(destination);
    dialog_.asked.clear();
    desktop_.answers.push_back(destination);
    window_->pbut_Action();
    EXPECT_EQ(Caption(), "Start");
    EXPECT_TRUE(window_->ThreadIdle());
    ASSERT_EQ(dialog_.asked.size(), 1u);
    const std::string& message = dialog_.asked[0].message;
    EXPECT_THAT(message, StartsWith("No scan was started: the run folder \"examiner - "));
    EXPECT_THAT(message,
                testing::HasSubstr("\" cannot be made in the destination " + destination + ": " + words));
    EXPECT_EQ(dialog_.asked[0].second_caption, "OK") << "one OK button";
    EXPECT_EQ(Label(2), "Idle...") << "the status label is not where a reason is read";
  }
  EXPECT_FALSE(FolderItem(dest_ / "missing").Exists());
  EXPECT_THAT(dialog_.asked[0].message, testing::HasSubstr("(Not a directory)."));
}

// The dialog comes after the end phase: the window is idle and the log has its footer by then.
TEST_F(Window1Test, ARunThatEndsEarlyTellsTheUserOnceItIsIdleAndAStopTellsNothing) {
  window_->srcfolder = FolderItem(MakeSource(3));
  std::string run;
  {
    // Room for the log and its set-aside ending, none for a copy.
    tmtest::FaultyDisk disk(dest_ / "dest");
    disk.SetBytesLeft(4096);
    run = StartAndWait();
  }
  // QTRY_ macros report to Qt Test, not to GoogleTest, so a missing message would pass unseen.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.asked.empty(); }, 5000));
  ASSERT_EQ(dialog_.asked.size(), 1u);
  EXPECT_THAT(dialog_.asked[0].message, StartsWith("The scan ended early: "));
  EXPECT_THAT(dialog_.asked[0].message, testing::HasSubstr("No space left on device"));
  EXPECT_EQ(Caption(), "Start");
  EXPECT_THAT(tmtest::ReadLines(run + "/Log.txt").back(), StartsWith("Completed - "));

  QSignalSpy ended(window_.get(), &Window1::runEnded);
  desktop_.answers.push_back(dest_ / "dest");
  window_->pbut_Action();
  window_->pbut_Action();  // Stop
  ASSERT_TRUE(ended.wait(30000));
  QTest::qWait(50);
  EXPECT_EQ(dialog_.asked.size(), 1u) << "a Stop is not an early end";
}

// With a dotted login name, the date and time follow the name's last point. ctest also runs this
// under en_US and en_GB, whose short dates hold "/", and de_DE and tr_TR, whose hold "." and whose
// times ":": the run folder is made all the same, with a name that exFAT and FAT32 take too.
TEST_F(Window1Test, ADottedUserNameGetsItsRunFolderInEveryDateFormat) {
  desktop_.user = "john.doe";
  desktop_.answers.push_back(MakeSource(1));
  window_->StaticText1_MouseDown(2);
  const QString locale = qEnvironmentVariable("LC_ALL");
  if (locale.startsWith("en_")) {
    ASSERT_NE(platform::Date().ShortDate().find('/'), std::string::npos) << "the date format under test";
  }
  if (locale.startsWith("de_") || locale.startsWith("tr_")) {
    ASSERT_NE(platform::Date().ShortDate().find('.'), std::string::npos) << "the date format under test";
  }
  // The name as Start makes it at a moment, with "/" made "_" and ":" left out (these formats hold
  // nothing else that a drive refuses).
  const auto expected_name = [](const platform::Date& at) {
    std::string name = "john.doe - " + at.ShortDate() + " " + at.ShortTime();
    std::replace(name.begin(), name.end(), '/', '_');
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    return name;
  };
  QSignalSpy ended(window_.get(), &Window1::runEnded);
  desktop_.answers.push_back(dest_ / "dest");
  const platform::Date before;
  window_->pbut_Action();
  const platform::Date after;
  ASSERT_EQ(Caption(), "Stop") << Label(2);
  ASSERT_TRUE(ended.wait(30000));
  ASSERT_TRUE(window_->outputfolder.has_value());
  const FolderItem run = *window_->outputfolder;
  EXPECT_EQ(run.Parent(), FolderItem(dest_ / "dest"));
  EXPECT_THAT(run.Name(), testing::AnyOf(expected_name(before), expected_name(after)));
  EXPECT_TRUE(run.Directory());
  EXPECT_EQ(tmtest::ReadLines(run.AbsolutePath() + "/Log.txt").size(), 4u + 8u + 2u);

  // Again into the same destination: a name that is taken is numbered after the whole of it, never
  // inside the user name or the date (unless the minute has turned, and the name is new anyway).
  desktop_.answers.push_back(dest_ / "dest");
  window_->pbut_Action();
  const platform::Date again;
  ASSERT_TRUE(ended.wait(30000));
  ASSERT_TRUE(window_->outputfolder.has_value());
  EXPECT_THAT(window_->outputfolder->Name(), testing::AnyOf(run.Name() + " 1", expected_name(again)));
  EXPECT_NE(window_->outputfolder->Name(), run.Name());
}

TEST_F(Window1Test, StartRunsAScanIntoANewRunFolderAndReturnsToIdle) {
  const std::string source = MakeSource(2);
  desktop_.answers.push_back(source);
  window_->StaticText1_MouseDown(2);
  const std::string first = StartAndWait();
  const std::string second = StartAndWait();
  EXPECT_NE(first, second) << "two runs in one minute get two folders";
  for (const std::string& run : {first, second}) {
    SCOPED_TRACE(run);
    EXPECT_THAT(FolderItem(run).Name(), StartsWith("examiner - "));
    EXPECT_EQ(FolderItem(run).Name().find('/'), std::string::npos);
    EXPECT_EQ(tmtest::ReadLines(run + "/Log.txt").size(), 4u + 8u * 2u + 2u);
    EXPECT_EQ(FolderItem(run + "/twitter").Count(), 2);
  }
  EXPECT_EQ(Caption(), "Start");
  EXPECT_EQ(Label(2), "Idle...");
  EXPECT_EQ(Label(1), "2 of 2 Items Selected");
  EXPECT_EQ(window_->ProgressBar1->value(), 0);
  QTest::qWait(50);  // the run folder is opened by a queued call after idle
  std::lock_guard lock(desktop_.mutex);
  EXPECT_THAT(desktop_.launched, ElementsAre(first, second));
}

// Without a launcher, or with one that gives up on the folder after it started, the run folder cannot
// be shown; the run is whole and the message says where it is.
TEST_F(Window1Test, ARunFolderTheDesktopCannotOpenIsNamedInAMessageAfterTheRun) {
  desktop_.answers.push_back(MakeSource(1));
  window_->StaticText1_MouseDown(2);
  for (const bool at_once : {true, false}) {
    SCOPED_TRACE(at_once ? "refused at once" : "refused later");
    desktop_.opens = !at_once;
    dialog_.asked.clear();
    const std::string run = StartAndWait();
    if (!at_once) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop_.pending.empty(); }, 5000));
      EXPECT_TRUE(dialog_.asked.empty()) << "nothing is said while the launcher may still open it";
      desktop_.RefuseLater();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.asked.empty(); }, 5000));
    ASSERT_EQ(dialog_.asked.size(), 1u);
    EXPECT_EQ(dialog_.asked[0].message,
              "The run folder could not be handed to the desktop to be opened. Open it by hand: " + run);
    EXPECT_EQ(dialog_.asked[0].second_caption, "OK") << "one OK button";
    EXPECT_EQ(Caption(), "Start");
    EXPECT_EQ(Label(2), "Idle...");
    EXPECT_EQ(tmtest::ReadLines(run + "/Log.txt").size(), 4u + 8u + 2u);
    EXPECT_EQ(FolderItem(run + "/twitter").Count(), 1);
  }
}

TEST_F(Window1Test, UntickedBoxIsNotMatched) {
  const std::string source = MakeSource(2);
  desktop_.answers.push_back(source);
  window_->StaticText1_MouseDown(2);
  window_->CheckBox1[1]->setChecked(false);
  const std::string run = StartAndWait();
  EXPECT_FALSE(FolderItem(run + "/twitter").Exists());
  EXPECT_EQ(tmtest::ReadLines(run + "/Log.txt").size(), 6u);
}

// Stop, then Start again before the stopped run has finished: the new run waits for the old one,
// the old one keeps its footer, and the new one is not stopped by the old one's ending.
TEST_F(Window1Test, StartWhileAStoppedRunFinishesWaitsForIt) {
  const std::string source = MakeSource(40);
  desktop_.answers.push_back(source);
  window_->StaticText1_MouseDown(2);
  QSignalSpy ended(window_.get(), &Window1::runEnded);
  desktop_.answers.push_back(dest_ / "dest");
  window_->pbut_Action();  // Start
  const std::string first = window_->outputfolder->AbsolutePath();
  window_->pbut_Action();  // Stop
  EXPECT_EQ(Caption(), "Start");
  desktop_.answers.push_back(dest_ / "dest");
  window_->pbut_Action();  // Start again at once
  const std::string second = window_->outputfolder->AbsolutePath();
  ASSERT_NE(first, second);
  EXPECT_EQ(Caption(), "Stop");
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(ended.count(), 1) << "only the newer run puts the window back to idle";
  const std::vector<std::string> old_log = tmtest::ReadLines(first + "/Log.txt");
  ASSERT_GE(old_log.size(), 6u);
  EXPECT_THAT(old_log.back(), StartsWith("Completed - "));
  const std::vector<std::string> new_log = tmtest::ReadLines(second + "/Log.txt");
  EXPECT_EQ(new_log.size(), 4u + 8u * 40u + 2u);
  EXPECT_EQ(FolderItem(second + "/twitter").Count(), 40);
  EXPECT_EQ(Caption(), "Start");
}

// A run without its source would only make a run folder whose log says it examined nothing.
TEST_F(Window1Test, AMissingSourceIsRefusedAndMakesNothing) {
  const std::string file = dest_.WriteFile("a file", "x");
  const struct {
    const char* what;
    std::optional<std::string> picked;  // none: the default preview folder
    const char* why;
  } cases[] = {
      {"a picked folder that is gone", dest_ / "gone", "does not exist"},
      {"no default preview folder", std::nullopt, "does not exist"},
      {"a file where the folder was", file, "is not a folder"},
  };
  std::filesystem::remove_all(home_.path() + "/Library");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window_->srcfolder = c.picked ? std::optional(FolderItem(*c.picked)) : std::nullopt;
    dialog_.asked.clear();
    desktop_.choosers.clear();
    desktop_.answers = {dest_ / "dest"};
    window_->pbut_Action();
    EXPECT_EQ(Caption(), "Start");
    EXPECT_TRUE(window_->ThreadIdle());
    EXPECT_TRUE(desktop_.choosers.empty()) << "no destination is asked for";
    EXPECT_TRUE(FolderItem(dest_ / "dest").EntryNames().empty()) << "nothing is made";
    ASSERT_EQ(dialog_.asked.size(), 1u);
    EXPECT_THAT(dialog_.asked[0].message, StartsWith("No scan was started: the source folder "));
    EXPECT_THAT(dialog_.asked[0].message,
                testing::HasSubstr(c.picked.value_or(DefaultPreviews()) + " " + c.why));
    EXPECT_EQ(Label(2), "Idle...");
  }
}

// Nothing may be written into the folder being examined, however the destination is reached.
TEST_F(Window1Test, ADestinationWithinTheSourceIsRefusedAndMakesNothing) {
  const std::string source = MakeSource(1);
  ASSERT_EQ(::mkdir((source + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((source + "/sub/deeper").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((source + "/sub").c_str(), (dest_ / "link into the source").c_str()), 0);
  const std::string previews = home_.path() + "/Library/Caches/com.apple.safari/Webpage Previews";
  std::filesystem::create_directories(previews + "/sub");
  const struct {
    const char* what;
    bool source_picked;  // else the default preview folder is the source
    std::string destination;
  } cases[] = {
      {"the source folder itself", true, source},
      {"a folder below it", true, source + "/sub/deeper"},
      {"a link to a folder below it", true, dest_ / "link into the source/deeper"},
      {"a path through ..", true, source + "/sub/deeper/../.."},
      {"the default preview folder", false, previews},
      {"a folder below the default preview folder", false, previews + "/sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.source_picked)
      window_->srcfolder = FolderItem(source);
    else
      window_->srcfolder.reset();
    const std::vector<std::string> before = FolderItem(c.destination).EntryNames();
    dialog_.asked.clear();
    desktop_.answers.push_back(c.destination);
    window_->pbut_Action();
    EXPECT_EQ(Caption(), "Start");
    EXPECT_TRUE(window_->ThreadIdle());
    EXPECT_EQ(FolderItem(c.destination).EntryNames(), before) << "nothing is made";
    ASSERT_EQ(dialog_.asked.size(), 1u);
    EXPECT_THAT(dialog_.asked[0].message, testing::HasSubstr("is within the source folder"));
    EXPECT_EQ(Label(2), "Idle...");
  }
  // The folder that holds the source is outside it.
  window_->srcfolder = FolderItem(source);
  QSignalSpy ended(window_.get(), &Window1::runEnded);
  desktop_.answers.push_back(dest_.path());
  window_->pbut_Action();
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_EQ(window_->outputfolder->Parent(), FolderItem(dest_.path()));
}

// Each chooser says what it asks for, and the destination chooser never opens in the source, where
// pressing Return would choose it.
TEST_F(Window1Test, TheChoosersSayWhatTheyAskAndTheDestinationOneOpensOutsideTheSource) {
  const std::string source = MakeSource(1);
  const std::string previews = home_.path() + "/Library/Caches/com.apple.safari/Webpage Previews";
  desktop_.answers.push_back(source);
  window_->StaticText1_MouseDown(3);
  StartAndWait();                              // into dest_/dest
  window_->pbut_Action();                      // cancelled
  desktop_.answers.push_back(dest_ / "dest");  // the last destination becomes the source
  window_->StaticText1_MouseDown(3);
  window_->pbut_Action();  // cancelled
  // The folder that holds the temporary folders holds the home folder and the last destination too.
  const FolderItem temporary = *FolderItem(home_.path()).Parent();
  ASSERT_EQ(FolderItem(dest_.path()).Parent(), temporary);
  desktop_.answers.push_back(temporary.AbsolutePath());
  window_->StaticText1_MouseDown(3);
  window_->pbut_Action();  // cancelled

  const std::string source_title = "Choose the folder to examine";
  const std::string destination_title = "Choose where to make the run folder";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {source_title, previews},
      {destination_title, home_.path()},  // no run yet
      {destination_title, dest_ / "dest"},
      {source_title, previews},
      {destination_title, home_.path()},
      {source_title, previews},
      {destination_title, temporary.Parent()->AbsolutePath()},
  };
  ASSERT_EQ(desktop_.choosers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(desktop_.choosers[i].title, expected[i].first);
    EXPECT_EQ(desktop_.choosers[i].start, expected[i].second);
  }
}

}  // namespace
