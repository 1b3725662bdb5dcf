// PngDecoder: libpng reading through a PictureFile, errors caught with setjmp.
#include "platform/png_decoder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <csetjmp>
#include <vector>

#include <png.h>

#include "platform/picture.h"

namespace platform {

// Every function that calls into libpng sets libpng's jump buffer first and keeps no object
// with a destructor in its frame, so that an error can leave through longjmp.
struct PngDecoder::Session {
  png_structp png = nullptr;
  png_infop info = nullptr;
  int passes = 1;
  int stored_pixel_bits = 8;        // as the file holds a pixel, before any transformation
  std::int32_t completed_rows = 0;  // interlaced: rows final when the last pass stopped

  ~Session() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

namespace {

using Session = PngDecoder::Session;

constexpr std::size_t kReadStepBytes = 512;
// The largest chunk that libpng may hold in memory. The only chunks it still reads beside the
// image data are the palette and its transparency, a few hundred bytes each.
constexpr std::size_t kChunkBytes = 64 * 1024;
// zlib's state and window while the image data is inflated.
constexpr std::int64_t kInflateBytes = 64 * 1024;
// Ancillary chunks that libpng would otherwise read and keep: text (which it inflates, up to
// megabytes each, and keeps by the thousand), colour profiles, Exif data (whose declared length
// libpng allocates before reading it), suggested palettes and the like. None changes the stored
// colours that classification reads; tRNS is kept because the palette expansion reads it.
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0"
    "sPLT\0sRGB\0tEXt\0tIME\0zTXt";
// RGBA with 16 bits a sample, the widest pixel any of the transformations below produces.
constexpr std::int64_t kWidestPixelBytes = 8;
// A pixel inflated, unfiltered and transformed costs some 15 ns, and each byte the file stores it
// in some 3.6 ns more, with the Paeth filter, the costliest to undo, which any row may use: 8-bit
// grey about 19 ns a pixel and 16-bit RGBA 44 ns, interlaced or not (bench_reader_cost, every row
// Paeth-filtered). A unit of work is some 3.7 ns (kMaxPictureWork of them take a second), so the
// budget is spent after some 54 million pixels of grey, 38 million of RGB, 33 million of RGBA and
// 22 million of 16-bit RGBA: an interlaced picture of 20000 x 2000 in RGBA is read through once
// for its top rows.
constexpr std::int64_t kUnitsPerPixel = 4;
constexpr std::int64_t kUnitsPerStoredByte = 1;

std::atomic<std::int64_t> g_rows_inflated{0};

void CountInflatedRow(png_structp, png_uint_32, int) {  // libpng calls it only for rows it decoded
  g_rows_inflated.fetch_add(1, std::memory_order_relaxed);
}

void Error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}  // silently
void Warning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep out, size_t size) {
  if (!static_cast<PictureFile*>(png_get_io_ptr(png))->ReadExact(out, size)) png_error(png, "end of file");
}

bool ReadInfo(Session& s) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  // Unknown chunks are of no use here; skipping them saves work on odd files.
  png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, sizeof kUnusedChunks / 5);
  png_set_chunk_malloc_max(s.png, kChunkBytes);
  png_set_chunk_cache_max(s.png, 1);  // 1 keeps none: libpng counts down to it
  png_read_info(s.png, s.info);
  const png_byte colour = png_get_color_type(s.png, s.info);
  const png_byte depth = png_get_bit_depth(s.png, s.info);
  s.stored_pixel_bits = png_get_channels(s.png, s.info) * depth;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
  if (depth == 16) png_set_scale_16(s.png);  // rounds, as v / 257
  png_set_strip_alpha(s.png);
  if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(s.png);
  // QImage's RGB32 words: B, G, R, X in memory on a little-endian machine.
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(s.png);
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_filler(s.png, 0xFF, PNG_FILLER_BEFORE);
  }
  s.passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  return png_get_rowbytes(s.png, s.info) == std::size_t{png_get_image_width(s.png, s.info)} * 4;
}

std::unique_ptr<Session> StartSession(PictureFile& file) {
  auto s = std::make_unique<Session>();
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (s->png == nullptr) return nullptr;
  s->info = png_create_info_struct(s->png);
  if (s->info == nullptr) return nullptr;
  png_set_read_fn(s->png, &file, ReadData);
  png_set_read_status_fn(s->png, CountInflatedRow);
  // Image data is read in steps of this size, and a step that the file cannot fill is lost
  // whole; small steps keep the rows before a cut usable.
  png_set_compression_buffer_size(s->png, kReadStepBytes);
  if (!ReadInfo(*s)) return nullptr;
  return s;
}

bool ReadRow(Session& s, std::uint32_t* row) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  png_read_row(s.png, reinterpret_cast<png_bytep>(row), nullptr);
  return true;
}

// Runs the passes, combining the rows [first, first + count) into rows and the others into
// scratch. The last pass ends after the last row kept: nothing later in the stream changes it.
// False on damage or a stop; completed_rows then says how far the rows are final.
bool ReadPasses(Session& s, PictureFile& file, std::uint32_t* rows, std::int32_t first, std::int32_t count,
                std::int32_t height, std::uint32_t* scratch, std::size_t width) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  const std::int32_t end = first + count;
  for (int pass = 0; pass < s.passes; ++pass) {
    const bool last_pass = pass == s.passes - 1;
    for (std::int32_t y = 0; y < (last_pass ? end : height); ++y) {
      if (file.StopRequested()) return false;
      std::uint32_t* target =
          (y >= first && y < end) ? rows + static_cast<std::size_t>(y - first) * width : scratch;
      png_read_row(s.png, reinterpret_cast<png_bytep>(target), nullptr);
      if (last_pass) s.completed_rows = y + 1;
    }
  }
  return true;
}

}  // namespace

PngDecoder::PngDecoder(std::unique_ptr<PictureFile> file, std::unique_ptr<Session> session)
    : file_(std::move(file)), session_(std::move(session)) {
  width_ = static_cast<std::int32_t>(png_get_image_width(session_->png, session_->info));
  height_ = static_cast<std::int32_t>(png_get_image_height(session_->png, session_->info));
  interlaced_ = session_->passes > 1;
  units_per_pixel_ = UnitsPerPixel();
}

PngDecoder::~PngDecoder() = default;

Opened<std::unique_ptr<PngDecoder>> PngDecoder::Open(std::unique_ptr<PictureFile> file) {
  std::unique_ptr<Session> session = StartSession(*file);
  if (session == nullptr) return file->WhyNoPicture();
  // libpng's own limits (a million pixels a side) keep these in range.
  if (png_get_image_width(session->png, session->info) == 0 ||
      png_get_image_height(session->png, session->info) == 0)
    return nullptr;
  auto decoder = std::unique_ptr<PngDecoder>(new PngDecoder(std::move(file), std::move(session)));
  // Even its top row needs the first six passes, which hold every other row of the picture.
  if (decoder->interlaced_ && decoder->ReadingWork(0) > kMaxPictureWork)
    return TooCostlyToExamine("too large", decoder->width_, decoder->height_,
                              "interlaced, " + Millions(decoder->ReadingWork(0) / decoder->units_per_pixel_) +
                                  " pixels read for its top row, more than the " +
                                  Millions(kMaxPictureWork / decoder->units_per_pixel_) + " allowed");
  return Opened<std::unique_ptr<PngDecoder>>(std::move(decoder));
}

std::int64_t PngDecoder::WorkingBytes() const {
  // libpng keeps the row being read and the one before it, at the widest pixel its
  // transformations reach (8 bytes), on a width rounded up to 8; interlaced rows that are not
  // kept are combined into a scratch row of our own.
  const std::int64_t padded = (std::int64_t{width_} + 7) / 8 * 8;
  return 2 * (padded * kWidestPixelBytes + 64) + (interlaced_ ? std::int64_t{width_} * 4 : 0) +
         std::int64_t{kChunkBytes} + kInflateBytes;
}

std::int64_t PngDecoder::UnitsPerPixel() const {
  return kUnitsPerPixel + kUnitsPerStoredByte * ((session_->stored_pixel_bits + 7) / 8);
}

std::int64_t PngDecoder::ReadingWork(std::int32_t end) const {
  // The first six passes hold the even rows, and the last one the odd rows, of which a reading
  // inflates those above end.
  return std::int64_t{width_} * ((height_ + 1) / 2 + end / 2) * units_per_pixel_;
}

std::int64_t PngDecoder::WholeWork() const {
  // An interlaced picture whose rows are not all decoded yet takes another reading, on top of those
  // it has taken: told before the rows for it are set aside.
  if (interlaced_) return work_ + (next_row_ < height_ ? ReadingWork(height_) : 0);
  return std::int64_t{width_} * height_ * units_per_pixel_;
}

std::optional<NoPicture> PngDecoder::PassedOver() const {
  if (over_budget_work_ == 0) return std::nullopt;
  return TooCostlyToExamine("too costly", width_, height_,
                            "interlaced, " + WorkPast(over_budget_work_, kMaxPictureWork));
}

std::int64_t PngDecoder::RowsInflated() {
  return g_rows_inflated.load(std::memory_order_relaxed);
}

bool PngDecoder::NextRow(std::uint32_t* row) {
  if (interlaced_) return NextRows(row, 1) == 1;
  if (ended_ || next_row_ >= height_) return false;
  if (file_->StopRequested() || !ReadRow(*session_, row)) {
    ended_ = true;
    return false;
  }
  ++next_row_;
  return true;
}

std::int32_t PngDecoder::NextRows(std::uint32_t* rows, std::int32_t count) {
  if (!interlaced_) return PictureDecoder::NextRows(rows, count);
  if (ended_) return 0;
  count = std::min(count, height_ - next_row_);
  const std::int32_t got = ReadInterlaced(rows, count);
  next_row_ += got;
  if (got < count) ended_ = true;
  return got;
}

std::int32_t PngDecoder::ReadInterlaced(std::uint32_t* rows, std::int32_t count) {
  if (count <= 0) return 0;
  // The budget counts every reading of the picture, whoever asks for it.
  const std::int64_t work = ReadingWork(next_row_ + count);
  if (work_ + work > kMaxPictureWork) {
    over_budget_work_ = work_ + work;
    return 0;
  }
  work_ += work;
  if (!session_fresh_) {  // a later block: the stream starts over
    session_.reset();
    file_->Rewind();
    session_ = StartSession(*file_);
    if (session_ == nullptr) return 0;
  }
  session_fresh_ = false;
  std::vector<std::uint32_t> scratch(static_cast<std::size_t>(width_));
  const bool whole = ReadPasses(*session_, *file_, rows, next_row_, count, height_, scratch.data(),
                                static_cast<std::size_t>(width_));
  const std::int32_t got = whole ? count : std::clamp(session_->completed_rows - next_row_, 0, count);
  session_.reset();  // its buffers are not needed until another block is asked for
  return got;
}

}  // namespace platform
