// Global_Initialise: environment flag, separators, About caption, preferences, start-up window.
#include "app/global_initialise.h"

#include "app/globals_hooks.h"
#include "app/startup_window.h"
#include "common/globals_state.h"
#include "common/language_strings.h"
#include "common/menu_bar.h"
#include "common/preferences_module.h"
#include "common/str_helpers.h"
#include "platform/folder_item.h"

namespace gKestraneGlobals1 {

namespace ls = gKestraneLanguageStrings;

QString AboutCaption() {
  return QString::fromStdString(
      ls::FillPlaceholders(ls::kCaption_About(), {{"#kApplication_Name", Globals::kApplication_Name()}}));
}

void Global_Initialise() {
  const std::optional<platform::FolderItem> sudo = platform::FolderItem::FromPosixPath("/usr/bin/sudo");
  gCDBuild = !(sudo && sudo->Exists());
  cr = Str_MakeUTF("\r");
  MenuBar1::SetApplicationItemText("AppleAbout", AboutCaption());
  // A preferences file that cannot be read or written never stops the start: the defaults serve.
  PreferencesModule1::Global_CheckPrefs();
  gStartupWindow::Instance()->ShowModal();
  Globals::Application_SetCLIPaths();
  Globals::Global_CheckET();
  PreferencesModule1::Global_WritePrefs();
}

}  // namespace gKestraneGlobals1
