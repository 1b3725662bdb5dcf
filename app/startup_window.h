// The start-up window, which shows the name, version, notice and pictures and serves as About.
#pragma once

#include <QDialog>

class QAction;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPainter;
class QTimer;
class StartupWindowCanvas;

// At start-up it is shown modally and closes itself after three seconds (while
// gKestraneGlobals1::gDoneStartup is false); as the About window it stays until the user closes it.
// A key, a click anywhere in it, File > Close or its close box closes it at any time, and a closed
// window is destroyed. At most one is open: both users reach it through Instance().
class gStartupWindow : public QDialog {
  Q_OBJECT

 public:
  // The open start-up window, or a new one when none is open. Making one reads the keyboard: with
  // Control and Shift held, the log-file prompt follows about a second later.
  static gStartupWindow* Instance();
  // The open start-up window, or nullptr; never makes one.
  static gStartupWindow* Existing();

  // Shows the window modally and returns once it has closed; the window is gone by then.
  void ShowModal();
  // Shows the window without making it modal, or brings it to the front when it is already shown.
  void Show();

  // Controls, named as the program refers to them.
  StartupWindowCanvas* Canvas1 = nullptr;  // the centre icon
  QLabel* StaticText1 = nullptr;           // the application's name
  QLabel* StaticText2 = nullptr;           // the version
  QLabel* StaticText3 = nullptr;           // the copyright notice
  QTimer* Timer1 = nullptr;                // closes the start-up window after 3 seconds
  QTimer* Timer2 = nullptr;                // the log-file prompt, 1 second after opening
  StartupWindowCanvas* Canvas2 = nullptr;  // the left-hand picture
  StartupWindowCanvas* Canvas3 = nullptr;  // the right-hand picture

  void Timer1_Action();
  void Timer2_Action();
  void Canvas1_Paint(QPainter& g);
  void Canvas2_Paint(QPainter& g);
  void Canvas3_Paint(QPainter& g);
  // File > Close; returns false, like the other windows' handlers of that item.
  bool FileClose_Action();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  gStartupWindow();
  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void Event_Open();
  QLabel* MakeLabel(const char* name, int top, const QString& text, bool bold);
};
