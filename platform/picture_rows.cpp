// PictureRows: lazy row decoding under one memory limit, and the hand-over to a QImage.
#include "platform/picture_rows.h"

#include <algorithm>
#include <string>

#include "platform/picture.h"

namespace platform {
namespace {

constexpr std::uint32_t kUndecodedWord = 0xFF000000;  // opaque black in RGB32

void DeleteWords(void* words) {
  delete static_cast<std::vector<std::uint32_t>*>(words);
}

}  // namespace

PictureRows::PictureRows(std::unique_ptr<PictureDecoder> decoder, StopSignal stop)
    : decoder_(std::move(decoder)),
      stop_(std::move(stop)),
      width_(decoder_->Width()),
      height_(decoder_->Height()) {
  const std::int64_t row_bytes = std::int64_t{width_} * 4;
  working_bytes_ = decoder_->WorkingBytes();
  made_up_ = decoder_->MadeUpRows();
  const std::int64_t room = kMaxDecodedPictureBytes - working_bytes_;
  budget_rows_ = row_bytes <= 0 || room <= 0 ? 0 : room / row_bytes;
  row_limit_ = static_cast<std::int32_t>(std::min<std::int64_t>(height_, budget_rows_));
  if (row_limit_ == 0) StopDecoding();
}

std::uint32_t PictureRows::Pixel(std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutsideColour;
  const std::uint32_t* row = Row(y);
  if (row == nullptr) return kOutsideColour;
  return row[x] & 0x00FFFFFF;
}

void PictureRows::ExpectRows(std::int32_t rows) {
  expected_ = std::clamp(rows, 0, height_);
  // Room for them all now, so that reading down to them never needs to move the rows; a picture
  // whose top rows cannot all be kept gives none of them.
  if (decoder_ != nullptr && decoded_ < expected_ && !Reserve(expected_)) {
    PassOver(expected_);
    StopDecoding();
  }
}

void PictureRows::PassOver(std::int32_t rows) {
  if (passed_over_) return;
  const std::int64_t bytes = working_bytes_ + std::int64_t{rows} * width_ * 4;
  passed_over_ = TooCostlyToExamine(
      "too large", width_, height_,
      "its top " + std::to_string(rows) + " rows " + MemoryPast(bytes, kMaxDecodedPictureBytes));
}

void PictureRows::NoteRowLost(std::int32_t y) {
  if (passed_over_ || rows_lost_ || Interrupted() || ReadError() != 0) return;
  if (y >= row_limit_) {
    PassOver(y + 1);
    return;
  }
  // Damaged or cut-short data, or a reader that gave up after it opened: the pixels read as
  // undecoded, so whatever the classification made of them says nothing about the picture.
  rows_lost_ = decoder_ != nullptr ? decoder_->WhyRowsEnded() : rows_ended_;
  if (!rows_lost_)
    rows_lost_ = NoPicture::Unreadable(
        decoded_ == 0
            ? "the picture's data could not be decoded (damaged, cut short, or refused by its reader)"
            : "the picture's data could not be decoded past row " + std::to_string(decoded_) + " of " +
                  std::to_string(height_) + " (damaged or cut short)");
}

int PictureRows::ReadError() const {
  return read_error_ != 0 || decoder_ == nullptr ? read_error_ : decoder_->ReadError();
}

bool PictureRows::Interrupted() const {
  return interrupted_ || (decoder_ != nullptr && decoder_->Interrupted());
}

const std::uint32_t* PictureRows::Row(std::int32_t y) {
  if (!full_.isNull()) return reinterpret_cast<const std::uint32_t*>(full_.constScanLine(y));
  if (y >= decoded_) DecodeThrough(y);
  if (y >= decoded_) {
    NoteRowLost(y);
    return nullptr;
  }
  return words_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

void PictureRows::DecodeThrough(std::int32_t y) {
  if (decoder_ == nullptr) return;
  const std::size_t width = static_cast<std::size_t>(width_);
  if (y >= row_limit_) PassOver(y + 1);  // the rows above it still decode
  std::int32_t last = std::min(y, row_limit_ - 1);
  if (last < decoded_) return;
  if (decoder_->RowsComeInReadings()) {
    if (StopAsked()) return;
    // Every reading goes through all the data: one brings every row expected, and at least as
    // many rows again as are held, so that reading down row by row takes few readings.
    const std::int32_t wanted = std::min(std::max({last, expected_ - 1, decoded_ * 2}), row_limit_ - 1);
    if (Reserve(wanted + 1)) {
      last = wanted;
    } else if (!Reserve(last + 1)) {
      PassOver(last + 1);
      StopDecoding();
      return;
    }
    words_.resize(static_cast<std::size_t>(last + 1) * width);
    decoded_ +=
        decoder_->NextRows(words_.data() + static_cast<std::size_t>(decoded_) * width, last + 1 - decoded_);
    words_.resize(static_cast<std::size_t>(decoded_) * width);
    if (decoded_ <= last) {
      StopDecoding();
      return;
    }
  }
  while (decoded_ <= last) {
    if (StopAsked()) return;
    // Grows only with rows that really decode, so a header that claims more rows than the data
    // holds costs nothing.
    if (!Reserve(decoded_ + 1)) {
      PassOver(decoded_ + 1);
      StopDecoding();
      return;
    }
    words_.resize(static_cast<std::size_t>(decoded_ + 1) * width);
    if (!decoder_->NextRow(words_.data() + static_cast<std::size_t>(decoded_) * width)) {
      words_.resize(static_cast<std::size_t>(decoded_) * width);
      StopDecoding();
      return;
    }
    ++decoded_;
  }
  if (decoded_ == height_) StopDecoding();
}

bool PictureRows::Reserve(std::int64_t rows) {
  const std::int64_t held = static_cast<std::int64_t>(words_.capacity()) / width_;
  if (rows <= held) return true;
  // Geometric growth keeps reading down a tall picture linear. Moving to a larger block holds the
  // old one until the rows are across, so both together stay within the budget.
  const std::int64_t grown =
      std::min({std::max(rows, held * 2), std::int64_t{row_limit_}, budget_rows_ - held});
  if (grown < rows) return false;
  words_.reserve(static_cast<std::size_t>(grown) * static_cast<std::size_t>(width_));
  return true;
}

bool PictureRows::StopAsked() {
  if (!stop_ || !stop_()) return false;
  interrupted_ = true;
  StopDecoding();
  return true;
}

void PictureRows::StopDecoding() {
  if (decoder_ != nullptr) {
    if (decoder_->Interrupted()) interrupted_ = true;
    read_error_ = decoder_->ReadError();
    if (!passed_over_) passed_over_ = decoder_->PassedOver();
    rows_ended_ = decoder_->WhyRowsEnded();
  }
  decoder_.reset();  // closes the file
  stop_ = nullptr;   // it asks the file
}

QImage PictureRows::FullImage() {
  if (!full_.isNull()) return full_;
  if (row_limit_ < height_ || height_ <= 0) return QImage();
  // Shown only when decoding the whole picture stays within the work that examining it may take.
  if (decoder_ != nullptr && decoder_->WholeWork() > kMaxPictureWork) return QImage();
  if (!Reserve(height_)) return QImage();
  DecodeThrough(height_ - 1);
  // A picture cut short by a stop or by the work budget is left out rather than shown half black.
  if (decoded_ == 0 || Interrupted() || passed_over_) return QImage();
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
