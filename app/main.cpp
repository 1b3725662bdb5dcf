// The executable's entry point: the application object and the main window.
#include <QApplication>

#include "common/language_strings.h"
#include "scanner/window1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(Globals::kApplication_Name()));
  scanner::Window1* window = scanner::Window1Instance();
  window->show();
  window->Event_Open();
  const int code = QApplication::exec();
  delete window;  // stops a running scan and waits for its end phase before the process ends
  return code;
}
