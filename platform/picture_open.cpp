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

std::shared_ptr<Picture> Wrap(std::unique_ptr<PictureDecoder> decoder) {
  if (decoder == nullptr) return nullptr;
  return std::make_shared<DecodedPicture>(std::move(decoder));
}

}  // namespace

std::shared_ptr<Picture> OpenAsJPEGMBS(const FolderItem& item, StopSignal stop) {
  Status status;
  std::unique_ptr<PictureFile> file = PictureFile::Open(item.AbsolutePath(), status, std::move(stop));
  if (file == nullptr) return nullptr;
  return Wrap(JpegDecoder::Open(std::move(file)));
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture(StopSignal stop) const {
  Status status;
  std::unique_ptr<PictureFile> file = PictureFile::Open(path_, status, std::move(stop));
  if (file == nullptr) return nullptr;
  // The content decides the decoder, whatever the name says.
  const std::vector<std::uint8_t> head = file->Peek(kPngSignature.size());
  static constexpr std::uint8_t kJpegStart[2] = {0xFF, 0xD8};
  if (StartsWith(head, kJpegStart, sizeof kJpegStart)) return Wrap(JpegDecoder::Open(std::move(file)));
  if (StartsWith(head, kPngSignature.data(), kPngSignature.size()))
    return Wrap(PngDecoder::Open(std::move(file)));
  return Wrap(ImageReaderDecoder::Open(std::move(file)));
}

}  // namespace platform
