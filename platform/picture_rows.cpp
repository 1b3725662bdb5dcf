// PictureRows: lazy row decoding under one memory limit, and the hand-over to a QImage.
#include "platform/picture_rows.h"

#include <algorithm>

#include "platform/picture.h"

namespace platform {
namespace {

constexpr std::uint32_t kUndecodedWord = 0xFF000000;  // opaque black in RGB32

void DeleteWords(void* words) {
  delete static_cast<std::vector<std::uint32_t>*>(words);
}

}  // namespace

PictureRows::PictureRows(std::unique_ptr<PictureDecoder> decoder)
    : decoder_(std::move(decoder)), width_(decoder_->Width()), height_(decoder_->Height()) {
  const std::int64_t row_bytes = std::int64_t{width_} * 4;
  row_limit_ =
      row_bytes <= 0
          ? 0
          : static_cast<std::int32_t>(std::min<std::int64_t>(height_, kMaxDecodedPictureBytes / row_bytes));
}

std::uint32_t PictureRows::Pixel(std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutsideColour;
  const std::uint32_t* row = Row(y);
  if (row == nullptr) return kOutsideColour;
  return row[x] & 0x00FFFFFF;
}

const std::uint32_t* PictureRows::Row(std::int32_t y) {
  if (!full_.isNull()) return reinterpret_cast<const std::uint32_t*>(full_.constScanLine(y));
  if (y >= decoded_) DecodeThrough(y);
  if (y >= decoded_) return nullptr;
  return words_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

void PictureRows::DecodeThrough(std::int32_t y) {
  if (decoder_ == nullptr) return;
  const std::size_t width = static_cast<std::size_t>(width_);
  const std::int32_t last = std::min(y, row_limit_ - 1);
  if (last < decoded_) return;
  const std::size_t whole = static_cast<std::size_t>(row_limit_) * width;
  while (decoded_ <= last) {
    // Grows geometrically, so reading down a tall picture stays linear, but only with rows
    // that really decode, and never past the limit.
    const std::size_t end = static_cast<std::size_t>(decoded_ + 1) * width;
    if (end > words_.capacity()) words_.reserve(std::min(whole, std::max(end, words_.capacity() * 2)));
    words_.resize(end);
    if (!decoder_->NextRow(words_.data() + static_cast<std::size_t>(decoded_) * width)) {
      words_.resize(static_cast<std::size_t>(decoded_) * width);
      StopDecoding();
      return;
    }
    ++decoded_;
  }
  if (decoded_ == height_) StopDecoding();
}

void PictureRows::StopDecoding() {
  decoder_.reset();
}  // closes the file

QImage PictureRows::FullImage() {
  if (!full_.isNull()) return full_;
  if (row_limit_ < height_ || height_ <= 0) return QImage();
  words_.reserve(static_cast<std::size_t>(height_) * static_cast<std::size_t>(width_));
  DecodeThrough(height_ - 1);
  if (decoded_ == 0) return QImage();
  StopDecoding();
  words_.resize(static_cast<std::size_t>(height_) * static_cast<std::size_t>(width_), kUndecodedWord);
  // The rows move into the image without a copy; the image frees them when its last copy goes.
  auto* words = new std::vector<std::uint32_t>(std::move(words_));
  words_ = std::vector<std::uint32_t>();
  full_ = QImage(reinterpret_cast<uchar*>(words->data()), width_, height_, qsizetype{width_} * 4,
                 QImage::Format_RGB32, DeleteWords, words);
  return full_;
}

}  // namespace platform
