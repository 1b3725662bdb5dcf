// The process entry: the application object, its Open event once the event loop runs, and the loop.
#include <QTimer>

#include "app/my_app.h"
#include "scanner/window1.h"

int main(int argc, char** argv) {
  MyApp application(argc, argv);
  int code = 0;
  try {
    QTimer::singleShot(0, &application, [&application] { application.Event_Open(); });
    code = MyApp::exec();
  } catch (...) {
    application.Event_UnhandledException();
  }
  // The main window stops a running scan and waits for its end phase before the process ends.
  delete scanner::Window1Instance();
  return code;
}
