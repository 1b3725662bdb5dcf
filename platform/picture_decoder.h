// The source of a picture's rows, from the top down, as a decoder produces them.
#pragma once

#include <cstdint>

namespace platform {

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;

  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  // Writes the next row as Width() words in QImage's RGB32 layout (0xFFRRGGBB in native order).
  // False when the row cannot be had (damaged or missing data); no row follows after that.
  virtual bool NextRow(std::uint32_t* row) = 0;
};

}  // namespace platform
