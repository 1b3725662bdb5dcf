// Opening and classifying previews, against a full decode followed by the same classification; an
// interlaced PNG's classification, its time and the memory it takes; and a set of hostile pictures.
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

#include <QImage>
#include <QImageReader>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "scanner/graphics_module.h"
#include "scanner/scan_run.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/crafted_png_jpeg.h"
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

// Runs this program again with the given mode and path; the first line it printed, or nothing
// when it failed.
std::string RunSelf(const char* mode, const std::string& path) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  const std::string command = std::string("'") + self + "' " + mode + " '" + path + "'";
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return {};
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, child) != nullptr;
  if (::pclose(child) != 0 || !read) return {};
  return line;
}

// Runs PeakChild in a process of its own; the peak in MiB, or a negative value on failure.
double PeakMiB(const std::string& path) {
  long kib = -1;
  if (std::sscanf(RunSelf("--peak", path).c_str(), "%ld", &kib) != 1 || kib < 0) return -1;
  return static_cast<double>(kib) / 1024.0;
}

// Pictures made to cost their reader as much as a file can: each is examined as the scan would
// examine a match, in a process of its own.
struct Hostile {
  std::string name;
  std::string bytes;
};

std::vector<Hostile> HostileSet() {
  std::vector<std::uint32_t> facebook(42, 0x3B5998);  // the first rule's top rows
  facebook.push_back(0xFFFFFF);
  const std::string flat_strip = tmtest::DeflateZeros(std::uint64_t{8000} * 8000 * 4);
  return {
      // Text that libpng inflates, about 8 MB a chunk, a thousand to one.
      {"png with 100 zTXt chunks of 7.9 MB", tmtest::CraftPngWithText(100, 7900000)},
      {"png 40000 x 40000 interlaced", tmtest::CraftFlatPng(40000, 40000, true)},
      {"jpeg 8000 x 8000 progressive in 499 scans", tmtest::CraftManyScanJpeg(8000, 8000, 499)},
      {"bmp 1 x 30000000 whose top rows match", tmtest::CraftRleBmp(1, 30000000, facebook)},
      {"gif 8000 x 8000 disposal 3", tmtest::CraftGif(8000, 8000, 3, false)},
      {"tiff 8000 x 8000 in one strip",
       tmtest::CraftTiff(8000, 8000, 4, 8, tmtest::TiffStrip::kDeflate, flat_strip)},
      {"webp 8000 x 8000 lossy with alpha", tmtest::LossyWebpWithAlpha(8000, 8000)},
      {"tiff 8000 x 8000 of a jpeg strip in 99 scans",
       tmtest::CraftTiff(8000, 8000, 1, 8, tmtest::TiffStrip::kJpeg,
                         tmtest::CraftManyScanJpeg(8000, 8000, 99))},
      {"mng 16 x 16 holding 8000 x 8000", tmtest::CraftMng(8000, 8000, tmtest::crafted::FlatRow, 16, 16)},
      // libtiff keeps the first of a repeated tag and takes a count in any integer type.
      {"tiff 1300 x 1300 of 200 samples, then 3",
       tmtest::CraftTiff(1300, 1300, 3, 8, tmtest::TiffStrip::kDeflate,
                         tmtest::DeflateZeros(std::uint64_t{1300} * 1300 * 200),
                         [](std::vector<tmtest::TiffEntry>& entries) {
                           for (tmtest::TiffEntry& e : entries)  // one value, for any number of samples
                             if (e.tag == 258) e = tmtest::TiffField(258, tmtest::kTiffShort, 8);
                           entries.insert(entries.begin(), tmtest::TiffField(277, tmtest::kTiffShort, 200));
                         })},
      {"tiff 3000 x 3000 of 40 samples typed sshort",
       tmtest::CraftTiff(3000, 3000, 1, 8, tmtest::TiffStrip::kDeflate,
                         tmtest::DeflateZeros(std::uint64_t{3000} * 3000 * 40),
                         [](std::vector<tmtest::TiffEntry>& entries) {
                           for (tmtest::TiffEntry& e : entries)
                             if (e.tag == 277) e = tmtest::TiffField(277, tmtest::kTiffSshort, 40);
                         })},
      {"tiff 4090 x 4090 float rgba of 32 bits, then 8",
       tmtest::CraftTiff(4090, 4090, 4, 8, tmtest::TiffStrip::kDeflate,
                         tmtest::DeflateZeros(std::uint64_t{4090} * 4090 * 16),
                         [](std::vector<tmtest::TiffEntry>& entries) {
                           entries.insert(entries.begin(), tmtest::TiffField(258, tmtest::kTiffShort, 32, 4));
                           entries.push_back(tmtest::TiffField(339, tmtest::kTiffShort, 3, 4));  // IEEE float
                         })},
      {"png 8192 x 7992 interlaced rgba 16-bit paeth", tmtest::CraftFilteredPng(8192, 7992, 16, 6, true, 4)},
      {"jpeg 2000 x 2000 noise arithmetic progressive", tmtest::CraftNoiseJpeg(2000, 2000, true, true)},
      {"jpeg 2000 x 2000 noise arithmetic baseline", tmtest::CraftNoiseJpeg(2000, 2000, true, false)},
  };
}

// In a process of its own: open, classify and make the preview, as the scan does with a match. Prints
// the time, the rise of peak resident memory and what came of it.
int HostileChild(const char* path) {
  QImageReader::supportedImageFormats();  // the readers' plugins are found before the clock starts
  const long before = MaxRssKiB();
  const auto start = std::chrono::steady_clock::now();
  std::string outcome = "no label";
  platform::PictureOpen picture = platform::FolderItem(path).OpenAsPicture();
  if (picture) {
    const std::string label = GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *picture);
    const QImage preview = scanner::MakePreview(picture->FullImage(), QSize(535, 515));
    if (!label.empty())
      outcome = "label " + label;
    else if (const std::optional<platform::NoPicture> why = picture->PassedOver())
      outcome = "passed over: " + why->reason;
  } else {
    outcome = picture.why().reason.empty() ? "not a picture" : "refused: " + picture.why().reason;
  }
  std::printf("%.1f %ld %s\n", Seconds(start) * 1000, MaxRssKiB() - before, outcome.c_str());
  return 0;
}

struct HostileRun {
  double ms = -1;
  double peak_mib = -1;
  std::string outcome;
};

// The median time of up to three runs, as long as they take less than two seconds together, and
// the largest peak.
HostileRun RunHostile(const std::string& path) {
  HostileRun run;
  std::vector<double> times;
  double total = 0;
  while (times.size() < 3 && total < 2000) {
    const std::string line = RunSelf("--hostile", path);
    double ms = 0;
    long kib = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%lf %ld %n", &ms, &kib, &used) < 2) return {};
    run.outcome = line.substr(static_cast<std::size_t>(used));
    if (!run.outcome.empty() && run.outcome.back() == '\n') run.outcome.pop_back();
    run.peak_mib = std::max(run.peak_mib, static_cast<double>(kib) / 1024.0);
    times.push_back(ms);
    total += ms;
  }
  run.ms = Median(times);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") return PeakChild(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--hostile") return HostileChild(argv[2]);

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

  // The hostile set: each picture's time and memory, and the worst of them.
  double worst_ms = 0, worst_mib = 0;
  for (const Hostile& hostile : HostileSet()) {
    const std::string path = folder + "/hostile";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << hostile.bytes;
    const HostileRun run = RunHostile(path);
    if (run.ms < 0) status = 1;
    std::printf("hostile %s: %zu bytes; open + classify + preview %.1f ms, peak %.1f MiB; %s\n",
                hostile.name.c_str(), hostile.bytes.size(), run.ms, run.peak_mib, run.outcome.c_str());
    std::fflush(stdout);
    worst_ms = std::max(worst_ms, run.ms);
    worst_mib = std::max(worst_mib, run.peak_mib);
  }

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("classify interlaced png ms: %.1f\n", Median(interlaced_times) * 1000);
  std::printf("classify interlaced png peak MiB: %.1f\n", peak);
  for (const std::string& line : headlines) std::printf("%s\n", line.c_str());
  std::printf("hostile picture worst ms: %.1f\n", worst_ms);
  std::printf("hostile picture worst peak MiB: %.1f\n", worst_mib);
  return status;
}
