// Rows of a picture in any other format that QImageReader reads (GIF, BMP, TIFF, WebP, ...).
#pragma once

#include <cstdint>
#include <memory>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include "platform/picture_decoder.h"
#include "platform/picture_file.h"

namespace platform {

// These formats have no row-by-row reading in Qt, so the first row decodes the whole picture,
// provided it fits in kMaxDecodedPictureBytes; the decoded image is let go after its last row.
class ImageReaderDecoder : public PictureDecoder {
 public:
  // Reads the header only (the format comes from the content); none when no reader knows it.
  static std::unique_ptr<ImageReaderDecoder> Open(std::unique_ptr<PictureFile> file);
  ~ImageReaderDecoder() override;

  std::int32_t Width() const override { return size_.width(); }
  std::int32_t Height() const override { return size_.height(); }
  // The stored colour of each pixel; alpha is dropped, never blended.
  bool NextRow(std::uint32_t* row) override;

 private:
  explicit ImageReaderDecoder(std::unique_ptr<PictureFile> file);

  std::unique_ptr<PictureFile> file_;
  QFile device_;  // over file_'s descriptor
  std::unique_ptr<QImageReader> reader_;
  QSize size_;
  QImage image_;
  bool decoded_ = false;
  std::int32_t next_row_ = 0;
};

}  // namespace platform
