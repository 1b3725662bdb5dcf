// Opening and classifying previews, against a full decode followed by the same classification;
// and an interlaced PNG's classification, its time and the memory it takes.
#include <sys/resource.h>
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

// The interlaced picture: far wider than any page, so every reading of its stream is costly.
constexpr int kInterlacedWidth = 20000, kInterlacedHeight = 2000, kInterlacedIterations = 5;

long MaxRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// In a process of its own, so that nothing else this program did counts: how far one opening
// and classification raises the process's peak resident memory.
int PeakChild(const char* path) {
  const long before = MaxRssKiB();
  std::shared_ptr<platform::Picture> picture = platform::FolderItem(path).OpenAsPicture();
  if (picture == nullptr) return 1;
  const std::string label = GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *picture);
  std::printf("%ld\n", MaxRssKiB() - before);
  return label.empty() ? 0 : 1;
}

// Runs this program again in PeakChild's mode; the peak in MiB, or a negative value on failure.
double PeakMiB(const std::string& path) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  const std::string command = std::string("'") + self + "' --peak '" + path + "'";
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (::pclose(child) != 0 || kib < 0) return -1;
  return static_cast<double>(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") return PeakChild(argv[2]);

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
  // Classification reads the rows down to 72; an interlaced row is final only after the last pass.
  const std::string interlaced = folder + "/interlaced";
  std::ofstream(interlaced, std::ios::binary | std::ios::trunc) << tmtest::EncodePng(
      tmtest::PatternPicture(kInterlacedWidth, kInterlacedHeight, 23), tmtest::PngForm::kRgb, true);
  std::vector<double> interlaced_times;
  std::int32_t interlaced_rows = 0;
  for (int i = 0; i < kInterlacedIterations; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<platform::Picture> picture = platform::FolderItem(interlaced).OpenAsPicture();
    const std::string label = GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *picture);
    interlaced_times.push_back(Seconds(start));
    interlaced_rows = dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows();
    if (!label.empty()) status = 1;
  }
  const double peak = PeakMiB(interlaced);
  if (peak < 0) status = 1;
  std::printf(
      "png interlaced %dx%d: %lld bytes; classify decoding %d rows; peak measured in a child process "
      "as the rise of its peak resident memory (getrusage ru_maxrss) over the opening and classification\n",
      kInterlacedWidth, kInterlacedHeight, static_cast<long long>(std::filesystem::file_size(interlaced)),
      interlaced_rows);

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("classify interlaced png ms: %.1f\n", Median(interlaced_times) * 1000);
  std::printf("classify interlaced png peak MiB: %.1f\n", peak);
  for (const std::string& line : headlines) std::printf("%s\n", line.c_str());
  return status;
}
