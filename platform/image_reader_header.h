// What some of Qt's readers do not tell about a picture before decoding it, read from its header.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include <QSize>

#include "platform/picture_file.h"

namespace platform {

// The size of a BMP from its header; Qt's reader tells none for a run-length BMP stored top down.
std::optional<QSize> BmpSize(PictureFile& file);

// How many of a BMP's rows the file holds, when its rows are stored uncompressed and it is too short
// for them all: Qt's reader fills the rest in and reports success. BMP stores its rows from the
// bottom up unless its height is negative, so a cut file of that kind holds none of its top rows.
// None when the file holds every row, or its rows are compressed.
struct BmpRowsHeld {
  std::int32_t held = 0;      // whole rows
  std::int32_t from_top = 0;  // of them, those that are the picture's top rows, in a row
};
std::optional<BmpRowsHeld> BmpRowsInFile(PictureFile& file);

// The size of the image Qt's GIF reader decodes: the logical screen, and the first frame where it
// reaches further. The reader tells only the first frame's size, which may be far smaller.
std::optional<QSize> GifCanvas(PictureFile& file);

// The LZW data of a GIF's first frame, the only one Qt's reader decodes: its bytes, with which its
// decoding grows however small the frame, and whether the file holds all of it. Qt's reader fills in
// the rows of a frame whose data the file ends inside, and reports success.
struct GifFrameData {
  std::int64_t bytes = 0;
  bool whole = true;  // false: the file ends before the frame's data does
};
GifFrameData GifFrameOf(PictureFile& file);

// What a TIFF's first directory, the one Qt's reader decodes, says of how its pixels are stored,
// read as libtiff reads it: the first entry of a repeated tag, a value of any integer type. None
// when the directory cannot be read, or holds a value that libtiff would refuse.
struct TiffLayout {
  int samples = 1;      // per pixel
  int bits = 1;         // per sample
  int compression = 1;  // TIFF's number for it: 1 none, 5 LZW, 6 and 7 JPEG, 32773 PackBits, ...
  std::uint64_t rows_per_strip = 0xFFFFFFFF;  // the whole picture in one strip unless told
  std::uint64_t first_strip = 0;              // where the first strip or tile begins; 0 untold
  // The bytes of the largest strip or tile as stored; the largest value when untold.
  std::uint64_t largest_strip_bytes = std::numeric_limits<std::uint64_t>::max();
  bool jpeg() const { return compression == 6 || compression == 7; }
};
std::optional<TiffLayout> ReadTiffLayout(PictureFile& file);

// True when an ICO's or CUR's first picture, the one Qt's reader decodes, is a PNG: the reader
// decodes it whole, whatever size it is, not the size the icon's directory tells.
bool IcoHoldsPng(PictureFile& file);

// Whether the file is plainly an icon or a cursor: its directory tells at least one picture, and the
// first begins with a BMP header or a PNG signature; and whether the file holds all of that picture.
// Qt's reader takes some other files for icons (an uncompressed TGA, for one), and then fails to
// read them.
enum class IcoForm { kPlain, kCutShort, kOther };
IcoForm IcoFormOf(PictureFile& file);

// True when the JPEG stream at `at` (a TIFF's strip) is arithmetic-coded, which takes some twenty
// times as long to decode as Huffman codes.
bool JpegIsArithmetic(PictureFile& file, std::uint64_t at);

}  // namespace platform
