// Start-up: the initialisation's flags and captions, the start-up window, and the preferences round.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QAction>
#include <QTimer>

#include "app/global_initialise.h"
#include "app/startup_window.h"
#include "common/globals_state.h"
#include "common/menu_bar.h"
#include "common/preferences_module.h"
#include "platform/folder_item.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(StartupSequence, InitialiseSetsFlagsCaptionsAndWritesThePreferencesBack) {
  tmtest::TempFolder config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  MenuBar1 before;
  EXPECT_EQ(before.FindItem("AppleAbout")->text(), "") << "the About caption is empty until start-up";

  // The start-up window is modal; close it as a user would, well before its own three seconds.
  bool window_was_open = false;
  QTimer::singleShot(100, [&] {
    if (gStartupWindow* window = gStartupWindow::Existing()) {
      window_was_open = true;
      window->close();
    }
  });
  gKestraneGlobals1::Global_Initialise();
  EXPECT_TRUE(window_was_open);
  EXPECT_EQ(gStartupWindow::Existing(), nullptr);

  EXPECT_EQ(gKestraneGlobals1::cr, "\r");
  EXPECT_EQ(gKestraneGlobals1::gCDBuild, !platform::FolderItem("/usr/bin/sudo").Exists());
  EXPECT_EQ(before.FindItem("AppleAbout")->text(), "About Tallowmere");
  MenuBar1 after;
  EXPECT_EQ(after.FindItem("AppleAbout")->text(), "About Tallowmere");

  // Without "/usr/bin/sudo" no preferences file is used at all; with it, every start writes one.
  const bool written = platform::FolderItem(config.path() + "/Tallowmere Prefs").Exists();
  EXPECT_EQ(written, !gKestraneGlobals1::gCDBuild);
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(StartupSequence, ApplicationHandlersServeEveryMenuBar) {
  MenuBar1 early;
  int shown = 0;
  MenuBar1::RegisterApplicationHandler("HelpShowHelp", [&] {
    ++shown;
    return true;
  });
  MenuBar1 late;
  early.FindItem("HelpShowHelp")->trigger();
  late.FindItem("HelpShowHelp")->trigger();
  EXPECT_EQ(shown, 2);
  // Registering again replaces the handler rather than adding a second one.
  int replaced = 0;
  MenuBar1::RegisterApplicationHandler("HelpShowHelp", [&] {
    ++replaced;
    return true;
  });
  early.FindItem("HelpShowHelp")->trigger();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(replaced, 1);
  MenuBar1::RegisterApplicationHandler("HelpShowHelp", nullptr);
}

}  // namespace
