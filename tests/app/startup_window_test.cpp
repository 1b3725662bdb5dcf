// The start-up and About window, headless: how it closes, its log-file prompt and how it looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/startup_window.h"
#include "app/startup_window_canvas.h"
#include "common/globals_state.h"
#include "common/language_strings.h"
#include "common/log_module.h"
#include "common/picture_resources.h"
#include "tests/common/fake_desktop.h"

using gKestraneGlobals1::gDoneStartup;

namespace {

// The fake desktop with the Control and Shift keys held as told, counting how often they are read.
class KeyboardDesktop : public tmtest::FakeDesktop {
 public:
  // Counts every read so that tests can tell how often a window opening looked at the keyboard,
  // and hands back whatever `keys` holds at that moment.
  platform::KeyboardState Keyboard() override {
    ++keyboard_reads;
    return keys;
  }
  // Set by each test before it makes a window; a default-made value holds neither Control nor
  // Shift.
  platform::KeyboardState keys;
  int keyboard_reads = 0;
};

// Equal colours but for the few levels that a nearly black or white mask lets through.
bool Near(QRgb a, QRgb b) {
  // Only red, green and blue are compared, each within 8 levels; alpha is ignored because the
  // screenshot is opaque anyway.
  return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
         std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// Destroys a window that was closed without being shown modally (it is deleted later, by Qt).
void FinishDeletes() {
  // A window closed without a modal loop is only queued for deletion, so this runs the queued
  // deletions now, which turns QPointers to it null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class StartupWindowTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    // Deletes any window a test left open, then flushes queued deletions, so that the next test's
    // Instance() builds a fresh window.
    delete gStartupWindow::Existing();
    FinishDeletes();
    Reset();
  }
  static void Reset() {
    // With start-up not done, Instance() makes the start-up window, which is modal and closes
    // itself on Timer1, rather than the About window.
    gDoneStartup = false;
    gKestraneGlobals1::gLogToScreen = false;
    gKestraneGlobals1::logfilestream.reset();
  }

  // Shows a new window modally with its three-second close switched off, does `act` from inside the
  // modal loop, and says whether the loop ended by it. A watchdog ends the loop if nothing else does.
  bool ModalEndsBy(const std::function<void(gStartupWindow*)>& act) {
    // The QPointer goes null once the window is destroyed, which is how the return value learns
    // whether the modal loop ended with the window gone.
    QPointer<gStartupWindow> window = gStartupWindow::Instance();
    // Without this, the three-second close would end the loop and pass for `act`.
    window->Timer1->stop();
    bool watchdog = false;
    // A zero-delay timer fires only once ShowModal's loop is running; with the window as context
    // it is dropped if the window dies first.
    QTimer::singleShot(0, window, [window, act] { act(window); });
    // The flag lets the result tell the watchdog's close apart from a close caused by `act`.
    QTimer::singleShot(5000, window, [window, &watchdog] {
      watchdog = true;
      window->close();
    });
    window->ShowModal();
    return !watchdog && window.isNull() && gStartupWindow::Existing() == nullptr;
  }

  KeyboardDesktop desktop_;
};

TEST_F(StartupWindowTest, AtStartUpItClosesItselfAfterThreeSeconds) {
  QPointer<gStartupWindow> window = gStartupWindow::Instance();
  // Already running straight after Instance(), before any Show.
  EXPECT_TRUE(window->Timer1->isActive()) << "counting from the moment the window is made";
  EXPECT_TRUE(window->Timer1->isSingleShot());
  EXPECT_EQ(window->Timer1->interval(), 3000);

  bool watchdog = false;
  QTimer::singleShot(10000, window, [window, &watchdog] {
    watchdog = true;
    window->close();
  });
  QElapsedTimer shown;
  shown.start();
  window->ShowModal();  // returns only once the window has closed, and it is gone by then

  EXPECT_FALSE(watchdog);
  // The bound stays under 3000 to leave room for a timer that fires a little early.
  EXPECT_GE(shown.elapsed(), 2500) << "it stayed up for its three seconds";
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(gStartupWindow::Existing(), nullptr);
}

TEST_F(StartupWindowTest, AKeyAClickFileCloseOrTheCloseBoxEndsTheModalWindowAtOnce) {
  struct Way {
    const char* name;
    std::function<void(gStartupWindow*)> act;
  };
  // The background click at (300, 205) lands between StaticText2, which ends at 203, and
  // StaticText3, which starts at 220, so no label takes it.
  const std::vector<Way> ways = {
      {"a letter key", [](gStartupWindow* w) { QTest::keyClick(w, Qt::Key_A); }},
      {"Escape", [](gStartupWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }},
      {"Return", [](gStartupWindow* w) { QTest::keyClick(w, Qt::Key_Return); }},
      {"a click on the background",
       [](gStartupWindow* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(300, 205)); }},
      {"a click on a label", [](gStartupWindow* w) { QTest::mouseClick(w->StaticText1, Qt::LeftButton); }},
      {"a click on a picture", [](gStartupWindow* w) { QTest::mouseClick(w->Canvas2, Qt::RightButton); }},
      {"File > Close",
       [](gStartupWindow* w) { w->findChild<QAction*>(QStringLiteral("FileClose"))->trigger(); }},
      {"the close box", [](gStartupWindow* w) { w->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_TRUE(ModalEndsBy(way.act));
  }
}

TEST_F(StartupWindowTest, ControlOrShiftHeldByThemselvesDoNotCloseIt) {
  gStartupWindow* window = gStartupWindow::Instance();
  window->Show();
  // Each of these keys arrives as a key press of its own, yet none of them may close the window.
  for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_CapsLock}) {
    QTest::keyClick(window, key);
    EXPECT_EQ(gStartupWindow::Existing(), window) << key;
    EXPECT_TRUE(window->isVisible()) << key;
  }
  // Holding a modifier with a real key still counts as a key press.
  QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(gStartupWindow::Existing(), nullptr);
}

TEST_F(StartupWindowTest, AsTheAboutWindowItStaysUntilTheUserClosesIt) {
  // Once start-up is done, Instance() gives the non-modal About window, whose Timer1 action does
  // nothing.
  gDoneStartup = true;
  QPointer<gStartupWindow> window = gStartupWindow::Instance();
  window->Show();
  EXPECT_FALSE(window->isModal());
  window->Timer1_Action();  // what its three-second timer does once start-up is over: nothing
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());

  // Returns false, and the Existing slot is cleared at once, while the object itself is deleted
  // only later by FinishDeletes.
  EXPECT_FALSE(window->FileClose_Action());
  EXPECT_EQ(gStartupWindow::Existing(), nullptr) << "closed at once, before Qt destroys it";
  FinishDeletes();
  EXPECT_TRUE(window.isNull());
}

TEST_F(StartupWindowTest, OnlyControlWithShiftHeldAtOpeningSwitchesThePromptOn) {
  struct Held {
    bool control;
    bool shift;
    bool prompt;
  };
  for (const Held held : {Held{false, false, false}, Held{true, false, false}, Held{false, true, false},
                          Held{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "control " << held.control << ", shift " << held.shift);
    // Must be set before Instance(), because the keys are read only while the window opens.
    desktop_.keys = {held.control, held.shift};
    gStartupWindow* window = gStartupWindow::Instance();
    EXPECT_EQ(window->Timer2->isActive(), held.prompt);
    EXPECT_TRUE(window->Timer2->isSingleShot());
    EXPECT_EQ(window->Timer2->interval(), 1000);
    delete window;
  }
  // Each window here is deleted before the event loop runs, so no Timer2 ever fires and no save
  // dialog is asked for.
  EXPECT_TRUE(desktop_.save_dialogs.empty());
}

TEST_F(StartupWindowTest, ThePromptComesOnceAboutASecondAfterOpening) {
  desktop_.keys = {true, true};
  gStartupWindow* window = gStartupWindow::Instance();
  window->Show();
  // The keys are read as the window opens; letting go of them afterwards changes nothing.
  desktop_.keys = {};

  // Runs the event loop for up to five seconds, until Timer2's one-second prompt has called the
  // fake save dialog.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop_.save_dialogs.empty(); }, 5000));
  // A little longer, so that a second prompt would be caught by the size check.
  QTest::qWait(200);
  ASSERT_EQ(desktop_.save_dialogs.size(), 1u);
  EXPECT_EQ(desktop_.save_dialogs[0].suggested_name, "Tallowmere Logs");
  EXPECT_TRUE(gKestraneGlobals1::gLogToScreen) << "the fake user cancelled: the log goes to the window";
  EXPECT_FALSE(window->Timer2->isActive());
  EXPECT_EQ(gStartupWindow::Existing(), window) << "the prompt leaves the window open";
}

TEST_F(StartupWindowTest, AWindowClosedBeforeItsSecondIsUpNeverPrompts) {
  desktop_.keys = {true, true};
  QPointer<gStartupWindow> window = gStartupWindow::Instance();
  window->Show();
  // Space closes the window well inside Timer2's 1000 ms; the 1500 ms wait then runs past the
  // moment the prompt would have come.
  QTest::keyClick(window, Qt::Key_Space);
  QTest::qWait(1500);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(desktop_.save_dialogs.empty());
}

TEST_F(StartupWindowTest, AboutAgainBringsTheOpenWindowForwardAndAClosedOneIsMadeAnew) {
  gDoneStartup = true;
  desktop_.keys = {true, true};
  QPointer<gStartupWindow> first = gStartupWindow::Instance();
  first->Show();
  // The first opening has already switched Timer2 on, so stopping it here makes the later inactive
  // check show that the second Show did not switch it on again.
  first->Timer2->stop();  // no prompt wanted here; only whether the opening switches it on

  // While one window is open, Instance() hands back that same window instead of building another.
  EXPECT_EQ(gStartupWindow::Instance(), first.data());
  first->Show();
  EXPECT_EQ(desktop_.keyboard_reads, 1) << "the open window does not open again";
  EXPECT_FALSE(first->Timer2->isActive());

  first->close();
  FinishDeletes();
  ASSERT_TRUE(first.isNull());
  gStartupWindow* second = gStartupWindow::Instance();
  EXPECT_EQ(desktop_.keyboard_reads, 2);
  EXPECT_TRUE(second->Timer2->isActive()) << "a new window's opening switches the prompt on again";
}

TEST_F(StartupWindowTest, ShowsTheNameVersionAndNoticeCentredAcrossAFixedWhiteWindow) {
  gStartupWindow* window = gStartupWindow::Instance();
  window->Show();
  EXPECT_EQ(window->windowTitle(), "Tallowmere");
  EXPECT_EQ(window->size(), QSize(600, 250));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user cannot resize it";
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  struct LabelCase {
    QLabel* label;
    int top;
    QString text;
    bool bold;
  };
  const LabelCase labels[] = {
      {window->StaticText1, 168, QStringLiteral("Tallowmere"), true},
      {window->StaticText2, 183, QStringLiteral("1.0"), false},
      {window->StaticText3, 220, QString::fromStdString(gKestraneLanguageStrings::kText_KestraneCopyright()),
       false},
  };
  // grab() renders the widget offscreen, so pixels can be checked headless.
  const QImage shot = window->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(600, 250));
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));
  for (const LabelCase& c : labels) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(c.label->text(), c.text);
    EXPECT_EQ(c.label->font().bold(), c.bold);
    EXPECT_EQ(c.label->geometry(), QRect(0, c.top, 600, 20));
    // Its ink sits in the middle of the window's width.
    int left = 600, right = -1;
    // Ink is any pixel darker than grey 128 in the label's top 15 rows; e.g. ink from x=262 to
    // x=338 gives a centre of 300.
    for (int y = c.top; y < c.top + 15; ++y)
      for (int x = 0; x < 600; ++x)
        if (qGray(shot.pixel(x, y)) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, left) << "the text is drawn";
    EXPECT_NEAR((left + right) / 2.0, 300.0, 3.0);
  }
}

TEST_F(StartupWindowTest, DrawsItsThreePicturesUnscaledAtTheirPlaces) {
  gStartupWindow* window = gStartupWindow::Instance();
  window->Show();
  const QImage shot = window->grab().toImage();
  const QImage mac = PictureResources::_x_iconmac();
  const QImage universal = PictureResources::_x_iconuniversal();
  const QImage icon = PictureResources::_x_buttonicon();
  const QImage mask = PictureResources::_x_buttoniconmask();
  ASSERT_FALSE(mac.isNull() || universal.isNull() || icon.isNull() || mask.isNull());

  // The centre canvas's left edge is (600 − 128) / 2 = 236; the side canvases are 95 wide, at 10
  // and at 496.
  EXPECT_EQ(window->Canvas1->geometry(), QRect(236, 36, 128, 128));
  EXPECT_EQ(window->Canvas2->geometry(), QRect(10, 36, 95, 128));
  EXPECT_EQ(window->Canvas3->geometry(), QRect(496, 36, 95, 128));
  // Corners and inner points of the 95×128 side pictures; (94, 127) is the last pixel of each.
  for (const QPoint at : {QPoint(0, 0), QPoint(47, 64), QPoint(94, 127), QPoint(20, 100)}) {
    // A picture drawn unscaled at its canvas's top left shows at canvas origin plus `at` exactly
    // as in the resource.
    EXPECT_EQ(shot.pixel(QPoint(10, 36) + at), mac.pixel(at)) << "left " << at.x() << "," << at.y();
    EXPECT_EQ(shot.pixel(QPoint(496, 36) + at), universal.pixel(at)) << "right " << at.x() << "," << at.y();
  }
  // The centre icon shows where its mask is black and lets the white window through where it is white.
  int shown = 0, hidden = 0, wrong = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int m = qGray(mask.pixel(x, y));
      const QRgb on_screen = shot.pixel(236 + x, 36 + y);
      // Only nearly pure black and white mask pixels are judged; grey ones blend icon with
      // background and are skipped.
      if (m < 8) {
        ++shown;
        if (!Near(on_screen, icon.pixel(x, y))) ++wrong;
      } else if (m > 247) {
        ++hidden;
        if (!Near(on_screen, qRgb(255, 255, 255))) ++wrong;
      }
    }
  // The minimum counts ensure the mask really has both regions, so `wrong == 0` cannot pass with
  // nothing checked.
  EXPECT_GT(shown, 1000);
  EXPECT_GT(hidden, 20);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
