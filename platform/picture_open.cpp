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
// later can tell whether it is still the one whose pixels were examined, and asks the file's stop
// signal between rows, also for a decoder that does not ask it itself once its data is read.
template <class Decoder>
PictureOpen Decode(std::unique_ptr<PictureFile> file) {
  const FileVersion examined = file->Version();
  PictureFile& source = *file;  // the decoder owns it from here on, and the rows own the decoder
  Opened<std::unique_ptr<Decoder>> decoder = Decoder::Open(std::move(file));
  if (!decoder) return decoder.why();
  // A picture that would not keep even one row within the memory cap is refused here, where the
  // header alone tells it, so that it is reported rather than silently left unexamined.
  if (decoder->WorkingBytes() + std::int64_t{decoder->Width()} * 4 > kMaxDecodedPictureBytes)
    return TooCostlyToExamine(
        "too large", decoder->Width(), decoder->Height(),
        "one row " + MemoryPast(decoder->WorkingBytes() + std::int64_t{decoder->Width()} * 4,
                                kMaxDecodedPictureBytes));
  return PictureOpen(std::make_shared<DecodedPicture>(std::move(decoder.value()), examined,
                                                      [&source] { return source.StopRequested(); }));
}

}  // namespace

PictureOpen OpenAsJPEGMBS(std::shared_ptr<const SourceFile> file, StopSignal stop) {
  return Decode<JpegDecoder>(PictureFile::Over(std::move(file), std::move(stop)));
}

PictureOpen OpenAsPicture(std::shared_ptr<const SourceFile> source, StopSignal stop) {
  std::unique_ptr<PictureFile> file = PictureFile::Over(std::move(source), std::move(stop));
  // The content decides the decoder, whatever the name says.
  const std::vector<std::uint8_t> head = file->Peek(kPngSignature.size());
  if (file->ReadError() != 0) return file->WhyNoPicture();
  static constexpr std::uint8_t kJpegStart[2] = {0xFF, 0xD8};
  if (StartsWith(head, kJpegStart, sizeof kJpegStart)) return Decode<JpegDecoder>(std::move(file));
  if (StartsWith(head, kPngSignature.data(), kPngSignature.size()))
    return Decode<PngDecoder>(std::move(file));
  return Decode<ImageReaderDecoder>(std::move(file));
}

PictureOpen OpenAsJPEGMBS(const FolderItem& item, StopSignal stop) {
  Opened<std::shared_ptr<const SourceFile>> file = SourceFile::Open(item.AbsolutePath());
  if (!file) return file.why();
  return OpenAsJPEGMBS(std::move(file.value()), std::move(stop));
}

PictureOpen FolderItem::OpenAsPicture(StopSignal stop) const {
  Opened<std::shared_ptr<const SourceFile>> file = SourceFile::Open(path_);
  if (!file) return file.why();
  return platform::OpenAsPicture(std::move(file.value()), std::move(stop));
}

}  // namespace platform
