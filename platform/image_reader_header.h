// What some of Qt's readers do not tell about a picture before decoding it, read from its header.
#pragma once

#include <optional>

#include <QSize>

#include "platform/picture_file.h"

namespace platform {

// The size of a BMP from its header; Qt's reader tells none for a run-length BMP stored top down.
std::optional<QSize> BmpSize(PictureFile& file);

// The size of the image Qt's GIF reader decodes: the logical screen, and the first frame where it
// reaches further. The reader tells only the first frame's size, which may be far smaller.
std::optional<QSize> GifCanvas(PictureFile& file);

// What a TIFF's first directory, the one Qt's reader decodes, says of how its pixels are stored,
// read as libtiff reads it: the first entry of a repeated tag, a value of any integer type. None
// when the directory cannot be read, or holds a value that libtiff would refuse.
struct TiffLayout {
  int samples = 1;    // per pixel
  int bits = 1;       // per sample
  bool jpeg = false;  // the strips or tiles are JPEG streams (either of TIFF's two kinds)
};
std::optional<TiffLayout> ReadTiffLayout(PictureFile& file);

// True when an ICO's or CUR's first picture, the one Qt's reader decodes, is a PNG: the reader
// decodes it whole, whatever size it is, not the size the icon's directory tells.
bool IcoHoldsPng(PictureFile& file);

}  // namespace platform
