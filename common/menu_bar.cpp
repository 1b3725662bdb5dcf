// The menu table and the building of MenuBar1 from it.
#include "common/menu_bar.h"

#include <map>
#include <string>

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "common/language_strings.h"

namespace {

namespace ls = gKestraneLanguageStrings;

enum class ItemClass { kMenuItem, kAppleMenuItem, kQuitMenuItem };

struct ItemDefinition {
  std::string_view menu;  // the title item's name; empty for a title item itself
  std::string_view name;
  ItemClass item_class;
  std::string (*caption_text)();  // an interface text looked up when the bar is built, or null
  std::string_view caption;       // otherwise this fixed caption; "-" makes a separator
  std::string_view shortcut;      // as the table writes it; separators have none
};

constexpr ItemClass kItem = ItemClass::kMenuItem;
constexpr ItemClass kApple = ItemClass::kAppleMenuItem;

// The items in the order they are built. The About caption stays empty until start-up sets it.
constexpr ItemDefinition kItems[] = {
    {"", "FileMenu", kItem, ls::kCaption_File, "", ""},
    {"FileMenu", "FileWriteReport", kItem, ls::kCaption_WriteReport, "", "Cmd+P"},
    {"FileMenu", "FileSave", kItem, ls::kCaption_Save, "", "Cmd+S"},
    {"FileMenu", "UntitledSeparator", kItem, nullptr, "-", ""},
    {"FileMenu", "FileClose", kItem, nullptr, "&Close", "Cmd+W"},
    {"FileMenu", "FileQuit", ItemClass::kQuitMenuItem, nullptr, "&Quit", "Cmd+Q"},
    {"", "EditMenu", kItem, nullptr, "&Edit", ""},
    {"EditMenu", "EditUndo", kItem, nullptr, "&Undo", "Cmd+Z"},
    {"EditMenu", "sep4", kItem, nullptr, "-", ""},
    {"EditMenu", "EditCut", kItem, nullptr, "Cu&t", "Cmd+X"},
    {"EditMenu", "EditCopy", kItem, nullptr, "&Copy", "Cmd+C"},
    {"EditMenu", "EditPaste", kItem, nullptr, "&Paste", "Cmd+V"},
    {"EditMenu", "EditClear", kItem, ls::kCaption_Clear, "", ""},
    {"EditMenu", "sep5", kItem, nullptr, "-", ""},
    {"EditMenu", "EditSelectAll", kItem, ls::kCaption_SelectAll, "", "Cmd+A"},
    {"", "HelpMenu", kItem, ls::kCaption_Help, "", ""},
    {"HelpMenu", "HelpShowHelp", kItem, ls::kCaption_ShowHelp, "", "Cmd+?"},
    {"HelpMenu", "AppleAbout", kApple, nullptr, "", ""},
    {"HelpMenu", "sep6", kApple, nullptr, "-", ""},
};

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Caption(const ItemDefinition& item) {
  return item.caption_text != nullptr ? QString::fromStdString(item.caption_text()) : ToQString(item.caption);
}

// Qt's own placement of the quit and about commands stands in for the application menu on macOS;
// every other item keeps its place, whatever its caption says.
QAction::MenuRole Role(const ItemDefinition& item) {
  if (item.item_class == ItemClass::kQuitMenuItem) return QAction::QuitRole;
  if (item.name == "AppleAbout") return QAction::AboutRole;
  return QAction::NoRole;
}

// What the application has asked of every bar, by item name.
struct ApplicationSettings {
  std::map<std::string, std::function<bool()>, std::less<>> handlers;
  std::map<std::string, QString, std::less<>> texts;
};

ApplicationSettings& Settings() {
  static ApplicationSettings settings;
  return settings;
}

QList<MenuBar1*>& LiveBars() {
  static QList<MenuBar1*> bars;
  return bars;
}

}  // namespace

QList<QKeySequence> MenuShortcut(std::string_view text) {
  if (text.empty()) return {};
  if (text == "Cmd+?") return QKeySequence::keyBindings(QKeySequence::HelpContents);
  constexpr std::string_view kCommand = "Cmd+";
  if (text.substr(0, kCommand.size()) == kCommand)
    return {QKeySequence(QStringLiteral("Ctrl+") + ToQString(text.substr(kCommand.size())))};
  return {QKeySequence(ToQString(text))};
}

MenuBar1::MenuBar1(QWidget* parent) : QMenuBar(parent) {
  Untitled0();
  Untitled1();
  Untitled3();
  LiveBars().append(this);
  connect(this, &QObject::destroyed, [this] { LiveBars().removeAll(this); });
  ApplyApplicationSettings();
}

void MenuBar1::RegisterApplicationHandler(std::string_view name, std::function<bool()> handler) {
  Settings().handlers[std::string(name)] = std::move(handler);
  for (MenuBar1* bar : LiveBars()) bar->ApplyApplicationSettings();
}

void MenuBar1::SetApplicationItemText(std::string_view name, const QString& text) {
  Settings().texts[std::string(name)] = text;
  for (MenuBar1* bar : LiveBars()) bar->ApplyApplicationSettings();
}

void MenuBar1::ApplyApplicationSettings() {
  for (const auto& [name, text] : Settings().texts)
    if (QAction* item = FindItem(name)) item->setText(text);
  for (const auto& [name, handler] : Settings().handlers) {
    QAction* item = FindItem(name);
    if (item == nullptr || item->property("ApplicationHandler").toBool()) continue;
    item->setProperty("ApplicationHandler", true);
    // Looked up at the moment of choosing, so a handler registered again replaces the old one.
    connect(item, &QAction::triggered, item, [key = name] {
      const auto found = Settings().handlers.find(key);
      if (found != Settings().handlers.end() && found->second) found->second();
    });
  }
}

QAction* MenuBar1::FindItem(std::string_view name) const {
  if (name.empty()) return nullptr;
  return findChild<QAction*>(ToQString(name));
}

void MenuBar1::Untitled0() {
  BuildMenu("FileMenu");
}
void MenuBar1::Untitled1() {
  BuildMenu("EditMenu");
}
void MenuBar1::Untitled3() {
  BuildMenu("HelpMenu");
}

void MenuBar1::BuildMenu(std::string_view title_name) {
  for (const ItemDefinition& item : kItems) {
    if (item.menu.empty() && item.name == title_name) {
      QMenu* menu = addMenu(Caption(item));
      menu->setObjectName(ToQString(item.name));
      menu->menuAction()->setObjectName(ToQString(item.name));
      menu->menuAction()->setProperty("KeyboardShortcut", ToQString(item.shortcut));
      continue;
    }
    if (item.menu != title_name) continue;
    QMenu* menu = findChild<QMenu*>(ToQString(item.menu));
    auto* action = new QAction(menu);
    action->setObjectName(ToQString(item.name));
    action->setMenuRole(Role(item));
    if (item.caption == "-") {
      action->setSeparator(true);
    } else {
      action->setText(Caption(item));
      action->setShortcuts(MenuShortcut(item.shortcut));
      action->setProperty("KeyboardShortcut", ToQString(item.shortcut));
    }
    menu->addAction(action);
  }
}
