// The twenty menu-item accessors, each a look-up by its own name.
#include "common/menu_item_accessors.h"

#include <QObject>

#include "common/menu_bar.h"

// The cross-cast gives nullptr when the object deriving from this class has no QObject base, and
// then every accessor returns nullptr. The empty name matches any object name. Only direct
// children are searched, so a MenuBar1 nested deeper is not found.
const MenuBar1* MenuItemAccessors::AccessorsMenuBar() const {
  const auto* window = dynamic_cast<const QObject*>(this);
  return window != nullptr ? window->findChild<MenuBar1*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The bar is looked up anew at each call, so no stored pointer goes stale when the window's bar is
// replaced or destroyed.
QAction* MenuItemAccessors::Item(std::string_view name) const {
  const MenuBar1* bar = AccessorsMenuBar();
  return bar != nullptr ? bar->FindItem(name) : nullptr;
}

// Title names give the menu's title action, because BuildMenu gives the menu action the title
// item's name.
QAction* MenuItemAccessors::HelpMenu() const {
  return Item("HelpMenu");
}
// Separators are QActions marked as separators, so they are found by name like any other item.
QAction* MenuItemAccessors::sep6() const {
  return Item("sep6");
}
QAction* MenuItemAccessors::AppleAbout() const {
  return Item("AppleAbout");
}
QAction* MenuItemAccessors::HelpShowHelp() const {
  return Item("HelpShowHelp");
}
QAction* MenuItemAccessors::UntitledMenu4() const {
  return Item("UntitledMenu4");
}
QAction* MenuItemAccessors::EditMenu() const {
  return Item("EditMenu");
}
QAction* MenuItemAccessors::EditSelectAll() const {
  return Item("EditSelectAll");
}
QAction* MenuItemAccessors::sep5() const {
  return Item("sep5");
}
QAction* MenuItemAccessors::EditClear() const {
  return Item("EditClear");
}
QAction* MenuItemAccessors::EditPaste() const {
  return Item("EditPaste");
}
QAction* MenuItemAccessors::EditCopy() const {
  return Item("EditCopy");
}
QAction* MenuItemAccessors::EditCut() const {
  return Item("EditCut");
}
QAction* MenuItemAccessors::sep4() const {
  return Item("sep4");
}
QAction* MenuItemAccessors::EditUndo() const {
  return Item("EditUndo");
}
QAction* MenuItemAccessors::FileMenu() const {
  return Item("FileMenu");
}
QAction* MenuItemAccessors::FileQuit() const {
  return Item("FileQuit");
}
QAction* MenuItemAccessors::FileClose() const {
  return Item("FileClose");
}
QAction* MenuItemAccessors::UntitledSeparator() const {
  return Item("UntitledSeparator");
}
QAction* MenuItemAccessors::FileSave() const {
  return Item("FileSave");
}
QAction* MenuItemAccessors::FileWriteReport() const {
  return Item("FileWriteReport");
}
