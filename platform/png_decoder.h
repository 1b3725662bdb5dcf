// Rows of a PNG file through libpng, decoded one at a time as they are asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/picture_decoder.h"
#include "platform/picture_file.h"

namespace platform {

class PngDecoder : public PictureDecoder {
 public:
  // Reads the header only; none when libpng rejects it.
  static Opened<std::unique_ptr<PngDecoder>> Open(std::unique_ptr<PictureFile> file);
  ~PngDecoder() override;

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  std::int64_t WorkingBytes() const override;
  // An interlaced row is final only after the last pass, so every block of rows asked for costs
  // one reading of the whole stream.
  bool RowsComeInReadings() const override { return interlaced_; }
  // The stored red, green and blue: palette entries looked up, grey repeated, 16-bit samples
  // rounded to 8 bits, alpha and transparency dropped, no gamma applied. A row that libpng
  // cannot finish (truncated or corrupt data) ends the rows.
  bool NextRow(std::uint32_t* row) override;
  std::int32_t NextRows(std::uint32_t* rows, std::int32_t count) override;
  // Not interlaced: every row inflated and unfiltered once.
  std::int64_t WholeWork() const override;
  // Interlaced: a reading that would take the work of all the picture's readings together past
  // kMaxPictureWork is not begun. A picture whose top row alone would take more is refused when
  // it is opened.
  std::optional<NoPicture> PassedOver() const override;
  bool Interrupted() const override { return file_->Stopped(); }
  int ReadError() const override { return file_->ReadError(); }

  // Rows that libpng has inflated in this process, an interlaced row once for each pass that
  // holds part of it: what reading pictures has cost.
  static std::int64_t RowsInflated();

  struct Session;  // libpng's state, defined in the source

 private:
  PngDecoder(std::unique_ptr<PictureFile> file, std::unique_ptr<Session> session);
  std::int32_t ReadInterlaced(std::uint32_t* rows, std::int32_t count);
  // What a pixel costs to read, by how many bytes the file stores it in.
  std::int64_t UnitsPerPixel() const;
  // The work of a reading that ends after row end - 1, in units of kMaxPictureWork.
  std::int64_t ReadingWork(std::int32_t end) const;

  std::unique_ptr<PictureFile> file_;
  std::unique_ptr<Session> session_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  bool interlaced_ = false;
  std::int64_t units_per_pixel_ = 0;  // of kMaxPictureWork, for every pass that holds the pixel
  bool ended_ = false;
  bool session_fresh_ = true;  // it has read the header only
  std::int32_t next_row_ = 0;  // rows handed out so far
  std::int64_t work_ = 0;      // of the readings begun
  // The work that a reading given up on for the budget would have come to; 0 while none was.
  std::int64_t over_budget_work_ = 0;
};

}  // namespace platform
