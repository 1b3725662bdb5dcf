// What each of Qt's picture readers takes to decode a picture: the peak memory per pixel and the time,
// each format and form measured in a process of its own. The figures behind image_reader_cost.cpp.
// Usage: bench_reader_cost [side [part of a form's name]]; the pictures are side x side (3000).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "scanner/graphics_module.h"
#include "scanner/scan_run.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/crafted_png_jpeg.h"
#include "tests/support/picture_fixtures.h"

namespace {

// Answers true for any index it is asked about, so ScanChild classifies each picture with every
// one of the module's site switches on.
class AllTicked : public GraphicsModule::SiteSwitches {
 public:
  bool IsTicked(int) const override { return true; }
};

// ru_maxrss is the process's peak resident size so far, in KiB on Linux, and it never falls.
// Callers therefore subtract an earlier reading, and a step that stays under an older peak shows a
// rise of 0.
long MaxRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A picture of the given format and size, made by Qt's writer from an image of the given format.
std::string QtWritten(int width, int height, QImage::Format format, const char* type, int quality = -1) {
  // The picture is always drawn in ARGB32 and converted afterwards, so every target format starts
  // from the same pixels.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    // A fresh seed for each row, so rows differ from one another. The three shifts then step a
    // 32-bit xorshift once per pixel.
    std::uint32_t state = static_cast<std::uint32_t>(y) * 2654435761u + 1;
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // Red ramps across the width, green is the low byte of y, blue takes 6 noisy bits (0..63),
      // and alpha is the low byte of x+y. Example: width 3000 and x=1500 give red 1500*255/3000 =
      // 127.
      row[x] = ((x * 255 / width) << 16) | ((y & 0xFF) << 8) | (state & 0x3F) | (((x + y) & 0xFF) << 24);
    }
  }
  // Converting lets the writer see an Indexed8, Mono or RGB32 image, so, for example, the "bmp"
  // writer emits an 8-bit, 1-bit or 24-bit file.
  if (format != QImage::Format_ARGB32) image = image.convertToFormat(format);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, type);
  if (quality >= 0) writer.setQuality(quality);
  // A failed write yields an empty string, which main still writes out as the picture's file.
  if (!writer.write(image)) return std::string();
  return bytes.toStdString();
}

// The strip holds h rows of w*samples*bits/8 bytes each. Example: w=3000, 3 samples, 16 bits gives
// 18000 bytes a row.
std::string TiffDeflate(std::uint32_t w, std::uint32_t h, int samples, int bits, bool noisy) {
  const std::string strip = tmtest::crafted::Deflate(
      std::size_t{w} * samples * bits / 8, h, noisy ? tmtest::crafted::NoisyRow : tmtest::crafted::FlatRow);
  return tmtest::CraftTiff(w, h, samples, bits, tmtest::TiffStrip::kDeflate, strip);
}

// A JPEG of full-resolution components whose every coefficient is refined bit by bit, each
// component in scans of its own: the most work per pixel that a scan count allows.
std::string RefinedJpeg(std::uint32_t w, std::uint32_t h, int components, bool noisy, bool progressive) {
  tmtest::JpegToMemory jpeg;
  jpeg_compress_struct& info = jpeg.info;
  info.image_width = w;
  info.image_height = h;
  info.input_components = components;
  // libjpeg reads in_color_space inside jpeg_set_defaults, so it must be set before that call.
  info.in_color_space =
      components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN;  // samples as they are, as a TIFF holds them
  jpeg_set_defaults(&info);
  // Quality 100, with force_baseline TRUE keeping the quantisation values within 8 bits.
  jpeg_set_quality(&info, 100, TRUE);
  std::vector<jpeg_scan_info> scans;
  if (progressive) {
    // Every bit of every coefficient in a scan of its own, as far as libtiff's 100 scans allow.
    jpeg_scan_info dc{components, {0, 1, 2, 3}, 0, 0, 0, 10};
    scans.push_back(dc);
    // Ten refinement scans, one per held-back DC bit, from Ah=10/Al=9 down to Ah=1/Al=0.
    for (int bit = 10; bit > 0; --bit) scans.push_back({components, {0, 1, 2, 3}, 0, 0, bit, bit - 1});
    // AC scans (Ss 1..Se 63) may cover only one component in a progressive JPEG, hence one set per
    // component. The scan count is 11 + 11*components: 22 for grey, 44 for RGB, 55 for four
    // samples.
    for (int c = 0; c < components; ++c) {
      scans.push_back({1, {c}, 1, 63, 0, 10});
      for (int bit = 10; bit > 0; --bit) scans.push_back({1, {c}, 1, 63, bit, bit - 1});
    }
    // scan_info points into the local vector, which lives until the compression ends in Finish
    // below.
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  // Holds one row of w*components samples, refilled for each y and handed to libjpeg a single line
  // at a time.
  std::string row(std::size_t{w} * components, '\0');
  for (std::uint32_t y = 0; y < h; ++y) {
    (noisy ? tmtest::crafted::NoisyRow : tmtest::crafted::FlatRow)(y, row);
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE*>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  return jpeg.Finish();
}

std::string TiffJpeg(std::uint32_t w, std::uint32_t h, int samples, bool noisy, bool progressive) {
  // The JPEG bitstream becomes one strip of a TIFF with 8 bits per sample.
  return tmtest::CraftTiff(w, h, samples, 8, tmtest::TiffStrip::kJpeg,
                           RefinedJpeg(w, h, samples, noisy, progressive));
}

std::string Pnm(const char* magic, int w, int h, int maxval, int bytes_per_pixel) {
  // Maxval is written only when positive. Rows follow with no padding, bytes_per_pixel each.
  // Example: P6 at 65535 uses 6 bytes a pixel, 18000 a row for width 3000.
  std::string out = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
  if (maxval > 0) out += std::to_string(maxval) + "\n";
  std::string row(static_cast<std::size_t>(w) * bytes_per_pixel, '\0');
  for (int y = 0; y < h; ++y) {
    tmtest::crafted::NoisyRow(static_cast<std::uint32_t>(y), row);
    out += row;
  }
  return out;
}

// An XPM of two characters a pixel whose every pixel has a colour of its own, up to 4096 colours.
std::string ManyColourXpm(int w, int h) {
  // Capped at 4096 and at the pixel count, so a tiny warm-up picture declares no more colours than
  // it has pixels.
  const int colours = std::min(4096, w * h);
  const auto name = [](int i) {
    // Both i/64 and i%64 stay in 0..63 for i below 4096, so every colour index gets a distinct
    // two-character name.
    return std::string{static_cast<char>(35 + i / 64), static_cast<char>(35 + i % 64)};
  };
  std::string out = "/* XPM */\nstatic char *x[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
                    " " + std::to_string(colours) + " 2\",\n";
  char colour[16];
  for (int i = 0; i < colours; ++i) {
    std::snprintf(colour, sizeof colour, "#%06X", i * 4099 & 0xFFFFFF);
    out += "\"" + name(i) + " c " + colour + "\",\n";
  }
  for (int y = 0; y < h; ++y) {
    out += '"';
    // Pixels take the colours in turn by their index in row order. At 1500 x 1500, pixel (4, 2) is
    // index 3004 and so uses colour 3004.
    for (int x = 0; x < w; ++x) out += name((x + y * w) % colours);
    out += "\",\n";
  }
  return out + "};\n";
}

// A WebP animation of one frame: Qt's single picture, its bitstream put in an animation frame.
std::string AnimatedWebp(int w, int h, int quality) {
  // Qt's still WebP is built first; its image chunks are then reused as the single frame.
  const std::string still = QtWritten(w, h, QImage::Format_ARGB32, "webp", quality);
  std::string frame;  // the still's chunks after its RIFF header: VP8X, ALPH, VP8 or VP8L
  // Skips the 12-byte RIFF header. Each chunk is a 4-byte tag, a 4-byte little-endian size and the
  // payload. The loop ends when fewer than 8 bytes are left.
  for (std::size_t at = 12; at + 8 <= still.size();) {
    const std::uint32_t size = static_cast<std::uint8_t>(still[at + 4]) |
                               static_cast<std::uint8_t>(still[at + 5]) << 8 |
                               static_cast<std::uint8_t>(still[at + 6]) << 16 |
                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(still[at + 7])) << 24;
    // Payloads are padded to an even length. Example: size 7 spans 8 + 7 + 1 = 16 bytes.
    const std::size_t whole = 8 + size + (size & 1);
    // The still's VP8X is dropped because a new one, with the animation flag, is written below.
    if (still.compare(at, 4, "VP8X") != 0) frame += still.substr(at, whole);
    at += whole;
  }
  using tmtest::crafted::Le16;
  using tmtest::crafted::Le32;
  // Writes a 3-byte little-endian value: low 16 bits first, then the top byte.
  const auto le24 = [](std::string& out, std::uint32_t v) {
    Le16(out, v & 0xFFFF);
    out += static_cast<char>(v >> 16);
  };
  std::string body = "WEBPVP8X";
  // The VP8X payload is 10 bytes: 4 of flags, then width-1 and height-1 in 3 bytes each.
  Le32(body, 10);
  body += {'\x12', '\0', '\0', '\0'};  // animation and alpha
  le24(body, w - 1);
  le24(body, h - 1);
  body += "ANIM";
  // The ANIM payload is 6 bytes: a background colour of 0 and a loop count of 0, the latter being
  // the 2 bytes of the Le16.
  Le32(body, 6);
  Le32(body, 0);
  Le16(body, 0);
  std::string anmf;
  // The frame header holds X and Y offsets of 0, width-1, height-1, a duration of 100 and a flags
  // byte of 0. That is 16 bytes, followed by the copied chunks.
  le24(anmf, 0);
  le24(anmf, 0);
  le24(anmf, w - 1);
  le24(anmf, h - 1);
  le24(anmf, 100);
  anmf += '\0';
  anmf += frame;
  body += "ANMF";
  Le32(body, static_cast<std::uint32_t>(anmf.size()));
  body += anmf;
  std::string out = "RIFF";
  // The RIFF size counts everything after its own 8 bytes, "WEBP" included.
  Le32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

// Returns only the first output line, up to 255 characters, and an empty string if the command
// cannot start or prints nothing. Each child prints exactly one line.
std::string Run(const std::string& command) {
  FILE* child = ::popen(command.c_str(), "r");
  char line[256] = {};
  if (child == nullptr || std::fgets(line, sizeof line, child) == nullptr) line[0] = '\0';
  if (child != nullptr) ::pclose(child);
  return line;
}

// make is called twice per form, once at 16 x 16 for the warm-up file and once at width x height
// for the measured picture.
struct Form {
  const char* name;
  int width, height;
  std::function<std::string(int, int)> make;
};

using Clock = std::chrono::steady_clock;

// The file as the reader sees it, noting the longest stretch of the decode without a read: a
// stop makes reads fail, so that stretch is how long a decode can go on after one.
class TimedFile : public QFile {
 public:
  // last_ starts at construction, so the time before the first read also counts as a stretch.
  explicit TimedFile(const char* path) : QFile(path) {}
  // Includes the time since the last read, so work after the final read counts too. Example: reads
  // at 0, 5 and 120 ms, asked at 130 ms, gives 115.
  double LongestMs() const { return std::max(longest_, Since(last_)); }

 protected:
  qint64 readData(char* data, qint64 max) override {
    // last_ is stamped after each read returns, so a read's own duration never counts as a gap.
    longest_ = std::max(longest_, Since(last_));
    const qint64 got = QFile::readData(data, max);
    last_ = Clock::now();
    return got;
  }

 private:
  static double Since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  }
  Clock::time_point last_ = Clock::now();
  double longest_ = 0;
};

// In a process of its own: reads a small picture of the same kind first, so that loading the
// reader's plugin and libraries does not count, then the picture measured.
int Child(const char* warm, const char* path) {
  QImage image;
  {
    QFile file(warm);
    file.open(QIODevice::ReadOnly);
    QImageReader(&file).read(&image);
  }
  // Drops the warm-up pixels. The peak they set stays in ru_maxrss, but it is small next to the
  // measured picture.
  image = QImage();
  QImageReader::setAllocationLimit(0);  // measure what the reader takes, not what a limit allows
  const long before = MaxRssKiB();
  const auto start = Clock::now();
  TimedFile file(path);
  file.open(QIODevice::ReadOnly);
  QImageReader reader(&file);
  // Asked before read(), so "sized" records whether the reader gives the size from the header
  // alone.
  const QSize size = reader.size();
  const bool read = reader.read(&image);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // One line: KiB rise, total ms, longest gap in ms, read flag, sized flag. main parses it in that
  // order.
  std::printf("%ld %.1f %.1f %d %d\n", MaxRssKiB() - before, ms, file.LongestMs(), read ? 1 : 0,
              size.isValid() ? 1 : 0);
  return 0;
}

// What the scan does with a picture that matches: open, classify, and the preview.
int ScanChild(const char* warm, const char* path) {
  // Opening and decoding the small picture first loads the code paths, so they are not counted
  // below.
  if (platform::PictureOpen small = platform::FolderItem(warm).OpenAsPicture()) small->FullImage();
  const long before = MaxRssKiB();
  const auto start = Clock::now();
  platform::PictureOpen picture = platform::FolderItem(path).OpenAsPicture();
  if (picture) {
    GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *picture);
    // The preview is made from the full decoded image at 535 x 515.
    scanner::MakePreview(picture->FullImage(), QSize(535, 515));
  }
  // Prints ms, KiB rise and either "opened" or the refusal reason. main reads the reason up to the
  // line's end.
  std::printf("%.1f %ld %s\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
              MaxRssKiB() - before, picture ? "opened" : picture.why().reason.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program runs itself in these modes. A fresh process per measurement keeps ru_maxrss from
  // carrying one form's peak into the next.
  if (argc == 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--scan") return ScanChild(argv[2], argv[3]);
  // atoi returns 0 for text that is not a number.
  const int side = argc > 1 ? std::atoi(argv[1]) : 3000;
  const std::string filter = argc > 2 ? argv[2] : "";

  using tmtest::crafted::FlatRow;
  using tmtest::crafted::NoisyRow;
  // The 1-wide forms keep side*side pixels in one column. The xpm forms use a quarter of that
  // (side/2 squared, or side*side/4 tall). Figures are per pixel, so the forms still compare.
  const std::vector<Form> forms = {
      {"bmp 24-bit", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_RGB32, "bmp"); }},
      {"bmp 8-bit", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_Indexed8, "bmp"); }},
      {"bmp 1-bit", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_Mono, "bmp"); }},
      {"bmp 32-bit alpha", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_ARGB32, "bmp"); }},
      {"bmp rle8 top-down 1-wide", 1, side * side,
       [](int w, int h) {
         return tmtest::CraftRleBmp(w, h, {0x3B5998, 0xFFFFFF});
       }},
      {"bmp rle8 top-down", side, side,
       [](int w, int h) {
         return tmtest::CraftRleBmp(w, h, {0x3B5998, 0xFFFFFF});
       }},
      {"gif 1-wide", 1, side * side, [](int w, int h) { return tmtest::CraftGif(w, h, 3, true); }},
      {"tiff strip deflate rgb 1-wide", 1, side * side,
       [](int w, int h) { return TiffDeflate(w, h, 3, 8, true); }},
      {"tiff strip deflate grey 1-wide", 1, side * side,
       [](int w, int h) { return TiffDeflate(w, h, 1, 8, true); }},
      {"bmp 24-bit 1-wide", 1, side * side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_RGB32, "bmp"); }},
      {"pgm raw 1-wide", 1, side * side, [](int w, int h) { return Pnm("P5", w, h, 255, 1); }},
      {"xpm 1-wide", 1, side * side / 4,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_Indexed8, "xpm"); }},
      {"gif disposal 0", side, side, [](int w, int h) { return tmtest::CraftGif(w, h, 0, true); }},
      {"gif disposal 3", side, side, [](int w, int h) { return tmtest::CraftGif(w, h, 3, true); }},
      {"gif disposal 3 no data", side, side, [](int w, int h) { return tmtest::CraftGif(w, h, 3, false); }},
      {"tiff qt lzw", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_RGB32, "tiff"); }},
      {"tiff qt alpha", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_ARGB32, "tiff"); }},
      {"tiff strip raw rgb", side, side,
       [](int w, int h) {
         // The raw strip is all zeros, exactly w*h*3 bytes for 8-bit RGB.
         std::string strip(std::size_t(w) * h * 3, '\0');
         return tmtest::CraftTiff(w, h, 3, 8, tmtest::TiffStrip::kRaw, strip);
       }},
      {"tiff strip deflate rgb", side, side, [](int w, int h) { return TiffDeflate(w, h, 3, 8, true); }},
      {"tiff strip deflate rgba", side, side, [](int w, int h) { return TiffDeflate(w, h, 4, 8, true); }},
      {"tiff strip deflate rgba flat", side, side,
       [](int w, int h) { return TiffDeflate(w, h, 4, 8, false); }},
      {"tiff strip deflate rgb16", side, side, [](int w, int h) { return TiffDeflate(w, h, 3, 16, true); }},
      {"tiff strip deflate rgba16", side, side, [](int w, int h) { return TiffDeflate(w, h, 4, 16, true); }},
      {"tiff strip deflate grey", side, side, [](int w, int h) { return TiffDeflate(w, h, 1, 8, true); }},
      {"tiff strip deflate grey16", side, side, [](int w, int h) { return TiffDeflate(w, h, 1, 16, true); }},
      {"tiff strip deflate bilevel", side, side, [](int w, int h) { return TiffDeflate(w, h, 1, 1, true); }},
      {"tiff strip jpeg grey", side, side, [](int w, int h) { return TiffJpeg(w, h, 1, true, false); }},
      {"tiff strip jpeg grey refined", side, side,
       [](int w, int h) { return TiffJpeg(w, h, 1, true, true); }},
      {"tiff strip jpeg grey refined flat", side, side,
       [](int w, int h) { return TiffJpeg(w, h, 1, false, true); }},
      {"tiff strip jpeg rgb", side, side, [](int w, int h) { return TiffJpeg(w, h, 3, true, false); }},
      {"tiff strip jpeg rgb refined", side, side, [](int w, int h) { return TiffJpeg(w, h, 3, true, true); }},
      {"tiff strip jpeg rgb refined flat", side, side,
       [](int w, int h) { return TiffJpeg(w, h, 3, false, true); }},
      {"tiff strip jpeg rgba refined", side, side,
       [](int w, int h) { return TiffJpeg(w, h, 4, true, true); }},
      {"tiff strip jpeg rgba refined flat", side, side,
       [](int w, int h) { return TiffJpeg(w, h, 4, false, true); }},
      {"webp lossy", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_RGB32, "webp", 75); }},
      {"webp lossy alpha", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_ARGB32, "webp", 75); }},
      {"webp lossless", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_RGB32, "webp", 100); }},
      {"webp lossless alpha", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_ARGB32, "webp", 100); }},
      {"mng rgba", side, side, [](int w, int h) { return tmtest::CraftMng(w, h, NoisyRow); }},
      {"mng rgba flat", side, side, [](int w, int h) { return tmtest::CraftMng(w, h, FlatRow); }},
      // Qt finds a TGA only by a file's name, which the scan never gives it: these read as nothing.
      {"tga 32-bit", side, side,
       [](int w, int h) {
         return tmtest::CraftTga(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), true);
       }},
      {"tga no data", side, side,
       [](int w, int h) {
         return tmtest::CraftTga(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), false);
       }},
      {"wbmp", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_Mono, "wbmp"); }},
      {"pbm raw", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_Mono, "pbm"); }},
      {"pgm raw", side, side, [](int w, int h) { return Pnm("P5", w, h, 255, 1); }},
      {"ppm raw", side, side, [](int w, int h) { return Pnm("P6", w, h, 255, 3); }},
      {"ppm raw 16-bit", side, side, [](int w, int h) { return Pnm("P6", w, h, 65535, 6); }},
      {"pgm raw 16-bit", side, side, [](int w, int h) { return Pnm("P5", w, h, 65535, 2); }},
      {"xbm", side, side, [](int w, int h) { return QtWritten(w, h, QImage::Format_Mono, "xbm"); }},
      {"xpm many colours", side / 2, side / 2, [](int w, int h) { return ManyColourXpm(w, h); }},
      {"webp animated lossless", side, side, [](int w, int h) { return AnimatedWebp(w, h, 100); }},
      {"webp animated lossy alpha", side, side, [](int w, int h) { return AnimatedWebp(w, h, 75); }},
      {"xpm", side / 2, side / 2,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_Indexed8, "xpm"); }},
      // Read by our own decoders rather than Qt's: the scan's columns are what they cost.
      {"png paeth grey", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 8, 0, false, 4); }},
      {"png paeth rgba16", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 16, 6, false, 4); }},
      {"png interlaced none grey", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 8, 0, true, 0); }},
      {"png interlaced paeth grey", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 8, 0, true, 4); }},
      {"png interlaced paeth rgb", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 8, 2, true, 4); }},
      {"png interlaced paeth rgba", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 8, 6, true, 4); }},
      {"png interlaced paeth rgb16", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 16, 2, true, 4); }},
      {"png interlaced paeth rgba16", side, side,
       [](int w, int h) { return tmtest::CraftFilteredPng(w, h, 16, 6, true, 4); }},
      {"jpeg noise huffman", side, side,
       [](int w, int h) { return tmtest::CraftNoiseJpeg(w, h, false, false); }},
      {"jpeg noise huffman progressive", side, side,
       [](int w, int h) { return tmtest::CraftNoiseJpeg(w, h, false, true); }},
      {"jpeg noise arithmetic", side, side,
       [](int w, int h) { return tmtest::CraftNoiseJpeg(w, h, true, false); }},
      {"jpeg noise arithmetic progressive", side, side,
       [](int w, int h) { return tmtest::CraftNoiseJpeg(w, h, true, true); }},
      {"jpeg flat huffman", side, side,
       [](int w, int h) { return QtWritten(w, h, QImage::Format_RGB32, "jpeg", 50); }},
      {"ico", 256, 256, [](int w, int h) { return QtWritten(w, h, QImage::Format_ARGB32, "ico"); }},
      {"icns", 1024, 1024, [](int w, int h) { return QtWritten(w, h, QImage::Format_ARGB32, "icns"); }},
  };

  const char* base = std::getenv("TMPDIR");
  std::string folder =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/bench-reader-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  char self[4096];
  // readlink does not add a terminator, so one byte is kept free for it and written at 670.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';

  std::printf(
      "Per form: the reader alone (QImageReader over the file): the rise of peak resident memory, per pixel, "
      "and the\n"
      "time per pixel; the longest stretch of its decode without a read of the file (a stop is answered only "
      "at a\n"
      "read); whether it read the picture and told its size first. Then what the scan does with a match "
      "(open,\n"
      "classify, full image and preview): time and peak memory per pixel, or why the picture was refused.\n");
  std::printf("%-34s %10s %9s %9s %8s %8s %5s %5s %9s %9s %s\n", "form", "pixels", "file KiB", "bytes/px",
              "ns/px", "gap ms", "read", "sized", "scan ns/px", "scan B/px", "scan");
  double worst_bytes = 0, worst_ns = 0;
  for (const Form& form : forms) {
    // Any form whose name does not contain the filter text is skipped. An empty filter keeps them
    // all.
    if (!filter.empty() && std::string(form.name).find(filter) == std::string::npos) continue;
    const std::string warm = folder + "/warm", path = folder + "/picture";
    // Both files are rewritten for each form, so the warm-up always matches the form being
    // measured.
    std::ofstream(warm, std::ios::binary | std::ios::trunc) << form.make(16, 16);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << form.make(form.width, form.height);
    // Paths go to the shell in single quotes, so spaces in TMPDIR or the executable's path do not
    // split arguments.
    const std::string line = Run(std::string("'") + self + "' --child '" + warm + "' '" + path + "'");
    const std::string scan = Run(std::string("'") + self + "' --scan '" + warm + "' '" + path + "'");
    long kib = 0, scan_kib = 0;
    double ms = 0, gap = 0, scan_ms = 0;
    int read = 0, sized = 0;
    // If a child printed nothing, or not all five fields, the unparsed values stay 0.
    std::sscanf(line.c_str(), "%ld %lf %lf %d %d", &kib, &ms, &gap, &read, &sized);
    char outcome[200] = {};
    std::sscanf(scan.c_str(), "%lf %ld %199[^\n]", &scan_ms, &scan_kib, outcome);
    // Computed in double so a large side cannot overflow int. At side 3000 this is 9,000,000
    // pixels, so a 35,156 KiB rise reads as about 4.0 bytes/px.
    const double pixels = double(form.width) * form.height;
    // ns is the scan's time per pixel; the reader's is computed inline below. Example: 450 ms over
    // 9e6 pixels gives 50 ns/px.
    const double bytes = kib * 1024.0 / pixels, ns = scan_ms * 1e6 / pixels;
    std::printf("%-34s %10.0f %9.0f %9.2f %8.2f %8.1f %5d %5d %9.2f %9.2f %s\n", form.name, pixels,
                double(std::filesystem::file_size(path)) / 1024, bytes, ms * 1e6 / pixels, gap, read, sized,
                ns, scan_kib * 1024.0 / pixels, outcome);
    // Each row appears as soon as its form is done, even when stdout is piped.
    std::fflush(stdout);
    // The reader's worst bytes/px covers every form, failed reads included. The scan's worst time
    // counts only pictures the scan opened.
    worst_bytes = std::max(worst_bytes, bytes);
    if (std::string(outcome) == "opened") worst_ns = std::max(worst_ns, ns);
  }
  std::error_code ec;
  // Errors are ignored; the figures are already printed.
  std::filesystem::remove_all(folder, ec);
  std::printf("qt reader worst peak bytes per pixel: %.2f\n", worst_bytes);
  std::printf("qt reader worst scan ns per pixel: %.1f\n", worst_ns);
  return 0;
}
