// The measured cost of each Qt reader, and the refusal of a picture that would pass the limits.
#include "platform/image_reader_cost.h"

#include <algorithm>
#include <string>

#include "platform/image_reader_header.h"
#include "platform/picture.h"

namespace platform {
namespace {

// What a Qt reader takes per pixel, measured on the costliest forms of its format.
struct ReaderCost {
  std::string_view format;       // the reader's name for it; "jpeg in tiff" for a TIFF of JPEG strips
  std::int64_t bytes_per_pixel;  // the reader's peak memory, beside the rows handed out
  bool holds_file;               // the reader may hold as many bytes again as the file has
  std::int64_t work_per_pixel;   // units of kMaxPictureWork
};

// Measured by bench_reader_cost, each form in a process of its own, at 3000 x 3000 (and at 2000 x
// 2000 and 1500 x 1500, which gave the same per pixel). Memory is the rise of peak resident memory
// over the reader's decode, less what the file's bytes account for, rounded up: it does not change
// with the machine. Work is the time of opening, classifying and making the preview, per pixel, of
// the costliest form in the slowest of the runs, with half as much again to spare for a slower
// machine. A unit of work is the time in which kMaxPictureWork units take a second: about 3.7 ns.
constexpr ReaderCost kReaderCosts[] = {
    // 24 and 32 bits a pixel: 4.0 bytes, the image; 6.5 ns, 15 ns in one run (8 bits: 1.0 bytes).
    {"bmp", 4, false, 6},
    // Disposal 3 keeps a copy of the screen to restore beside the image: 8.0 bytes; 15.6 ns.
    {"gif", 9, false, 7},
    // One strip of RGBA, 16 bits a sample: the image at 8 bytes and the strip as it is stored,
    // 8.1 bytes beside the file; 8 bits a sample through libtiff's RGBA reading, the image and the
    // strip decoded whole: 8.0 bytes. 19.3 ns.
    {"tiff", 9, true, 8},
    // One strip, a progressive JPEG of four samples whose every bit is a scan of its own (55 scans;
    // libtiff stops at 100): the image, the strip decoded and libjpeg's coefficients, 12.0 bytes;
    // 228 ns, all of it in one call that reads nothing.
    {"jpeg in tiff", 13, true, 92},
    // An animation of lossless frames: the canvas, the frame and the decoder's own rows, 12.1
    // bytes beside the file, which the reader holds whole; 21.4 ns.
    {"webp", 13, true, 9},
    // 8 or 16 bits a sample, read into 32 bits a pixel: 4.0 bytes; 11.7 ns.
    {"ppm", 4, false, 5},
    {"pgm", 4, false, 5},
    {"pbm", 4, false, 5},
    // One bit a pixel: 0.13 bytes; 3.4 ns (wbmp) and 12.3 ns (xbm, whose bits are written out in text).
    {"wbmp", 1, false, 2},
    {"xbm", 1, false, 5},
    // 4096 colours: 32 bits a pixel and the colour table, 4.1 bytes; 80 ns.
    {"xpm", 5, true, 33},
    // An icon of at most 256 x 256 in BMP form (the reader refuses a larger one): 4.0 bytes; 58 ns,
    // the cost of opening spread over few pixels.
    {"ico", 8, true, 24},
    {"cur", 8, true, 24},
};

// A reader not measured here (a plugin that the system added) is taken to cost as the costliest.
constexpr ReaderCost kUnmeasured = {"", 16, true, 92};

// Readers whose size tells nothing of what they decode, so that nothing bounds the decode: an MNG
// holds pictures of their own sizes (one of 16 x 16 that held an 8000 x 8000 picture took 493 MiB),
// and an ICNS tells no size and decodes the PNG pictures inside it whole.
constexpr std::string_view kSizeUntold[] = {"mng", "icns"};

// Each row costs as much again: per row, the reader and the hand-over of rows take as long as a
// pixel in the costliest format. Measured on pictures one pixel wide: 50 ns a row (tiff), 32 ns
// (bmp).
constexpr std::int64_t kRowWork = 20;
// A row of the reader's image and of the rows handed out is padded to whole words.
constexpr std::int64_t kRowBytes = 8;
// The top rows that a classification keeps beside the reader's image: fewer than a hundred.
constexpr std::int64_t kTopRows = 128;

bool SizeUntold(std::string_view format) {
  return std::find(std::begin(kSizeUntold), std::end(kSizeUntold), format) != std::end(kSizeUntold);
}

const ReaderCost& CostOf(std::string_view format) {
  for (const ReaderCost& cost : kReaderCosts)
    if (cost.format == format) return cost;
  return kUnmeasured;
}

NoPicture TooCostly(const std::string& what) {
  return NoPicture::TooCostly("the picture is too costly to examine (" + what + ")");
}

NoPicture SizeUnknown(std::string_view format) {
  return TooCostly(std::string(format) + ": its size is known only by decoding it");
}

}  // namespace

std::variant<ReaderCosting, NoPicture> CostReader(std::string_view format, QSize told, PictureFile& file) {
  if (format.empty()) return NoPicture::NotAPicture();
  if (SizeUntold(format)) return SizeUnknown(format);
  const ReaderCost* cost = &CostOf(format);
  QSize size = told;
  if (format == "bmp" && !size.isValid()) size = BmpSize(file).value_or(QSize());
  // A reader measured here tells the size of any picture it can read.
  if (!size.isValid()) return cost == &kUnmeasured ? SizeUnknown(format) : NoPicture::NotAPicture();
  if (size.isEmpty()) return NoPicture::NotAPicture();
  if ((format == "ico" || format == "cur") && IcoHoldsPng(file))
    return SizeUnknown(std::string(format) + " holding a png");
  // The reader tells only the first frame's size, but decodes the whole screen.
  const QSize decoded = format == "gif" ? GifCanvas(file).value_or(size).expandedTo(size) : size;
  if (format == "tiff") {
    const std::optional<TiffLayout> layout = ReadTiffLayout(file);
    // What the header says is all that bounds the decode, so a header read otherwise than libtiff
    // reads it bounds nothing.
    if (!layout) return TooCostly("tiff: its header does not tell plainly how its pixels are stored");
    // libtiff's whole-strip reading grows with the samples, which only these few bound.
    if (layout->samples > 4 || layout->bits > 16)
      return TooCostly("tiff of " + std::to_string(layout->samples) + " samples of " +
                       std::to_string(layout->bits) + " bits a pixel");
    if (layout->jpeg) cost = &CostOf("jpeg in tiff");
  }

  const std::int64_t width = decoded.width(), height = decoded.height();
  const std::int64_t pixels = width * height;  // each side is below 2^31
  const std::int64_t file_bytes = cost->holds_file ? std::max<std::int64_t>(0, file.Size()) : 0;
  // Every pixel is at least a unit of work, so past the budget's pixels no product is needed; within
  // them none leaves 64 bits.
  const bool fits = pixels <= kMaxPictureWork &&
                    (cost->work_per_pixel * width + kRowWork) * height <= kMaxPictureWork &&
                    cost->bytes_per_pixel * pixels + kRowBytes * height + file_bytes +
                            4 * width * std::min(height, kTopRows) <=
                        kMaxDecodedPictureBytes;
  if (!fits)
    return NoPicture::TooCostly("the picture is too large to examine (" + std::to_string(width) + " x " +
                                std::to_string(height) + ", " +
                                std::string(cost->format.empty() ? format : cost->format) + ")");
  return ReaderCosting{size, cost->bytes_per_pixel * pixels + kRowBytes * height + file_bytes};
}

}  // namespace platform
