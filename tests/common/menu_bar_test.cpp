// MenuBar1 against its table, the shortcut mapping, and the shared menu-item accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>

#include "common/menu_bar.h"
#include "common/menu_item_accessors.h"

namespace {

// Tests that MenuBar1 builds three menus whose items, captions, shortcuts, enabled state and menu
// roles follow kTable row by row, and that FindItem returns null for names it does not hold. It
// also tests that MenuShortcut turns a "Cmd+" text into Qt key sequences, and that the
// MenuItemAccessors mixin finds each item by name on the bar of the window it is mixed into.
// kTable drives the first two tests: rows are grouped into menus by their menu field, and a
// caption of "-" marks a separator. AccessorWindow joins QMainWindow and MenuItemAccessors so the
// accessors can be called on windows with and without a bar.
struct Row {
  const char* menu;
  const char* name;
  const char* caption;  // "-" for a separator
  const char* shortcut;
};

// The menus as the examiner sees them, in order, captions at their default texts.
const Row kTable[] = {
    {"FileMenu", "FileWriteReport", "Write Report ...", "Cmd+P"},
    {"FileMenu", "FileSave", "Save", "Cmd+S"},
    {"FileMenu", "UntitledSeparator", "-", ""},
    {"FileMenu", "FileClose", "&Close", "Cmd+W"},
    {"FileMenu", "FileQuit", "&Quit", "Cmd+Q"},
    {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"},
    {"EditMenu", "sep4", "-", ""},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X"},
    {"EditMenu", "EditCopy", "&Copy", "Cmd+C"},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V"},
    {"EditMenu", "EditClear", "Clear", ""},
    {"EditMenu", "sep5", "-", ""},
    {"EditMenu", "EditSelectAll", "Select All", "Cmd+A"},
    {"HelpMenu", "HelpShowHelp", "Show Help", "Cmd+?"},
    {"HelpMenu", "AppleAbout", "", ""},
    {"HelpMenu", "sep6", "-", ""},
};

// Collects each action's objectName in list order, so comparing against an expected list checks
// order as well as membership; an empty list gives an empty QStringList.
QStringList Names(const QList<QAction*>& actions) {
  QStringList names;
  for (const QAction* action : actions) names << action->objectName();
  return names;
}

// The bar's top-level actions are the menu titles; each must own a submenu, carry no shortcut, and
// list exactly the kTable rows of its menu in table order.
TEST(MenuBar1, MenusAndItemsStandInTableOrder) {
  MenuBar1 bar;
  EXPECT_EQ(Names(bar.actions()), QStringList({"FileMenu", "EditMenu", "HelpMenu"}));
  const std::pair<const char*, const char*> titles[] = {
      {"FileMenu", "File"}, {"EditMenu", "&Edit"}, {"HelpMenu", "Help"}};
  for (const auto& [name, caption] : titles) {
    SCOPED_TRACE(name);
    // ASSERT returns from the whole test, so a missing title also skips the menus after it.
    QAction* title = bar.FindItem(name);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->menu(), nullptr);
    EXPECT_EQ(title->text(), caption);
    EXPECT_TRUE(title->shortcut().isEmpty());
    QStringList expected;
    // Filters kTable on the menu name; for "HelpMenu" this gives HelpShowHelp, AppleAbout, sep6.
    for (const Row& row : kTable)
      if (std::string(row.menu) == name) expected << row.name;
    EXPECT_EQ(Names(title->menu()->actions()), expected);
  }
}

// Every row, separators included, must be found by name and be enabled; separators are only
// checked for having no shortcut, since "-" is a marker and not a caption.
TEST(MenuBar1, EveryItemHasTheCaptionAndShortcutOfTheTable) {
  MenuBar1 bar;
  for (const Row& row : kTable) {
    SCOPED_TRACE(row.name);
    QAction* item = bar.FindItem(row.name);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    if (std::string(row.caption) == "-") {
      EXPECT_TRUE(item->isSeparator());
      EXPECT_TRUE(item->shortcut().isEmpty());
      continue;
    }
    EXPECT_FALSE(item->isSeparator());
    EXPECT_EQ(item->text(), QString::fromUtf8(row.caption));
    // The shortcut text is kept both as the "KeyboardShortcut" property and as real key sequences,
    // so both must match the row; rows with an empty shortcut, such as EditClear and AppleAbout,
    // must have neither.
    EXPECT_EQ(item->property("KeyboardShortcut").toString(), row.shortcut);
    EXPECT_EQ(item->shortcuts(), MenuShortcut(row.shortcut));
  }
  // Only quit and about carry a platform role; FileSave checks that an ordinary item keeps NoRole.
  EXPECT_EQ(bar.FindItem("FileQuit")->menuRole(), QAction::QuitRole);
  EXPECT_EQ(bar.FindItem("AppleAbout")->menuRole(), QAction::AboutRole);
  EXPECT_EQ(bar.FindItem("FileSave")->menuRole(), QAction::NoRole);
}

// "filemenu" differs from "FileMenu" only in case and still finds nothing, so lookup is
// case-sensitive; the empty name and UntitledMenu4, which has an accessor but no row, also give
// null.
TEST(MenuBar1, UnknownNamesFindNothing) {
  MenuBar1 bar;
  for (const char* name : {"UntitledMenu4", "", "filemenu", "Nothing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bar.FindItem(name), nullptr);
  }
}

// Empty text gives no sequences; "Cmd+" letters become Qt::CTRL plus the key, which Qt shows as
// Command on macOS. "Cmd+?" maps to the platform's HelpContents bindings, which may hold several
// sequences, so the whole list is compared after checking it is not empty.
TEST(MenuShortcut, CmdIsTheCommandModifierAndCmdQuestionIsHelp) {
  EXPECT_TRUE(MenuShortcut("").isEmpty());
  EXPECT_EQ(MenuShortcut("Cmd+P"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_P)}));
  EXPECT_EQ(MenuShortcut("Cmd+W"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_W)}));
  const QList<QKeySequence> help = MenuShortcut("Cmd+?");
  EXPECT_FALSE(help.isEmpty());
  EXPECT_EQ(help, QKeySequence::keyBindings(QKeySequence::HelpContents));
}

// The accessors take no window argument; inheriting them alongside QMainWindow is how they reach
// the bar of this particular window.
class AccessorWindow : public QMainWindow, public MenuItemAccessors {
 public:
  // QMainWindow::setMenuBar takes ownership of the new bar; with with_bar false the window has no
  // MenuBar1 for the accessors to search.
  explicit AccessorWindow(bool with_bar) {
    if (with_bar) setMenuBar(new MenuBar1);
  }
};

TEST(MenuItemAccessors, EachGivesItsOwnWindowsItemOfItsName) {
  using Accessor = QAction* (MenuItemAccessors::*)() const;
  const std::pair<Accessor, const char*> accessors[] = {
      {&MenuItemAccessors::HelpMenu, "HelpMenu"},
      {&MenuItemAccessors::sep6, "sep6"},
      {&MenuItemAccessors::AppleAbout, "AppleAbout"},
      {&MenuItemAccessors::HelpShowHelp, "HelpShowHelp"},
      {&MenuItemAccessors::EditMenu, "EditMenu"},
      {&MenuItemAccessors::EditSelectAll, "EditSelectAll"},
      {&MenuItemAccessors::sep5, "sep5"},
      {&MenuItemAccessors::EditClear, "EditClear"},
      {&MenuItemAccessors::EditPaste, "EditPaste"},
      {&MenuItemAccessors::EditCopy, "EditCopy"},
      {&MenuItemAccessors::EditCut, "EditCut"},
      {&MenuItemAccessors::sep4, "sep4"},
      {&MenuItemAccessors::EditUndo, "EditUndo"},
      {&MenuItemAccessors::FileMenu, "FileMenu"},
      {&MenuItemAccessors::FileQuit, "FileQuit"},
      {&MenuItemAccessors::FileClose, "FileClose"},
      {&MenuItemAccessors::UntitledSeparator, "UntitledSeparator"},
      {&MenuItemAccessors::FileSave, "FileSave"},
      {&MenuItemAccessors::FileWriteReport, "FileWriteReport"},
  };
  AccessorWindow first(true);
  AccessorWindow second(true);
  AccessorWindow bare(false);
  // The static_cast holds only because first was built with a bar, so its menuBar() is the
  // MenuBar1 installed in the constructor.
  const auto* first_bar = static_cast<MenuBar1*>(first.menuBar());
  for (const auto& [accessor, name] : accessors) {
    SCOPED_TRACE(name);
    QAction* item = (first.*accessor)();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, first_bar->FindItem(name));
    EXPECT_NE((second.*accessor)(), item);  // each window's bar has items of its own
    // With no bar installed every accessor must return null.
    EXPECT_EQ((bare.*accessor)(), nullptr);
  }
  // UntitledMenu4 has an accessor but no row in the table, so it yields null even when a bar is
  // present.
  EXPECT_EQ(first.UntitledMenu4(), nullptr);
}

}  // namespace
