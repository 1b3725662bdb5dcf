// The application object: start-up, the About and Show Help commands, and uncaught exceptions.
#pragma once

#include <QApplication>

#include <memory>
#include <optional>

#include "platform/quit_signals.h"

class MyApp : public QApplication {
  Q_OBJECT

 public:
  MyApp(int& argc, char** argv);

  // Start-up: the initialisation with its start-up window, then the main window.
  void Event_Open();
  // Every exception that no handler caught ends here and is dropped: the program runs on.
  bool Event_UnhandledException();
  bool AppleAbout_Action();
  bool HelpShowHelp_Action();
  // File > Quit: closes the windows, each asking what it must, and quits when all have closed.
  bool FileQuit_Action();
  // SIGTERM, SIGINT or SIGHUP, read on the event loop: taken as a quit answered with OK.
  void Event_QuitSignal(int signal_number);

  // Delivers events; an exception that escapes a handler goes to Event_UnhandledException instead
  // of through Qt's event loop, which must never see one.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  platform::QuitSignals quit_signals_;
  std::optional<int> pending_quit_signal_;  // came during start-up, acted on once it is over
};

// The application object.
MyApp* App();
