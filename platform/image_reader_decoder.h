// Rows of a picture in any other format that QImageReader reads (GIF, BMP, TIFF, WebP, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include "platform/image_reader_header.h"
#include "platform/picture_decoder.h"
#include "platform/picture_file.h"

namespace platform {

// These formats have no row-by-row reading in Qt, so the first row decodes the whole picture in
// the reader's own format; what the reader takes for that, measured per format, is the decoder's
// working memory. The rows are converted a band at a time as they are handed out, and the decoded
// image is let go after the last one.
class ImageReaderDecoder : public PictureDecoder {
 public:
  // Reads the header only (the format comes from the content); none when no reader knows it, and
  // too costly when the decode would pass kMaxDecodedPictureBytes or kMaxPictureWork, or its
  // size is known only by decoding it.
  static Opened<std::unique_ptr<ImageReaderDecoder>> Open(std::unique_ptr<PictureFile> file);
  ~ImageReaderDecoder() override;

  std::int32_t Width() const override { return size_.width(); }
  std::int32_t Height() const override { return size_.height(); }
  std::int64_t WorkingBytes() const override { return working_bytes_; }
  // The stored colour of each pixel; alpha is dropped, never blended.
  bool NextRow(std::uint32_t* row) override;
  // A BMP too short for its rows: its rows end where the file does (none, when its top rows are the
  // ones missing), rather than with the rows Qt's reader makes up.
  std::optional<NoPicture> WhyRowsEnded() const override;
  // A GIF whose file ends inside its first frame's data: Qt's reader fills in the rows it lacks.
  std::optional<NoPicture> MadeUpRows() const override;
  bool Interrupted() const override { return file_->Stopped(); }
  int ReadError() const override { return file_->ReadError(); }

 private:
  explicit ImageReaderDecoder(std::unique_ptr<PictureFile> file);

  static constexpr std::int32_t kBandPixels = 1 << 16;  // converted at once: 256 KiB

  std::unique_ptr<PictureFile> file_;
  std::unique_ptr<QIODevice> device_;  // reads file_
  std::unique_ptr<QImageReader> reader_;
  QSize size_;
  std::int64_t working_bytes_ = 0;
  QImage image_;
  QImage band_;  // rows band_top_ on of image_, converted to ARGB32
  std::int32_t band_top_ = 0;
  bool decoded_ = false;
  std::int32_t next_row_ = 0;
  std::optional<BmpRowsHeld> cut_;  // the rows a cut BMP holds
  bool data_cut_short_ = false;     // the file ends inside a GIF's first frame's data
};

}  // namespace platform
