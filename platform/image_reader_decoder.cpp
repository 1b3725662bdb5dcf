// ImageReaderDecoder: QImageReader over the picture file's descriptor.
#include "platform/image_reader_decoder.h"

#include <algorithm>

#include "platform/picture.h"

namespace platform {

ImageReaderDecoder::ImageReaderDecoder(std::unique_ptr<PictureFile> file) : file_(std::move(file)) {}

ImageReaderDecoder::~ImageReaderDecoder() {
  reader_.reset();  // before the device it reads from
  device_.close();
}

std::unique_ptr<ImageReaderDecoder> ImageReaderDecoder::Open(std::unique_ptr<PictureFile> file) {
  const int fd = file->descriptor();
  std::unique_ptr<ImageReaderDecoder> decoder(new ImageReaderDecoder(std::move(file)));
  if (!decoder->device_.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return nullptr;
  decoder->reader_ = std::make_unique<QImageReader>(&decoder->device_);
  decoder->reader_->setAutoTransform(false);  // the pixels as stored, as JPEG and PNG give them
  decoder->reader_->setAllocationLimit(static_cast<int>(kMaxDecodedPictureBytes >> 20));
  if (!decoder->reader_->canRead()) return nullptr;
  QSize size = decoder->reader_->size();
  if (!size.isValid()) {
    // A format that tells its size only by decoding: decode now, within the memory limit.
    if (!decoder->reader_->read(&decoder->image_)) return nullptr;
    decoder->decoded_ = true;
    size = decoder->image_.size();
  }
  if (size.width() <= 0 || size.height() <= 0) return nullptr;
  decoder->size_ = size;
  return decoder;
}

bool ImageReaderDecoder::NextRow(std::uint32_t* row) {
  if (!decoded_) {
    decoded_ = true;
    const std::int64_t bytes = std::int64_t{size_.width()} * size_.height() * 4;
    if (bytes > kMaxDecodedPictureBytes || !reader_->read(&image_)) image_ = QImage();
  }
  if (next_row_ >= image_.height()) {
    image_ = QImage();
    return false;
  }
  // Straight (not premultiplied) ARGB keeps the stored colour of a transparent pixel.
  if (image_.format() != QImage::Format_ARGB32) image_.convertTo(QImage::Format_ARGB32);
  const auto* in = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(next_row_));
  const std::int32_t common = std::min(size_.width(), image_.width());
  for (std::int32_t x = 0; x < common; ++x) row[x] = in[x] | 0xFF000000u;
  std::fill(row + common, row + size_.width(), 0xFF000000u);  // a decode narrower than its header
  if (++next_row_ == image_.height()) image_ = QImage();
  return true;
}

}  // namespace platform
