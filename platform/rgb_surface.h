// Pixel access to a picture: the colour of one pixel as 0x00RRGGBB.
#pragma once

#include <cstdint>

namespace platform {

class RGBSurface {
 public:
  // What Pixel gives for a place outside the picture, or for a row that could not be decoded:
  // opaque black. No reference colour of the site rules accepts it, so a missing pixel never
  // makes a match, and nothing outside the pixel storage is ever read to produce it.
  static constexpr std::uint32_t kOutsideColour = 0x000000;

  virtual ~RGBSurface() = default;

  // Column x from the left edge and row y from the top, both from 0. The top byte is always 0.
  // Alpha is ignored: the colour is the stored red, green and blue.
  virtual std::uint32_t Pixel(std::int32_t x, std::int32_t y) = 0;
};

}  // namespace platform
