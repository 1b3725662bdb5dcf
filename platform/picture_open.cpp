// The two ways an entry becomes a Picture: the JPEG decoder, and the general picture reader.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/folder_item.h"
#include "platform/image_reader_decoder.h"
#include "platform/jpeg_decoder.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "platform/picture_file.h"
#include "platform/png_decoder.h"

namespace platform {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::uint8_t* prefix, std::size_t size) {
  return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.begin());
}

// The picture keeps the version of the file it was opened from, so that whoever copies the file
// later can tell whether it is still the one whose pixels were examined.
template <class Decoder>
PictureOpen Wrap(Opened<std::unique_ptr<Decoder>> decoder, const FileVersion& examined) {
  if (!decoder) return decoder.why();
  return PictureOpen(std::make_shared<DecodedPicture>(std::move(decoder.value()), examined));
}

}  // namespace

PictureOpen OpenAsJPEGMBS(const FolderItem& item, StopSignal stop) {
  Opened<std::unique_ptr<PictureFile>> file = PictureFile::Open(item.AbsolutePath(), std::move(stop));
  if (!file) return file.why();
  const FileVersion examined = file->Version();
  return Wrap(JpegDecoder::Open(std::move(file.value())), examined);
}

PictureOpen FolderItem::OpenAsPicture(StopSignal stop) const {
  Opened<std::unique_ptr<PictureFile>> file = PictureFile::Open(path_, std::move(stop));
  if (!file) return file.why();
  const FileVersion examined = file->Version();
  // The content decides the decoder, whatever the name says.
  const std::vector<std::uint8_t> head = file->Peek(kPngSignature.size());
  if (file->ReadError() != 0) return file->WhyNoPicture();
  static constexpr std::uint8_t kJpegStart[2] = {0xFF, 0xD8};
  if (StartsWith(head, kJpegStart, sizeof kJpegStart)) return Wrap(JpegDecoder::Open(std::move(file.value())), examined);
  if (StartsWith(head, kPngSignature.data(), kPngSignature.size()))
    return Wrap(PngDecoder::Open(std::move(file.value())), examined);
  return Wrap(ImageReaderDecoder::Open(std::move(file.value())), examined);
}

}  // namespace platform
