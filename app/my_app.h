// The application object: start-up, the About and Show Help commands, and uncaught exceptions.
#pragma once

#include <QApplication>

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

  // Delivers events; an exception that escapes a handler goes to Event_UnhandledException instead
  // of through Qt's event loop, which must never see one.
  bool notify(QObject* receiver, QEvent* event) override;
};

// The application object.
MyApp* App();
