// The message dialog: its height, layout, answers by button, key and menu, its icon, and Global_Dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "common/dialog_height.h"
#include "common/dialog_icon.h"
#include "common/g_dialog_functions.h"
#include "common/g_dialog_window.h"
#include "tests/support/scripted_dialog.h"

using gDialogFunctions::DialogHeight;
using gDialogFunctions::Global_Dialog;

namespace {

// The height starts at 220 and adds 20 for each started 280 pixels of width: 0.1 and 280 each
// start one line and give 240, while 280.5 starts a second and gives 260. 2800 is ten lines, so
// 220 + 200 = 420, and a huge width must stop at the int maximum instead of overflowing.
TEST(DialogHeight, GrowsTwentyPixelsForEveryStartedLineOf280) {
  const struct {
    double width;
    int height;
  } cases[] = {{0, 220}, {0.1, 240}, {280, 240}, {280.5, 260}, {560, 260}, {560.01, 280}, {2800, 420}};
  for (const auto& c : cases) EXPECT_EQ(DialogHeight(c.width), c.height) << c.width;
  EXPECT_EQ(DialogHeight(1e300), 2147483647) << "clamped, never undefined";
}

// The mask is black where the picture shows and white where it becomes transparent; here only its
// left half is black.
TEST(DialogIcon, TheMaskMakesThePictureTransparentWhereItIsWhite) {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 40));
  QImage mask(64, 64, QImage::Format_RGB32);
  mask.fill(Qt::white);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) mask.setPixelColor(x, y, Qt::black);  // left half shows

  // Both 64-pixel images are scaled to the 128-pixel canvas, so canvas x = 10 reads source x = 5
  // (black mask, opaque red) and x = 118 reads source x = 59 (white mask, alpha 0).
  const QImage icon = gDialogFunctions::MaskedIcon(picture, mask, QSize(128, 128));
  ASSERT_EQ(icon.size(), QSize(128, 128)) << "scaled up to the canvas";
  const QColor shown = icon.pixelColor(10, 64);
  EXPECT_EQ(shown.alpha(), 255);
  EXPECT_EQ(shown.red(), 200);
  EXPECT_EQ(icon.pixelColor(118, 64).alpha(), 0);
  // A null picture or a null mask gives a null icon rather than a half-built one.
  EXPECT_TRUE(gDialogFunctions::MaskedIcon(QImage(), mask, QSize(128, 128)).isNull());
  EXPECT_TRUE(gDialogFunctions::MaskedIcon(picture, QImage(), QSize(128, 128)).isNull());
}

TEST(DialogWindow, LaysOutTheDesignAndStretchesTheMessageWithTheHeight) {
  for (const int height : {220, 260}) {
    SCOPED_TRACE(height);
    // Only the message label's height and the buttons' y grow with the height: at 260, grow is 40,
    // so the label is 65 high and the buttons sit at y = 215.
    const int grow = height - 220;
    gDialogWindow window("Are you sure you wish to quit the program ?", height, "OK", "Cancel");
    EXPECT_EQ(window.windowTitle(), "Tallowmere");
    EXPECT_EQ(window.Content()->size(), QSize(300, height));
    EXPECT_EQ(window.Canvas1->geometry(), QRect(86, 9, 128, 128));
    EXPECT_EQ(window.StaticText1->geometry(), QRect(10, 145, 280, 25 + grow));
    EXPECT_EQ(window.StaticText1->text(), "Are you sure you wish to quit the program ?");
    // Index 1 is the first answer, on the right, with the first caption; index 0 is the second
    // answer, on the left.
    EXPECT_EQ(window.PushButton3[1]->geometry(), QRect(160, 175 + grow, 130, 30));
    EXPECT_EQ(window.PushButton3[0]->geometry(), QRect(10, 175 + grow, 130, 30));
    EXPECT_EQ(window.PushButton3[1]->text(), "OK");
    EXPECT_EQ(window.PushButton3[0]->text(), "Cancel");
    EXPECT_TRUE(window.PushButton3[1]->isDefault());
    // With no close button, a window-manager close cannot give an answer that no button chose.
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The answer starts false until something in the window sets it.
    EXPECT_FALSE(window.result);
    // The menus are there to be found, but the small window shows none: it is its content alone.
    ASSERT_NE(window.FileClose(), nullptr);
    // Visibility of the menu bar can only be judged once the window is shown.
    window.show();
    EXPECT_FALSE(window.findChild<QMenuBar*>()->isVisible());
    EXPECT_EQ(window.size(), QSize(300, height));
  }
}

TEST(DialogWindow, MarkupInAMessageIsShownAsText) {
  gDialogWindow window("<b>not bold</b>", 240, "OK", "OK");
  // Plain text keeps the tags as characters, so a message can never change its own formatting.
  EXPECT_EQ(window.StaticText1->textFormat(), Qt::PlainText);
}

TEST(DialogWindow, ASecondCaptionOfOkInAnyCaseLeavesOneButton) {
  for (const char* second : {"OK", "ok", "Ok"}) {
    gDialogWindow window("The disk is full.", 240, "Fine", second);
    window.show();
    EXPECT_FALSE(window.PushButton3[0]->isVisible()) << second;
    EXPECT_FALSE(window.PushButton3[0]->isEnabled()) << second;
    EXPECT_EQ(window.PushButton3[1]->text(), "Fine");
    // The lone first button keeps its right-hand x of 160, and its y at height 240 is 175 + 20 =
    // 195.
    EXPECT_EQ(window.PushButton3[1]->geometry().topLeft(), QPoint(160, 195));
  }
}

// Each way of answering, with two buttons and with one, starting from a shown window.
TEST(DialogWindow, EveryWayOfAnsweringClosesWithItsAnswer) {
  // Each case performs one way of answering and gives the answer it must leave in result.
  const struct {
    const char* what;
    std::function<void(gDialogWindow&)> act;
    bool answer;
  } cases[] = {
      {"first button", [](gDialogWindow& w) { QTest::mouseClick(w.PushButton3[1], Qt::LeftButton); }, true},
      {"second button", [](gDialogWindow& w) { QTest::mouseClick(w.PushButton3[0], Qt::LeftButton); }, false},
      {"Return", [](gDialogWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
      {"Enter", [](gDialogWindow& w) { QTest::keyClick(&w, Qt::Key_Enter); }, true},
      {"Escape", [](gDialogWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
      // With the focus on the second button, Return still answers the first.
      {"Return on the second button",
       [](gDialogWindow& w) { QTest::keyClick(w.PushButton3[0], Qt::Key_Return); }, true},
      {"Escape on the first button",
       [](gDialogWindow& w) { QTest::keyClick(w.PushButton3[1], Qt::Key_Escape); }, false},
      {"File > Close", [](gDialogWindow& w) { w.FileClose()->trigger(); }, false},
      {"File > Close by its shortcut",
       [](gDialogWindow& w) {
         // The Ctrl+W shortcut only reaches an active window, so the test waits for activation
         // before pressing it.
         w.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
         QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
       },
       false},
  };
  for (const bool one_button : {false, true}) {
    for (const auto& c : cases) {
      // With one button the second is hidden, so every case whose name contains "second button" is
      // skipped, including Return on that button.
      if (one_button && std::string(c.what).find("second button") != std::string::npos) continue;
      SCOPED_TRACE(std::string(c.what) + (one_button ? ", one button" : ", two buttons"));
      gDialogWindow window("Question?", 240, "OK", one_button ? "OK" : "Cancel");
      window.show();
      // Keys and clicks sent before the window is exposed could be lost, which would fail the case
      // for the wrong reason.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      c.act(window);
      EXPECT_FALSE(window.isVisible());
      EXPECT_EQ(window.result, c.answer);
    }
  }
}

// The menus' other shortcuts (Quit, Show Help) choose nothing while the dialog asks.
TEST(DialogWindow, OtherKeysLeaveTheDialogOpen) {
  gDialogWindow window("Question?", 240, "OK", "Cancel");
  window.show();
  // Shortcuts such as Ctrl+Q only fire in an active window, so without this step the test would
  // pass even if they still worked.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The spies count triggers of Quit and Show Help, so it is the menu actions that are proven
  // silent, not just the window's visibility.
  QSignalSpy quit(window.FileQuit(), &QAction::triggered);
  QSignalSpy help(window.HelpShowHelp(), &QAction::triggered);
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_F1, Qt::Key_Left}) QTest::keyClick(&window, key);
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.result);
  EXPECT_EQ(quit.count(), 0);
  EXPECT_EQ(help.count(), 0);
}

TEST(DialogWindow, TheIconIsDrawnOnTheCanvas) {
  gDialogWindow window("Question?", 240, "OK", "Cancel");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The grab renders the canvas as it is painted, at its 128 by 128 size.
  const QImage shown = window.Canvas1->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(128, 128));
  bool coloured = false;
  // Every fourth pixel in each direction is sampled, and the loops stop at the first one that is
  // not white.
  for (int y = 0; y < shown.height() && !coloured; y += 4)
    for (int x = 0; x < shown.width() && !coloured; x += 4)
      coloured = shown.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_TRUE(coloured) << "the icon picture shows through its mask";
}

// Answers the next modal dialog from inside its own event loop, as a person would.
void AnswerNextDialog(std::function<void(gDialogWindow&)> answer, QSize* content_size = nullptr) {
  // A zero-delay timer fires only once control returns to an event loop, and that is the modal
  // dialog's own loop, so the callback finds the dialog already open while Global_Dialog is still
  // blocked.
  QTimer::singleShot(0, [answer, content_size] {
    auto* window = qobject_cast<gDialogWindow*>(QApplication::activeModalWidget());
    // A failing ASSERT here only leaves the lambda; the dialog then stays open with no answer.
    ASSERT_NE(window, nullptr) << "no modal dialog is open";
    // The size is read before answering, because answering closes the window.
    if (content_size) *content_size = window->Content()->size();
    answer(*window);
  });
}

TEST(GlobalDialog, ShowsAModalDialogSizedToTheMessageAndGivesItsAnswer) {
  QSize size;
  AnswerNextDialog([](gDialogWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, &size);
  EXPECT_TRUE(Global_Dialog("", "OK", "Cancel"));
  // An empty message starts no line, so it gets the 220 base height.
  EXPECT_EQ(size, QSize(300, 220)) << "an empty message takes no line";

  AnswerNextDialog([](gDialogWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, &size);
  // Called with only the message, the dialog still answers false on Escape.
  EXPECT_FALSE(Global_Dialog("The disk is full."));
  EXPECT_EQ(size, QSize(300, 240));

  const std::string long_message(400, 'W');  // several lines' worth in any font
  AnswerNextDialog([](gDialogWindow& w) { QTest::mouseClick(w.PushButton3[0], Qt::LeftButton); }, &size);
  EXPECT_FALSE(Global_Dialog(long_message, "OK", "Cancel"));
  // 400 wide letters need at least three lines, so at least 220 + 60, and any height must land on
  // a 20-pixel step above 220.
  EXPECT_GE(size.height(), 280);
  EXPECT_EQ((size.height() - 220) % 20, 0);
}

TEST(GlobalDialog, TheOneArgumentFormShowsASingleOkButton) {
  bool second_visible = true;
  QString first;
  // The window's state is copied out before Enter closes it, since the checks run only after
  // Global_Dialog returns.
  AnswerNextDialog([&](gDialogWindow& w) {
    second_visible = w.PushButton3[0]->isVisible();
    first = w.PushButton3[1]->text();
    QTest::keyClick(&w, Qt::Key_Enter);
  });
  EXPECT_TRUE(Global_Dialog("The disk is full."));
  EXPECT_FALSE(second_visible);
  EXPECT_EQ(first, "OK");
}

TEST(GlobalDialog, AnAnswererTakesThePlaceOfThePerson) {
  // While this object exists, Global_Dialog takes its answers in the order listed and records each
  // question, so no window is shown.
  tmtest::ScriptedDialog scripted;
  scripted.answers = {true, false};
  EXPECT_TRUE(Global_Dialog("first?", "Yes", "No"));
  EXPECT_FALSE(Global_Dialog("second"));
  ASSERT_EQ(scripted.asked.size(), 2u);
  EXPECT_EQ(scripted.asked[0].message, "first?");
  EXPECT_EQ(scripted.asked[0].first_caption, "Yes");
  EXPECT_EQ(scripted.asked[0].second_caption, "No");
  // The one-argument call is recorded with "OK" as its second caption, matching the single-button
  // form.
  EXPECT_EQ(scripted.asked[1].second_caption, "OK");
}

}  // namespace
