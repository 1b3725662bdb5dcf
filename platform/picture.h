// A picture opened from a file: its size from the header, pixels decoded when first needed.
#pragma once

#include <cstdint>
#include <memory>

#include <QImage>

#include "platform/rgb_surface.h"

namespace platform {

class FolderItem;

// The most memory that the decoded pixels of one picture may take (4 bytes a pixel): 256 MiB,
// 67 million pixels, such as 8192 x 8192. A header may claim far more than the file holds, so
// a full decode above this is refused, and rows past it are never stored.
inline constexpr std::int64_t kMaxDecodedPictureBytes = std::int64_t{256} << 20;

// Used by one thread at a time; pixel reads may decode more rows.
class Picture {
 public:
  virtual ~Picture() = default;

  // From the file's header, so they are known before any pixel is decoded.
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  // Reads only the rows that the pixels asked for need.
  virtual platform::RGBSurface& RGBSurface() = 0;

  // The whole picture, for display (RGB32, alpha dropped). Rows that could not be decoded are
  // black. A null image when the picture is above kMaxDecodedPictureBytes or no row decodes.
  virtual QImage FullImage() = 0;
};

// Decodes a JPEG file through libjpeg-turbo. None when the file is not a regular file, cannot be
// read, or does not begin with a JPEG header that libjpeg-turbo accepts.
std::shared_ptr<Picture> OpenAsJPEGMBS(const FolderItem& item);

}  // namespace platform
