// Rows of a PNG file through libpng, decoded one at a time as they are asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture_decoder.h"
#include "platform/picture_file.h"

namespace platform {

class PngDecoder : public PictureDecoder {
 public:
  // An interlaced row is final only after the last pass, so the whole stream is read for every
  // block of rows kept; the block's size bounds the memory this takes.
  static constexpr std::int64_t kInterlacedBlockBytes = std::int64_t{64} << 20;

  // Reads the header only; none when libpng rejects it.
  static std::unique_ptr<PngDecoder> Open(std::unique_ptr<PictureFile> file,
                                          std::int64_t interlaced_block_bytes = kInterlacedBlockBytes);
  ~PngDecoder() override;

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  // The stored red, green and blue: palette entries looked up, grey repeated, 16-bit samples
  // rounded to 8 bits, alpha and transparency dropped, no gamma applied. A row that libpng
  // cannot finish (truncated or corrupt data) ends the rows.
  bool NextRow(std::uint32_t* row) override;

  struct Session;  // libpng's state, defined in the source

 private:
  PngDecoder(std::unique_ptr<PictureFile> file, std::unique_ptr<Session> session, std::int64_t block_bytes);
  bool DecodeInterlacedBlock();

  std::unique_ptr<PictureFile> file_;
  std::unique_ptr<Session> session_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  bool interlaced_ = false;
  std::int64_t block_bytes_;
  bool ended_ = false;
  std::int32_t next_row_ = 0;  // rows handed out so far

  std::vector<std::uint32_t> block_;  // interlaced rows [block_first_, block_first_ + block_rows_)
  std::int32_t block_first_ = 0;
  std::int32_t block_rows_ = 0;
  bool block_damaged_ = false;  // the damage lies in this block: no rows after it
};

}  // namespace platform
