// Opening and classifying previews, against a full decode followed by the same classification; an
// interlaced PNG's classification, its time and the memory it takes; ordinary large pictures and a
// set of hostile ones, each examined as a match is; and the measured decodes the work weights follow.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "tests/support/hostile_pictures.h"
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

// The process's CPU time: on a machine shared with other work, steadier than the time that passes.
double CpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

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

// A picture like a photo: smooth light and shade, a little noise and some hard edges, under the top
// of a facebook page (a blue bar, then white) so that it is a match. At quality 92 without
// subsampling it takes some 2.4 bits a pixel, as a camera's pictures do.
tmtest::RgbPicture Photo(int width, int height) {
  tmtest::RgbPicture photo(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const double fx = x * 6.283 / width, fy = y * 6.283 / height;
      const int noise = static_cast<int>(state % 13) - 6;
      const auto level = [&](double v) {
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + noise, 0, 255));
      };
      const std::uint32_t r = level(128 + 60 * std::sin(3 * fx + 2 * fy) + 40 * std::sin(17 * fx * fy));
      const std::uint32_t g = level(128 + 60 * std::cos(5 * fy - fx) + 30 * std::sin(23 * fx));
      const std::uint32_t b =
          level(128 + 50 * std::sin(7 * fx + 11 * fy) + ((x / 97 + y / 61) % 5 == 0 ? 40 : 0));
      photo.at(x, y) = y < 40 ? 0x3B5998 : y < 48 ? 0xFFFFFF : r << 16 | g << 8 | b;
    }
  }
  return photo;
}

// Bytes of no picture, as appended to hide them: no run of them is a marker or a chunk.
std::string Appended(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  return bytes;
}

// An RGB TIFF of PackBits rows (literal runs of up to 128 bytes), in one strip.
std::string PackBitsTiff(const tmtest::RgbPicture& picture) {
  std::string strip;
  std::string row(static_cast<std::size_t>(picture.width) * 3, '\0');
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c)
        row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)] =
            static_cast<char>(picture.at(x, y) >> (16 - 8 * c));
    for (std::size_t at = 0; at < row.size(); at += 128) {
      const std::size_t run = std::min<std::size_t>(128, row.size() - at);
      strip += static_cast<char>(run - 1);
      strip.append(row, at, run);
    }
  }
  return tmtest::CraftTiff(static_cast<std::uint32_t>(picture.width),
                           static_cast<std::uint32_t>(picture.height), 3, 8,
                           static_cast<tmtest::TiffStrip>(32773), strip);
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
      {"jpeg 4000 x 4000 in 40 scans refining 63 coefficients", tmtest::JpegOfRefiningScans(4000, 4000, 40)},
      {"jpeg 1000 x 800 progressive, 100 MB appended",
       tmtest::EncodeJpeg(Photo(1000, 800), tmtest::JpegForm::kProgressive444, 92) + Appended(100000000)},
      {"xpm 1 x 1 of 5000000 colours", tmtest::XpmOfColours(5000000)},
      {"xpm 1 x 1 of 2000000 colours", tmtest::XpmOfColours(2000000)},
      {"xpm 1 x 1 of 500000 colours", tmtest::XpmOfColours(500000)},
      {"gif 1 x 1 followed by 126 MB of lzw data", tmtest::GifOfEndlessData(126000000)},
      {"gif 1 x 1 followed by 85 MB of lzw data", tmtest::GifOfEndlessData(85000000)},
      {"tiff 5000 x 5000 lzma", tmtest::CraftTiff(5000, 5000, 3, 8, tmtest::TiffStrip::kRaw, "x",
                                                  [](std::vector<tmtest::TiffEntry>& entries) {
                                                    for (tmtest::TiffEntry& e : entries)
                                                      if (e.tag == 259)
                                                        e = tmtest::TiffField(259, tmtest::kTiffShort, 34925);
                                                  })},
      {"tiff 1700 x 1700 of an arithmetic jpeg strip",
       tmtest::CraftTiff(1700, 1700, 3, 8, tmtest::TiffStrip::kJpeg,
                         tmtest::CraftNoiseJpeg(1700, 1700, true, false))},
      {"tiff 1700 x 1700 of a huffman jpeg strip",
       tmtest::CraftTiff(1700, 1700, 3, 8, tmtest::TiffStrip::kJpeg,
                         tmtest::CraftNoiseJpeg(1700, 1700, false, false))},
      {"bmp 1000 x 400 cut to 60 %",
       [] {
         const std::string bmp = tmtest::EncodeWithQt(Photo(1000, 400), "bmp");
         return bmp.substr(0, bmp.size() * 6 / 10);
       }()},
  };
}

// Pictures an examiner meets in a folder of photos and scans, each a match: examined (labelled,
// with no Not read line) within about 2 s and 256 MiB.
std::vector<Hostile> OrdinarySet() {
  const tmtest::RgbPicture six = Photo(6000, 4000), seven = Photo(7360, 4912);
  std::vector<Hostile> set = {
      {"jpeg 6000 x 4000 progressive 4:4:4 q95",
       tmtest::EncodeJpeg(six, tmtest::JpegForm::kProgressive444, 95)},
      {"jpeg 6000 x 4000 progressive 4:2:0 q92", tmtest::EncodeJpeg(six, tmtest::JpegForm::kProgressive, 92)},
      {"jpeg 7360 x 4912 progressive 4:4:4 q92",
       tmtest::EncodeJpeg(seven, tmtest::JpegForm::kProgressive444, 92)},
      {"jpeg 7360 x 4912 progressive 4:2:0 q95",
       tmtest::EncodeJpeg(seven, tmtest::JpegForm::kProgressive, 95)},
      {"jpeg 12000 x 9000 baseline q92",
       tmtest::EncodeJpeg(Photo(12000, 9000), tmtest::JpegForm::kYuv420, 92)},
      {"png 8000 x 8000 rgb", tmtest::EncodePng(Photo(8000, 8000), tmtest::PngForm::kRgb)},
      {"png 8660 x 5774 rgba", tmtest::EncodePng(Photo(8660, 5774), tmtest::PngForm::kRgba)},
      {"png 20000 x 2000 interlaced rgb", tmtest::EncodePng(Photo(20000, 2000), tmtest::PngForm::kRgb, true)},
      {"png 20000 x 2000 interlaced rgba",
       tmtest::EncodePng(Photo(20000, 2000), tmtest::PngForm::kRgba, true)},
  };
  const tmtest::RgbPicture square = Photo(5000, 5000);
  set.push_back({"tiff 5000 x 5000 uncompressed", tmtest::EncodeWithQt(square, "tiff", 0)});
  set.push_back({"tiff 5000 x 5000 lzw", tmtest::EncodeWithQt(square, "tiff", 1)});
  set.push_back({"tiff 5000 x 5000 packbits", PackBitsTiff(square)});
  for (std::size_t i : {std::size_t{2}, std::size_t{5}, std::size_t{10}})
    set.push_back({set[i].name + ", 100 MB appended", set[i].bytes + Appended(100000000)});
  return set;
}

// In a process of its own: open, classify and make the preview, as the scan does with a match. Prints
// the time, the rise of peak resident memory and what came of it.
int HostileChild(const char* path) {
  QImageReader::supportedImageFormats();  // the readers' plugins are found before the clock starts
  const long before = MaxRssKiB();
  const double cpu_before = CpuMs();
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
  std::printf("%.1f %ld %.1f %s\n", Seconds(start) * 1000, MaxRssKiB() - before, CpuMs() - cpu_before,
              outcome.c_str());
  return 0;
}

struct HostileRun {
  double ms = -1;
  double cpu_ms = -1;
  double peak_mib = -1;
  std::string outcome;
};

// The median time of up to three runs, as long as they take less than two seconds together, and
// the largest peak.
HostileRun RunHostile(const std::string& path) {
  HostileRun run;
  std::vector<double> times, cpu_times;
  double total = 0;
  while (times.size() < 3 && total < 2000) {
    const std::string line = RunSelf("--hostile", path);
    double ms = 0, cpu_ms = 0;
    long kib = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%lf %ld %lf %n", &ms, &kib, &cpu_ms, &used) < 3) return {};
    cpu_times.push_back(cpu_ms);
    run.outcome = line.substr(static_cast<std::size_t>(used));
    if (!run.outcome.empty() && run.outcome.back() == '\n') run.outcome.pop_back();
    run.peak_mib = std::max(run.peak_mib, static_cast<double>(kib) / 1024.0);
    times.push_back(ms);
    total += ms;
  }
  run.ms = Median(times);
  run.cpu_ms = Median(cpu_times);
  return run;
}

// The decodes the JPEG weights follow, measured in CPU time with libjpeg-turbo alone: each form's
// cost per item beside what its weight allows for it (a unit of work is a second over
// kMaxPictureWork). A form that costs more than its weight is one the budget does not bound
// tightly; the note beside it says where.
struct Calibration {
  const char* form;
  std::string bytes;
  double items;     // blocks scanned, or bytes of coded data
  const char* per;  // what an item is
  double weight_units;
};

double DecodeCpuMs(const std::string& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  error.output_message = [](j_common_ptr) {};
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;
  info.dct_method = JDCT_ISLOW;
  std::vector<unsigned char> row;
  const double start = CpuMs();
  jpeg_start_decompress(&info);
  row.resize(std::size_t{info.output_width} * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
  }
  const double ms = CpuMs() - start;
  jpeg_destroy_decompress(&info);
  return ms;
}

std::vector<std::string> CalibrationTable() {
  const std::string noise_progressive = tmtest::CraftNoiseJpeg(2000, 2000, false, true);
  const std::string noise_arithmetic = tmtest::CraftNoiseJpeg(2000, 2000, true, true);
  const std::string noise_baseline = tmtest::CraftNoiseJpeg(2000, 2000, false, false);
  const std::string photo = tmtest::EncodeJpeg(Photo(6000, 4000), tmtest::JpegForm::kProgressive444, 92);
  const Calibration table[] = {
      {"scans of one coefficient, 4000 x 4000 in 100", tmtest::CraftManyScanJpeg(4000, 4000, 100),
       250000.0 * 100, "block scanned", 5.1},
      {"scans refining 63 coefficients, 4000 x 4000 in 40", tmtest::JpegOfRefiningScans(4000, 4000, 40),
       250000.0 * 40, "block scanned", 17.6},
      {"noise, progressive huffman", noise_progressive, static_cast<double>(noise_progressive.size()),
       "byte of coded data", 12},
      {"noise, progressive arithmetic", noise_arithmetic, static_cast<double>(noise_arithmetic.size()),
       "byte of coded data", 50},
      {"noise, baseline huffman, with its output", noise_baseline, static_cast<double>(noise_baseline.size()),
       "byte of coded data", 2 + 3.0 * 2000 * 2000 / static_cast<double>(noise_baseline.size())},
      // Its coefficients are many and small, each refined a bit at a time: the costliest content
      // per byte of ordinary pictures, which the weight of a byte does not cover.
      {"photo 6000 x 4000 progressive 4:4:4 q92", photo, static_cast<double>(photo.size()),
       "byte of coded data", 12 + 5.1 * 10 * 375000 * 3 / static_cast<double>(photo.size())},
  };
  constexpr double kNsPerUnit = 1e9 / static_cast<double>(platform::kMaxPictureWork);
  std::vector<std::string> lines;
  for (const Calibration& c : table) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(DecodeCpuMs(c.bytes));
    const double measured = Median(runs) * 1e6 / c.items, weight = c.weight_units * kNsPerUnit;
    char line[256];
    std::snprintf(line, sizeof line, "calibration %s: %.1f ns a %s, weighed %.1f ns (%.2fx)", c.form,
                  measured, c.per, weight, measured / weight);
    lines.push_back(line);
  }
  return lines;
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
    std::printf(
        "hostile %s: %zu bytes; open + classify + preview %.1f ms (%.1f ms of CPU), peak %.1f MiB; %s\n",
        hostile.name.c_str(), hostile.bytes.size(), run.ms, run.cpu_ms, run.peak_mib, run.outcome.c_str());
    std::fflush(stdout);
    worst_ms = std::max(worst_ms, run.ms);
    worst_mib = std::max(worst_mib, run.peak_mib);
  }

  // The ordinary set: every one must be examined.
  std::vector<std::string> ordinary_lines;
  double ordinary_worst_ms = 0, ordinary_worst_mib = 0;
  int not_examined = 0;
  for (const Hostile& ordinary : OrdinarySet()) {
    const std::string path = folder + "/ordinary";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << ordinary.bytes;
    const HostileRun run = RunHostile(path);
    const bool examined = run.outcome.rfind("label ", 0) == 0;
    if (!examined) ++not_examined;
    std::printf(
        "ordinary %s: %zu bytes; open + classify + preview %.1f ms (%.1f ms of CPU), peak %.1f MiB; %s\n",
        ordinary.name.c_str(), ordinary.bytes.size(), run.ms, run.cpu_ms, run.peak_mib, run.outcome.c_str());
    std::fflush(stdout);
    char line[256];
    std::snprintf(line, sizeof line, "ordinary picture ms (%s): %.1f", ordinary.name.c_str(), run.ms);
    ordinary_lines.push_back(line);
    ordinary_worst_ms = std::max(ordinary_worst_ms, run.ms);
    ordinary_worst_mib = std::max(ordinary_worst_mib, run.peak_mib);
  }
  for (const std::string& line : CalibrationTable()) std::printf("%s\n", line.c_str());

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("classify interlaced png ms: %.1f\n", Median(interlaced_times) * 1000);
  std::printf("classify interlaced png peak MiB: %.1f\n", peak);
  for (const std::string& line : headlines) std::printf("%s\n", line.c_str());
  for (const std::string& line : ordinary_lines) std::printf("%s\n", line.c_str());
  std::printf("ordinary picture worst ms: %.1f\n", ordinary_worst_ms);
  std::printf("ordinary picture worst peak MiB: %.1f\n", ordinary_worst_mib);
  std::printf("ordinary pictures not examined: %d\n", not_examined);
  std::printf("hostile picture worst ms: %.1f\n", worst_ms);
  std::printf("hostile picture worst peak MiB: %.1f\n", worst_mib);
  return status;
}
