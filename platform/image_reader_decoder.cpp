// ImageReaderDecoder: QImageReader over the picture file, through a device that honours the stop.
#include "platform/image_reader_decoder.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <variant>

#include "platform/image_reader_cost.h"
#include "platform/picture.h"

namespace platform {
namespace {

// The reader's view of the picture file. Every read goes through the file, so once the stop
// signal is raised the reads fail and the reader's decode ends at its next read.
class PictureFileDevice : public QIODevice {
 public:
  explicit PictureFileDevice(PictureFile& file) : file_(file) {}

  bool isSequential() const override { return false; }
  qint64 size() const override { return std::max<qint64>(0, file_.Size()); }
  bool seek(qint64 pos) override {
    if (!QIODevice::seek(pos)) return false;
    offset_ = pos;
    return true;
  }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const std::int64_t got =
        file_.ReadAt(static_cast<std::uint64_t>(offset_), reinterpret_cast<std::uint8_t*>(data),
                     static_cast<std::size_t>(max));
    if (got > 0) offset_ += got;
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  PictureFile& file_;
  qint64 offset_ = 0;
};

// The reader's limit is one for the whole process. Each picture is costed before it is decoded,
// so the limit only stands behind that, against a reader that decodes more than it told.
void LimitReaderAllocations() {
  static std::once_flag once;
  std::call_once(once,
                 [] { QImageReader::setAllocationLimit(static_cast<int>(kMaxDecodedPictureBytes >> 20)); });
}

}  // namespace

ImageReaderDecoder::ImageReaderDecoder(std::unique_ptr<PictureFile> file) : file_(std::move(file)) {}

ImageReaderDecoder::~ImageReaderDecoder() {
  reader_.reset();  // before the device it reads from
}

Opened<std::unique_ptr<ImageReaderDecoder>> ImageReaderDecoder::Open(std::unique_ptr<PictureFile> file) {
  LimitReaderAllocations();
  std::unique_ptr<ImageReaderDecoder> decoder(new ImageReaderDecoder(std::move(file)));
  decoder->device_ = std::make_unique<PictureFileDevice>(*decoder->file_);
  if (!decoder->device_->open(QIODevice::ReadOnly)) return decoder->file_->WhyNoPicture();
  decoder->reader_ = std::make_unique<QImageReader>(decoder->device_.get());
  decoder->reader_->setAutoTransform(false);  // the pixels as stored, as JPEG and PNG give them
  if (!decoder->reader_->canRead()) return decoder->file_->WhyNoPicture();
  // Refused before a pixel is decoded when decoding it would pass what one picture may take. The
  // format first: a reader that fails to read the size may no longer name it.
  const std::string format = decoder->reader_->format().toStdString();
  std::variant<ReaderCosting, NoPicture> costing =
      CostReader(format, decoder->reader_->size(), *decoder->file_);
  if (std::holds_alternative<NoPicture>(costing)) {
    if (decoder->file_->ReadError() != 0 || decoder->file_->Stopped()) return decoder->file_->WhyNoPicture();
    return std::get<NoPicture>(std::move(costing));
  }
  if (format == "bmp") decoder->cut_ = BmpRowsInFile(*decoder->file_);
  decoder->size_ = std::get<ReaderCosting>(costing).size;
  decoder->working_bytes_ = std::get<ReaderCosting>(costing).working_bytes;
  decoder->data_cut_short_ = std::get<ReaderCosting>(costing).data_cut_short;
  return Opened<std::unique_ptr<ImageReaderDecoder>>(std::move(decoder));
}

std::optional<NoPicture> ImageReaderDecoder::WhyRowsEnded() const {
  if (!cut_) return std::nullopt;
  return NoPicture::Unreadable("the picture is cut short: its file holds " + std::to_string(cut_->held) +
                               " of its " + std::to_string(size_.height()) + " rows" +
                               (cut_->from_top == 0 ? ", and BMP stores the top rows last" : ""));
}

std::optional<NoPicture> ImageReaderDecoder::MadeUpRows() const {
  if (!data_cut_short_) return std::nullopt;
  return NoPicture::Unreadable(
      "the picture is cut short: its file ends inside the data of its first frame, and the rows past "
      "that point are not in the file");
}

bool ImageReaderDecoder::NextRow(std::uint32_t* row) {
  if (cut_ && next_row_ >= cut_->from_top) return false;
  if (!decoded_) {
    decoded_ = true;
    // Some readers keep going past a failed read and give whatever the image buffer held; an
    // image read across a stop is not used at all.
    if (file_->StopRequested() || !reader_->read(&image_) || file_->Stopped()) image_ = QImage();
  }
  if (next_row_ >= image_.height()) {
    image_ = band_ = QImage();
    return false;
  }
  // Straight (not premultiplied) ARGB keeps the stored colour of a transparent pixel. A band of
  // rows at a time, so that the decoded image is never held twice and a tall, narrow picture does
  // not pay for a conversion per row.
  const std::uint32_t* in = nullptr;
  if (image_.format() == QImage::Format_ARGB32 || image_.format() == QImage::Format_RGB32) {
    in = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(next_row_));
  } else {
    if (next_row_ >= band_top_ + band_.height()) {
      const std::int32_t rows =
          std::clamp(kBandPixels / std::max(1, image_.width()), 1, image_.height() - next_row_);
      band_ = image_.copy(0, next_row_, image_.width(), rows).convertToFormat(QImage::Format_ARGB32);
      band_top_ = next_row_;
    }
    in = reinterpret_cast<const std::uint32_t*>(band_.constScanLine(next_row_ - band_top_));
  }
  const std::int32_t common = std::min(size_.width(), image_.width());
  for (std::int32_t x = 0; x < common; ++x) row[x] = in[x] | 0xFF000000u;
  std::fill(row + common, row + size_.width(), 0xFF000000u);  // a decode narrower than its header
  if (++next_row_ == image_.height()) image_ = band_ = QImage();
  return true;
}

}  // namespace platform
