// Shows the main window after a run over generated previews, then has ImageMagick capture it.
// Built and run by scripts/screenshot under a virtual display; arguments: a scratch folder, the PNG.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include "bench/bench_scan_window.h"
#include "platform/desktop.h"
#include "scanner/window1.h"
#include "tests/scanner/scan_fixtures.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One match of each site, one of them a thumbnail, among pictures of no site, named as a cache names
// them.
void MakePreviews(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const int rules[] = {1, 1, 1, 1, 1, 1, 5};  // per site index; youtube's fifth rule is a thumbnail
  for (int site = 0; site < scanner::kSiteCount; ++site) {
    const tmtest::RgbPicture picture = tmtest::PictureForRule(site, rules[site]);
    const std::string name = folder + "/" + std::to_string(4096 + 977 * site) + "A9";
    if (site % 2 == 0)
      Write(name + ".png", tmtest::EncodePng(picture, tmtest::PngForm::kRgb));
    else
      Write(name + ".jpeg", tmtest::ExactJpeg(picture));
  }
  for (int i = 0; i < 5; ++i)
    Write(folder + "/" + std::to_string(7001 + 313 * i) + "C4.jpeg",
          tmtest::EncodeJpeg(tmtest::PatternPicture(400, 300, static_cast<std::uint32_t>(i + 1)),
                             tmtest::JpegForm::kYuv420, 85));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screenshot <scratch folder> <png>\n");
    return 2;
  }
  const std::string scratch = argv[1];
  const QString png = QString::fromLocal8Bit(argv[2]);
  QApplication app(argc, argv);

  const std::string previews = scratch + "/Webpage Previews";
  const std::string evidence = scratch + "/Evidence";
  MakePreviews(previews);
  std::filesystem::create_directories(evidence);
  benchscan::ScriptedDesktop desktop;  // answers the source chooser, then the destination one
  desktop.answers = {previews, evidence};
  platform::SetDesktopForTesting(&desktop);

  int code = 1;
  {
    scanner::Window1 window;
    window.show();
    window.Event_Open();
    window.StaticText1_MouseDown(3);
    QObject::connect(&window, &scanner::Window1::runEnded, [&] {
      // Let the idle state paint before the capture.
      QTimer::singleShot(1000, [&] {
        code = QProcess::execute(QStringLiteral("import"),
                                 {QStringLiteral("-window"), QString::number(window.winId()), png});
        QApplication::exit(code);
      });
    });
    QTimer::singleShot(1000, [&] { window.pbut_Action(); });
    QTimer::singleShot(60000, [] { QApplication::exit(3); });  // a run of a dozen previews takes a second
    app.exec();
  }
  platform::SetDesktopForTesting(nullptr);
  return code;
}
