// gDialogWindow: the modal message window with its icon, its message and one or two buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <QDialog>
#include <QFont>

#include "common/menu_item_accessors.h"

class QLabel;
class QPainter;
class QPushButton;

class gDialogWindow : public QDialog, public MenuItemAccessors {
  Q_OBJECT

 public:
  // Fills in the message and the captions and sizes the message area to the given height (kept
  // within 205 and 32000); ShowModal then shows the window. A second caption equal to kCaption_OK
  // hides and disables the second button.
  gDialogWindow(std::string_view message, std::int32_t height, std::string_view first_caption,
                std::string_view second_caption);

  // Shows the window modally; returns once it has closed, with the answer in result.
  void ShowModal();

  // The answer: false until the first button, Return or Enter sets it. The second button, Escape
  // and File > Close leave it false.
  bool result = false;

  // The font of the message, by which Global_Dialog measures a message's width.
  static QFont MessageFont();

  // The window's area, 300 pixels wide, laid out as the design places it (below the menu bar on
  // macOS; elsewhere the dialog shows none).
  QWidget* Content() const { return content_; }
  QLabel* StaticText1 = nullptr;
  QWidget* Canvas1 = nullptr;
  // Element 1 is the first (default) button, at the right; element 0 the second, at the left.
  std::array<QPushButton*, 2> PushButton3{};

  void Canvas1_Paint(QPainter& g);
  void PushButton3_Action(int index);
  bool FileClose_Action();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void Event_Deactivate();
  void Event_Resized();
  void CloseWith(bool answer);

  QWidget* content_ = nullptr;
};
