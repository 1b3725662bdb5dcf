// Opening and classifying previews, against a full decode followed by the same classification.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "scanner/graphics_module.h"
#include "tests/support/picture_fixtures.h"

namespace {

class AllTicked : public GraphicsModule::SiteSwitches {
 public:
  bool IsTicked(int) const override { return true; }
};

struct Case {
  const char* name;
  std::string bytes;
  bool jpeg;
  int iterations;
};

std::shared_ptr<platform::Picture> Open(const platform::FolderItem& item, bool jpeg) {
  return jpeg ? platform::OpenAsJPEGMBS(item) : item.OpenAsPicture();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  const char* base = std::getenv("TMPDIR");
  std::string folder =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/bench-classify-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }

  // Pages that match no site, so every block runs and the rules read down to row 72.
  const tmtest::RgbPicture landscape = tmtest::PatternPicture(1024, 768, 21);
  const tmtest::RgbPicture tall = tmtest::PatternPicture(1024, 3000, 22);
  const Case cases[] = {
      {"jpeg 1024x768", tmtest::EncodeJpeg(landscape, tmtest::JpegForm::kYuv420, 85), true, 40},
      {"png 1024x3000", tmtest::EncodePng(tall, tmtest::PngForm::kRgb), false, 15},
      {"jpeg 1024x3000", tmtest::EncodeJpeg(tall, tmtest::JpegForm::kYuv420, 85), true, 20},
  };

  std::vector<std::string> headlines;
  int status = 0;
  for (const Case& c : cases) {
    const std::string path = folder + "/preview";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    const platform::FolderItem item(path);

    std::vector<double> lazy, full;
    std::string lazy_label, full_label;
    std::int32_t rows_lazy = 0, rows_full = 0, height = 0;
    for (int i = 0; i < c.iterations; ++i) {  // interleaved, so both see the same machine load
      auto start = std::chrono::steady_clock::now();
      std::shared_ptr<platform::Picture> picture = Open(item, c.jpeg);
      lazy_label = GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *picture);
      lazy.push_back(Seconds(start));
      rows_lazy = dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows();
      height = picture->Height();

      start = std::chrono::steady_clock::now();
      std::shared_ptr<platform::Picture> whole = Open(item, c.jpeg);
      const QImage image = whole->FullImage();
      full_label = GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *whole);
      full.push_back(Seconds(start));
      rows_full = dynamic_cast<platform::DecodedPicture&>(*whole).DecodedRows();
      if (image.isNull()) status = 1;
    }
    if (lazy_label != full_label) {
      std::printf("%s: labels differ: \"%s\" vs \"%s\"\n", c.name, lazy_label.c_str(), full_label.c_str());
      status = 1;
    }
    const double lazy_ms = Median(lazy) * 1000, full_ms = Median(full) * 1000;
    std::printf(
        "%s: %zu bytes; classify %.3f ms decoding %d of %d rows (%.1f MiB); full decode + classify %.3f ms "
        "decoding %d rows (%.1f MiB); label \"%s\"\n",
        c.name, c.bytes.size(), lazy_ms, rows_lazy, height, rows_lazy * 1024.0 * 4 / (1 << 20), full_ms,
        rows_full, rows_full * 1024.0 * 4 / (1 << 20), lazy_label.c_str());
    char line[128];
    std::snprintf(line, sizeof line, "classify speedup vs full decode (%s): %.1fx", c.name,
                  full_ms / lazy_ms);
    headlines.push_back(line);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  for (const std::string& line : headlines) std::printf("%s\n", line.c_str());
  return status;
}
