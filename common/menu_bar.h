// MenuBar1: the File, Edit and Help menus that the application's windows show, items found by name.
#pragma once

#include <functional>
#include <string_view>

#include <QKeySequence>
#include <QList>
#include <QMenuBar>

class QAction;

// The keys for a shortcut as the menu table writes it: "Cmd+<key>" is the platform's command
// modifier with that key (Command on macOS, Control elsewhere, which Qt's "Ctrl" gives), "Cmd+?" is
// the platform's help key (Command-? on macOS, F1 elsewhere), and "" is no shortcut.
QList<QKeySequence> MenuShortcut(std::string_view text);

// Every window that shows the menus makes its own MenuBar1 (a Qt menu bar has one parent), and all
// of them are built from one table, so they carry the same items with the same names. The item
// names, captions and shortcut texts are fixed; the Edit items act through Qt's standard editing.
class MenuBar1 : public QMenuBar {
  Q_OBJECT

 public:
  explicit MenuBar1(QWidget* parent = nullptr);

  // The item of that name anywhere in the bar (a menu's title item included), or nullptr.
  QAction* FindItem(std::string_view name) const;

  // Application-wide handling, for every bar made before or after the call: choosing the item of
  // that name runs the handler (About, Show Help), and SetApplicationItemText gives the item its
  // caption (the About item's text, set during start-up). Main thread only.
  static void RegisterApplicationHandler(std::string_view name, std::function<bool()> handler);
  static void SetApplicationItemText(std::string_view name, const QString& text);

 private:
  void Untitled0();  // the File menu
  void Untitled1();  // the Edit menu
  void Untitled3();  // the Help menu
  void BuildMenu(std::string_view title_name);
  void ApplyApplicationSettings();
};
