// MyApp: the application-wide menu handlers and the exception guard around every event.
#include "app/my_app.h"

#include "app/global_initialise.h"
#include "app/globals_hooks.h"
#include "app/startup_window.h"
#include "common/file_helpers_help.h"
#include "common/globals_state.h"
#include "common/language_strings.h"
#include "common/menu_bar.h"
#include "scanner/window1.h"

MyApp::MyApp(int& argc, char** argv)
    : QApplication(argc, argv),
      quit_signals_([this](int signal_number) { Event_QuitSignal(signal_number); }) {
  setApplicationName(QString::fromStdString(Globals::kApplication_Name()));
  MenuBar1::RegisterApplicationHandler("AppleAbout", [this] { return AppleAbout_Action(); });
  MenuBar1::RegisterApplicationHandler("HelpShowHelp", [this] { return HelpShowHelp_Action(); });
  MenuBar1::RegisterApplicationHandler("FileQuit", [this] { return FileQuit_Action(); });
}

void MyApp::Event_Open() {
  gKestraneGlobals1::Global_Initialise();
  scanner::Window1* window = scanner::Window1Instance();
  window->show();
  window->Event_Open();
  gKestraneGlobals1::gDoneStartup = true;
  if (pending_quit_signal_) Event_QuitSignal(*pending_quit_signal_);
}

void MyApp::Event_QuitSignal(int signal_number) {
  if (!gKestraneGlobals1::gDoneStartup) {
    // The preferences may not have been read yet, and writing them now would put the defaults over
    // the user's: the start-up is cut short and the quit follows it.
    pending_quit_signal_ = signal_number;
    if (gStartupWindow* startup = gStartupWindow::Existing()) startup->close();
    return;
  }
  scanner::Window1Instance()->QuitBySignal(platform::QuitSignals::Name(signal_number));
}

bool MyApp::Event_UnhandledException() { return true; }

bool MyApp::AppleAbout_Action() {
  const std::string caption = gKestraneGlobals1::AboutCaption().toStdString();
  Globals::Database_AddChronology(Globals::kApplication_Name(), gKestraneLanguageStrings::kCaption_MenuUsed(),
                                  caption);
  gStartupWindow::Instance()->Show();
  return false;
}

bool MyApp::HelpShowHelp_Action() {
  gKestraneGlobals1::FS_ShowHelp("Help File.pdf");
  return true;
}

bool MyApp::FileQuit_Action() {
  closeAllWindows();
  for (QWidget* window : topLevelWidgets())
    if (window->isVisible()) return true;  // a window chose to stay open
  quit();
  return true;
}

bool MyApp::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    Event_UnhandledException();
    return false;
  }
}

MyApp* App() { return static_cast<MyApp*>(QCoreApplication::instance()); }
