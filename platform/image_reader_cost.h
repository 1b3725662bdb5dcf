// What decoding a picture through one of Qt's readers takes, known before any pixel is decoded.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include <QSize>

#include "platform/opened.h"
#include "platform/picture_file.h"

namespace platform {

// The picture's size and the reader's memory beside the rows handed out (the decoder's working bytes).
struct ReaderCosting {
  QSize size;
  std::int64_t working_bytes = 0;
  // The file ends inside the data that the reader decodes its rows from (a GIF's first frame), and
  // the reader makes up the rows it lacks without saying which.
  bool data_cut_short = false;
};

// What decoding the picture in file takes, from the format and size that its reader tells (an
// invalid size when it tells none) and from the file's header where the reader tells too little.
// Or why it is not decoded: its size is known only by decoding it, or it would pass
// kMaxDecodedPictureBytes or kMaxPictureWork.
std::variant<ReaderCosting, NoPicture> CostReader(std::string_view format, QSize told, PictureFile& file);

}  // namespace platform
