// The measured cost of each Qt reader, and the refusal of a picture that would pass the limits.
#include "platform/image_reader_cost.h"

#include <algorithm>
#include <string>

#include "platform/image_reader_header.h"
#include "platform/picture.h"
#include "platform/picture_decoder.h"

namespace platform {
namespace {

// What a Qt reader takes per pixel, measured on the costliest forms of its format.
struct ReaderCost {
  std::string_view format;               // the reader's name for it; "jpeg in tiff" for a TIFF of JPEG strips
  std::int64_t bytes_per_pixel;          // the reader's peak memory, beside the rows handed out
  std::int64_t file_held;                // the reader may hold this many times as many bytes as the file has
  std::int64_t work_per_pixel;           // units of kMaxPictureWork
  std::int64_t work_per_coded_byte = 0;  // for a reader whose work grows with its data, not its pixels
};

// Measured by bench_reader_cost, each form in a process of its own, at 3000 x 3000 (and at 2000 x
// 2000 and 1500 x 1500, which gave the same per pixel). Memory is the rise of peak resident memory
// over the reader's decode, less what the file's bytes account for, rounded up: it does not change
// with the machine. Work is the time of opening, classifying and making the preview, per pixel, of
// the costliest form in the slowest of the runs, with half as much again to spare for a slower
// machine. A unit of work is the time in which kMaxPictureWork units take a second: about 3.7 ns.
// The forms whose work grows with their data rather than their pixels, and TIFF's compressions,
// were measured by bench_classify (its table of crafted pictures).
constexpr ReaderCost kReaderCosts[] = {
    // 24 and 32 bits a pixel: 4.0 bytes, the image; 6.5 ns, 15 ns in one run (8 bits: 1.0 bytes).
    {"bmp", 4, 0, 6},
    // Disposal 3 keeps a copy of the screen to restore beside the image: 8.0 bytes; 15.6 ns. The
    // first frame's LZW data is decoded whatever the frame's size: 126 MB behind a frame of 1 x 1
    // took 1.1 s, 8.7 ns a byte.
    {"gif", 9, 0, 7, 3},
    // TIFF is weighed by its layout and compression below (kTiffWorkPerPixel).
    {"tiff", 9, 1, 8},
    // An arithmetic-coded JPEG strip is weighed
    // as a JPEG's arithmetic-coded data is, some 45 units (170 ns) a byte.
    {"jpeg in tiff", 13, 1, 92},
    {"arithmetic jpeg in tiff", 13, 1, 92, 50},
    // An animation of lossless frames: the canvas, the frame and the decoder's own rows, 12.1
    // bytes beside the file, which the reader holds whole; 21.4 ns.
    {"webp", 13, 1, 9},
    // 8 or 16 bits a sample, read into 32 bits a pixel: 4.0 bytes; 11.7 ns.
    {"ppm", 4, 0, 5},
    {"pgm", 4, 0, 5},
    {"pbm", 4, 0, 5},
    // One bit a pixel: 0.13 bytes; 3.4 ns (wbmp) and 12.3 ns (xbm, whose bits are written out in text).
    {"wbmp", 1, 0, 2},
    {"xbm", 1, 0, 5},
    // 4096 colours: 32 bits a pixel and the colour table, 4.1 bytes; 80 ns. The colour table is
    // read whole however few pixels use it: 3.4 times the file's bytes, and some 50 ns a byte (a 1 x
    // 1 picture of 5,000,000 colours, 90 MB, took 306 MiB and 3.5 to 4.9 s), 100 ns beside other
    // work in bench_classify. No ordinary picture is an XPM of megabytes, so the weight covers the latter.
    {"xpm", 5, 4, 33, 27},
    // An icon of at most 256 x 256 in BMP form (the reader refuses a larger one): 4.0 bytes; 58 ns,
    // the cost of opening spread over few pixels.
    {"ico", 8, 1, 24},
    {"cur", 8, 1, 24},
};

// TIFF through libtiff's reading: the image at 4 bytes a pixel (8 for samples of more than 8 bits),
// one strip decoded whole, and a compressed strip as it is stored (the largest; bytes appended
// after the strips are never read). Time per pixel by compression:
// none, PackBits, LZW and Deflate some 19 ns; LZMA and the other compressions libtiff may be built
// with, up to 76 ns (a 5000 x 5000 picture in LZMA took 1.9 s).
constexpr std::int64_t kTiffWorkPerPixel = 8;
constexpr std::int64_t kTiffCostlyWorkPerPixel = 21;
constexpr int kTiffPlainCompressions[] = {1, 2, 3, 4, 5, 8, 32773, 32946};

// A reader not measured here (a plugin that the system added) is taken to cost as the costliest.
constexpr ReaderCost kUnmeasured = {"", 16, 1, 92, 50};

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

// A picture that Qt's readers do not decode, though one takes it: said so, not called damaged.
NoPicture KindNotRead(const std::string& kind) {
  return NoPicture::Unreadable("the picture is of a kind that is not read (" + kind + ")");
}

// The cost that tipped the picture over, with its figure and its limit: its memory, its coded data,
// its pixels, or the work of them together.
NoPicture Refusal(std::int32_t width, std::int32_t height, const std::string& format, std::int64_t bytes,
                  std::int64_t coded_bytes, std::int64_t work_per_coded_byte, std::int64_t pixels,
                  std::int64_t work_per_pixel, std::int64_t work) {
  std::string why;
  std::string_view cost = "too costly";
  if (bytes > kMaxDecodedPictureBytes) {
    cost = "too large";
    why = MemoryPast(bytes, kMaxDecodedPictureBytes);
  } else if (work_per_coded_byte > 0 && coded_bytes * work_per_coded_byte > kMaxPictureWork) {
    why = Megabytes(coded_bytes) + " of coded data, more than the " +
          Megabytes(kMaxPictureWork / work_per_coded_byte) + " allowed";
  } else if (pixels > kMaxPictureWork / work_per_pixel) {
    cost = "too large";
    why = Millions(pixels) + " pixels, more than the " + Millions(kMaxPictureWork / work_per_pixel) +
          " allowed";
  } else {
    why = WorkPast(work, kMaxPictureWork);
  }
  return TooCostlyToExamine(cost, width, height, format + ", " + why);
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
  if (format == "ico" || format == "cur") {
    const IcoForm form = IcoFormOf(file);
    if (form == IcoForm::kOther) return KindNotRead("not an icon, though the icon reader took it for one");
    if (form == IcoForm::kCutShort)
      return NoPicture::Unreadable("the picture is cut short: its file ends inside the icon's first picture");
    if (IcoHoldsPng(file)) return SizeUnknown(std::string(format) + " holding a png");
  }
  std::optional<TiffLayout> layout;
  if (format == "tiff") {
    layout = ReadTiffLayout(file);
    // What the header says is all that bounds the decode, so a header read otherwise than libtiff
    // reads it bounds nothing.
    if (!layout) return TooCostly("tiff: its header does not tell plainly how its pixels are stored");
    // libtiff's whole-strip reading grows with the samples, which only these few bound.
    if (layout->samples > 4 || layout->bits > 16)
      return TooCostly("tiff of " + std::to_string(layout->samples) + " samples of " +
                       std::to_string(layout->bits) + " bits a pixel");
    if (layout->jpeg())
      cost = &CostOf(layout->first_strip != 0 && JpegIsArithmetic(file, layout->first_strip)
                         ? "arithmetic jpeg in tiff"
                         : "jpeg in tiff");
  }
  // The reader tells only the first frame's size, but decodes the whole screen.
  const QSize decoded = format == "gif" ? GifCanvas(file).value_or(size).expandedTo(size) : size;
  const std::int64_t width = decoded.width(), height = decoded.height();
  const std::int64_t pixels = width * height;  // each side is below 2^31
  // Past the budget's pixels the picture is refused whatever else it costs; within them no product
  // below leaves 64 bits.
  const std::int64_t counted = std::min(pixels, kMaxPictureWork + 1);
  const std::int64_t file_size = std::max<std::int64_t>(0, file.Size());
  std::int64_t bytes = cost->bytes_per_pixel * counted + cost->file_held * file_size;
  std::int64_t work_per_pixel = cost->work_per_pixel;
  const std::int64_t work_per_coded_byte = cost->work_per_coded_byte;
  // The data whose decoding grows with its bytes: an XPM's colour table, a GIF frame's LZW data, the
  // JPEG strips of a TIFF.
  const GifFrameData gif_frame = format == "gif" ? GifFrameOf(file) : GifFrameData{};
  const std::int64_t coded_bytes = format == "xpm"            ? file_size
                                   : format == "gif"          ? gif_frame.bytes
                                   : layout && layout->jpeg() ? file_size
                                                              : 0;
  std::string name(cost->format.empty() ? format : cost->format);
  if (layout && !layout->jpeg()) {
    const bool plain = std::find(std::begin(kTiffPlainCompressions), std::end(kTiffPlainCompressions),
                                 layout->compression) != std::end(kTiffPlainCompressions);
    work_per_pixel = plain ? kTiffWorkPerPixel : kTiffCostlyWorkPerPixel;
    if (!plain) name = "tiff compressed by method " + std::to_string(layout->compression);
    const std::int64_t strip_rows = static_cast<std::int64_t>(
        std::min<std::uint64_t>(layout->rows_per_strip, static_cast<std::uint64_t>(height)));
    const std::int64_t strip_pixels = std::min(strip_rows * width, counted);
    bytes =
        (layout->bits > 8 ? 8 : 4) * counted + strip_pixels * layout->samples * ((layout->bits + 7) / 8) +
        (layout->compression == 1 ? 0
                                  : static_cast<std::int64_t>(std::min<std::uint64_t>(
                                        layout->largest_strip_bytes, static_cast<std::uint64_t>(file_size))));
  }

  bytes += kRowBytes * height + 4 * width * std::min(height, kTopRows);
  const std::int64_t work = work_per_pixel * counted + kRowWork * height + coded_bytes * work_per_coded_byte;
  if (work > kMaxPictureWork || bytes > kMaxDecodedPictureBytes)
    return Refusal(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), name, bytes,
                   coded_bytes, work_per_coded_byte, pixels, work_per_pixel, work);
  return ReaderCosting{size, bytes - 4 * width * std::min(height, kTopRows), !gif_frame.whole};
}

}  // namespace platform
