// PngDecoder: libpng reading through a PictureFile, errors caught with setjmp.
#include "platform/png_decoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace platform {

// Every function that calls into libpng sets libpng's jump buffer first and keeps no object
// with a destructor in its frame, so that an error can leave through longjmp.
struct PngDecoder::Session {
  png_structp png = nullptr;
  png_infop info = nullptr;
  int passes = 1;
  std::int32_t completed_rows = 0;  // interlaced: rows final when the last pass stopped

  ~Session() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

namespace {

using Session = PngDecoder::Session;

constexpr std::size_t kReadStepBytes = 512;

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
  png_read_info(s.png, s.info);
  const png_byte colour = png_get_color_type(s.png, s.info);
  const png_byte depth = png_get_bit_depth(s.png, s.info);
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

// Runs every pass over every row, combining the rows [first, first + count) into block and
// the others into scratch.
bool ReadAllPasses(Session& s, std::uint32_t* block, std::int32_t first, std::int32_t count,
                   std::int32_t height, std::uint32_t* scratch, std::size_t width) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  for (int pass = 0; pass < s.passes; ++pass) {
    for (std::int32_t y = 0; y < height; ++y) {
      std::uint32_t* target =
          (y >= first && y < first + count) ? block + static_cast<std::size_t>(y - first) * width : scratch;
      png_read_row(s.png, reinterpret_cast<png_bytep>(target), nullptr);
      // The last pass finishes the odd rows; the even ones were final before it began.
      if (pass == s.passes - 1) s.completed_rows = y + 1;
    }
  }
  return true;
}

}  // namespace

PngDecoder::PngDecoder(std::unique_ptr<PictureFile> file, std::unique_ptr<Session> session,
                       std::int64_t block_bytes)
    : file_(std::move(file)), session_(std::move(session)), block_bytes_(block_bytes) {
  width_ = static_cast<std::int32_t>(png_get_image_width(session_->png, session_->info));
  height_ = static_cast<std::int32_t>(png_get_image_height(session_->png, session_->info));
  interlaced_ = session_->passes > 1;
}

PngDecoder::~PngDecoder() = default;

std::unique_ptr<PngDecoder> PngDecoder::Open(std::unique_ptr<PictureFile> file,
                                             std::int64_t interlaced_block_bytes) {
  std::unique_ptr<Session> session = StartSession(*file);
  if (session == nullptr) return nullptr;
  // libpng's own limits (a million pixels a side) keep these in range.
  if (png_get_image_width(session->png, session->info) == 0 ||
      png_get_image_height(session->png, session->info) == 0)
    return nullptr;
  return std::unique_ptr<PngDecoder>(
      new PngDecoder(std::move(file), std::move(session), interlaced_block_bytes));
}

bool PngDecoder::NextRow(std::uint32_t* row) {
  if (ended_ || next_row_ >= height_) return false;
  if (!interlaced_) {
    if (!ReadRow(*session_, row)) {
      ended_ = true;
      return false;
    }
    ++next_row_;
    return true;
  }
  if (next_row_ >= block_first_ + block_rows_) {
    if (block_damaged_ || !DecodeInterlacedBlock()) {
      ended_ = true;
      return false;
    }
  }
  const std::size_t width = static_cast<std::size_t>(width_);
  std::memcpy(row, block_.data() + static_cast<std::size_t>(next_row_ - block_first_) * width, width * 4);
  ++next_row_;
  return true;
}

bool PngDecoder::DecodeInterlacedBlock() {
  if (next_row_ > 0) {  // the opening session has read the header only; later blocks start over
    session_.reset();
    file_->Rewind();
    session_ = StartSession(*file_);
    if (session_ == nullptr) return false;
  }
  const std::size_t width = static_cast<std::size_t>(width_);
  const std::int64_t fit = std::max<std::int64_t>(1, block_bytes_ / (std::int64_t{width_} * 4));
  const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(fit, height_ - next_row_));
  block_.assign(static_cast<std::size_t>(count) * width, 0);
  std::vector<std::uint32_t> scratch(width);
  const bool whole =
      ReadAllPasses(*session_, block_.data(), next_row_, count, height_, scratch.data(), width);
  block_first_ = next_row_;
  block_rows_ = whole ? count : std::clamp(session_->completed_rows - next_row_, 0, count);
  // Damage past this block's end leaves it whole; the next block is read up to the damage.
  block_damaged_ = !whole && session_->completed_rows < next_row_ + count;
  session_.reset();
  return block_rows_ > 0;
}

}  // namespace platform
