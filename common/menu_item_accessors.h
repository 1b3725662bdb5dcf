// The menu-item accessors that every window showing MenuBar1 carries, written once for all of them.
#pragma once

#include <string_view>

class QAction;
class MenuBar1;

// A window that shows MenuBar1 inherits this beside its Qt window class. Each accessor gives the
// item of its own name from that window's menu bar, or nullptr when the bar has none of that name
// (UntitledMenu4 never names an item) or the window has no bar.
class MenuItemAccessors {
 public:
  virtual ~MenuItemAccessors() = default;

  QAction* HelpMenu() const;
  QAction* sep6() const;
  QAction* AppleAbout() const;
  QAction* HelpShowHelp() const;
  QAction* UntitledMenu4() const;
  QAction* EditMenu() const;
  QAction* EditSelectAll() const;
  QAction* sep5() const;
  QAction* EditClear() const;
  QAction* EditPaste() const;
  QAction* EditCopy() const;
  QAction* EditCut() const;
  QAction* sep4() const;
  QAction* EditUndo() const;
  QAction* FileMenu() const;
  QAction* FileQuit() const;
  QAction* FileClose() const;
  QAction* UntitledSeparator() const;
  QAction* FileSave() const;
  QAction* FileWriteReport() const;

 protected:
  // The window's own menu bar: by default the MenuBar1 among the window's direct children, which is
  // where QMainWindow::setMenuBar and QLayout::setMenuBar put it.
  virtual const MenuBar1* AccessorsMenuBar() const;

 private:
  QAction* Item(std::string_view name) const;
};
