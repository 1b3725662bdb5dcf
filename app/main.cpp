// The executable's entry point.
#include <QApplication>

#include <iostream>

#include "common/language_strings.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(Globals::kApplication_Name()));
  // The windows are still being built; until then the program only says what it will become.
  std::cout << Globals::kApplication_Name()
            << ": the main window is not built yet; this will start the preview scanner." << std::endl;
  return 0;
}
