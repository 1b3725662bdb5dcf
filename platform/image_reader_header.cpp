// The header fields that Qt's readers keep to themselves: a few bytes at known places.
#include "platform/image_reader_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "platform/file_cursor.h"

namespace platform {
namespace {

// The bytes of a value of a TIFF integer type, signed or not, from 8 to 64 bits; 0 for any other type.
int IntegerSize(std::uint64_t type) {
  switch (type) {
    case 1:  // BYTE
    case 6:  // SBYTE
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:  // LONG
    case 9:  // SLONG
      return 4;
    case 16:  // LONG8
    case 17:  // SLONG8
      return 8;
    default:
      return 0;
  }
}

bool IsSigned(std::uint64_t type) {
  return type == 6 || type == 8 || type == 9 || type == 17;
}

std::optional<QSize> Size(std::int64_t width, std::int64_t height) {
  constexpr std::int64_t kMost = std::numeric_limits<int>::max();
  if (width <= 0 || height <= 0 || width > kMost || height > kMost) return std::nullopt;
  return QSize(static_cast<int>(width), static_cast<int>(height));
}

// Where a GIF's first image descriptor would begin: past the header, the global colour table and the
// extensions that may come first, each a chain of sub-blocks that ends with an empty one.
std::uint64_t GifFirstFrameAt(FileCursor& bytes) {
  const std::uint8_t flags = bytes.Byte(10);
  std::uint64_t at = 13 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0u);
  while (bytes.Has(at, 1) && bytes.Byte(at) == 0x21) {
    at += 2;
    while (bytes.Has(at, 1) && bytes.Byte(at) != 0) at += 1 + bytes.Byte(at);
    ++at;
  }
  return at;
}

}  // namespace

std::optional<QSize> BmpSize(PictureFile& file) {
  FileCursor bytes(file);
  if (!bytes.Has(0, 26) || bytes.Byte(0) != 'B' || bytes.Byte(1) != 'M') return std::nullopt;
  if (bytes.Number(14, 4, true) == 12)  // the oldest header: 16-bit sizes
    return Size(static_cast<std::int64_t>(bytes.Number(18, 2, true)),
                static_cast<std::int64_t>(bytes.Number(20, 2, true)));
  const auto width = static_cast<std::int32_t>(bytes.Number(18, 4, true));
  const auto height = static_cast<std::int32_t>(bytes.Number(22, 4, true));  // negative: stored top down
  return Size(width, std::llabs(std::int64_t{height}));
}

std::optional<BmpRowsHeld> BmpRowsInFile(PictureFile& file) {
  FileCursor bytes(file);
  if (!bytes.Has(0, 34) || bytes.Byte(0) != 'B' || bytes.Byte(1) != 'M') return std::nullopt;
  const std::uint64_t header = bytes.Number(14, 4, true);
  if (header < 40) return std::nullopt;  // the oldest header is read the same way, but rarely met
  const auto width = static_cast<std::int32_t>(bytes.Number(18, 4, true));
  const auto height = static_cast<std::int32_t>(bytes.Number(22, 4, true));
  const std::uint64_t depth = bytes.Number(28, 2, true);
  const std::uint64_t compression = bytes.Number(30, 4, true);
  if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min() || depth == 0 ||
      depth > 32 || (compression != 0 && compression != 3))  // uncompressed, or with bit fields
    return std::nullopt;
  const std::int64_t rows = std::llabs(std::int64_t{height});
  const std::int64_t stride = (std::int64_t{width} * static_cast<std::int64_t>(depth) + 31) / 32 * 4;
  const std::int64_t pixels_at = static_cast<std::int64_t>(bytes.Number(10, 4, true));
  const std::int64_t held = std::max<std::int64_t>(0, file.Size() - pixels_at) / stride;
  if (held >= rows) return std::nullopt;
  return BmpRowsHeld{static_cast<std::int32_t>(held), static_cast<std::int32_t>(height < 0 ? held : 0)};
}

std::optional<QSize> GifCanvas(PictureFile& file) {
  FileCursor bytes(file);
  if (!bytes.Has(0, 13) || bytes.Byte(0) != 'G' || bytes.Byte(1) != 'I' || bytes.Byte(2) != 'F')
    return std::nullopt;
  std::int64_t width = static_cast<std::int64_t>(bytes.Number(6, 2, true));
  std::int64_t height = static_cast<std::int64_t>(bytes.Number(8, 2, true));
  const std::uint64_t at = GifFirstFrameAt(bytes);
  if (bytes.Has(at, 9) && bytes.Byte(at) == 0x2C) {
    width = std::max<std::int64_t>(
        width, static_cast<std::int64_t>(bytes.Number(at + 1, 2, true) + bytes.Number(at + 5, 2, true)));
    height = std::max<std::int64_t>(
        height, static_cast<std::int64_t>(bytes.Number(at + 3, 2, true) + bytes.Number(at + 7, 2, true)));
  }
  return Size(width, height);
}

GifFrameData GifFrameOf(PictureFile& file) {
  FileCursor bytes(file);
  if (!bytes.Has(0, 13)) return {};
  std::uint64_t at = GifFirstFrameAt(bytes);
  if (!bytes.Has(at, 10) || bytes.Byte(at) != 0x2C) return {};
  const std::uint8_t frame_flags = bytes.Byte(at + 9);
  at += 10 + ((frame_flags & 0x80) != 0 ? 3u << ((frame_flags & 7) + 1) : 0u) + 1;  // and the code size
  GifFrameData data;
  while (bytes.Has(at, 1) && bytes.Byte(at) != 0) {
    data.bytes += bytes.Byte(at);
    at += 1 + bytes.Byte(at);
  }
  // The chain of sub-blocks ends with an empty one; a file that ends first was cut inside it.
  data.whole = bytes.Has(at, 1);
  return data;
}

// Past this many strips their byte counts are not gone through: the largest is taken to be the file.
constexpr std::uint64_t kMostStripsWeighed = 1 << 16;
constexpr std::uint64_t kStripBytesUntold = std::numeric_limits<std::uint64_t>::max();

std::optional<TiffLayout> ReadTiffLayout(PictureFile& file) {
  FileCursor bytes(file);
  if (!bytes.Has(0, 16)) return std::nullopt;
  const bool little = bytes.Byte(0) == 'I' && bytes.Byte(1) == 'I';
  if (!little && !(bytes.Byte(0) == 'M' && bytes.Byte(1) == 'M')) return std::nullopt;
  const bool big = bytes.Number(2, 2, little) == 43;  // BigTIFF: 64-bit counts and offsets
  const int word = big ? 8 : 4;
  const std::uint64_t directory = bytes.Number(big ? 8 : 4, word, little);
  const int count_size = big ? 8 : 2, entry_size = big ? 20 : 12;
  if (!bytes.Has(directory, static_cast<std::size_t>(count_size))) return std::nullopt;
  const std::uint64_t entries = bytes.Number(directory, count_size, little);
  if (entries > 0xFFFF) return std::nullopt;

  // Where each tag read here is first found: libtiff ignores every later entry of a tag.
  struct Entry {
    std::uint64_t type = 0, count = 0, values_at = 0;
  };
  std::optional<Entry> bits, compression, samples, rows_per_strip, strips, strip_bytes;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at =
        directory + static_cast<std::uint64_t>(count_size) + i * static_cast<std::uint64_t>(entry_size);
    if (!bytes.Has(at, static_cast<std::size_t>(entry_size))) return std::nullopt;
    const std::uint64_t tag = bytes.Number(at, 2, little);
    std::optional<Entry>* slot = tag == 258   ? &bits
                                 : tag == 259 ? &compression
                                 : tag == 273 ? &strips
                                 : tag == 277 ? &samples
                                 : tag == 278 ? &rows_per_strip
                                 : tag == 279 ? &strip_bytes
                                 : tag == 325 ? &strip_bytes  // tile byte counts
                                 : tag == 324 ? &strips       // tile offsets, for a tiled picture
                                              : nullptr;
    if (slot == nullptr || slot->has_value()) continue;
    Entry entry{bytes.Number(at + 2, 2, little), bytes.Number(at + 4, word, little),
                at + 4 + static_cast<std::uint64_t>(word)};
    const int size = IntegerSize(entry.type);
    if (size == 0) return std::nullopt;  // libtiff refuses any other type for these tags
    if (entry.count > static_cast<std::uint64_t>(word) / static_cast<std::uint64_t>(size))
      entry.values_at = bytes.Number(entry.values_at, word, little);
    *slot = entry;
  }

  // A value as libtiff reads it into 16 bits: from any integer type, refused when out of range.
  const auto value = [&](const Entry& entry, std::uint64_t index) -> std::optional<std::uint16_t> {
    const int size = IntegerSize(entry.type);
    const std::uint64_t at = entry.values_at + index * static_cast<std::uint64_t>(size);
    if (!bytes.Has(at, static_cast<std::size_t>(size))) return std::nullopt;
    const std::uint64_t raw = bytes.Number(at, size, little);
    const bool negative = IsSigned(entry.type) && (raw >> (8 * size - 1)) != 0;
    if (negative || raw > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(raw);
  };
  // One value, or (BitsPerSample, Compression) one per sample, all alike.
  const auto per_sample = [&](const Entry& entry,
                              std::uint64_t samples_per_pixel) -> std::optional<std::uint16_t> {
    if (entry.count == 1) return value(entry, 0);
    if (entry.count < samples_per_pixel) return std::nullopt;
    const std::optional<std::uint16_t> first = value(entry, 0);
    for (std::uint64_t i = 1; first && i < samples_per_pixel; ++i)
      if (value(entry, i) != first) return std::nullopt;
    return first;
  };

  TiffLayout layout;
  if (samples) {
    // Exactly one value, and never 0.
    const std::optional<std::uint16_t> count = samples->count == 1 ? value(*samples, 0) : std::nullopt;
    if (!count || *count == 0) return std::nullopt;
    layout.samples = *count;
  }
  const auto per_pixel = static_cast<std::uint64_t>(layout.samples);
  if (bits) {
    const std::optional<std::uint16_t> depth = per_sample(*bits, per_pixel);
    if (!depth) return std::nullopt;
    layout.bits = *depth;
  }
  if (compression) {
    const std::optional<std::uint16_t> scheme = per_sample(*compression, per_pixel);
    if (!scheme) return std::nullopt;
    layout.compression = *scheme;
  }
  // Wider values, read as they are stored.
  const auto wide = [&](const Entry& entry, std::uint64_t index = 0) -> std::optional<std::uint64_t> {
    const int size = IntegerSize(entry.type);
    const std::uint64_t at = entry.values_at + index * static_cast<std::uint64_t>(size);
    if (IsSigned(entry.type) || !bytes.Has(at, static_cast<std::size_t>(size))) return std::nullopt;
    return bytes.Number(at, size, little);
  };
  if (rows_per_strip) layout.rows_per_strip = wide(*rows_per_strip).value_or(layout.rows_per_strip);
  if (strips) layout.first_strip = wide(*strips).value_or(0);
  // libtiff reads a compressed strip whole before decoding it, into a buffer of its byte count.
  if (strip_bytes && strip_bytes->count <= kMostStripsWeighed) {
    std::uint64_t largest = 0;
    for (std::uint64_t i = 0; i < strip_bytes->count; ++i) {
      const std::optional<std::uint64_t> count = wide(*strip_bytes, i);
      if (!count) {
        largest = kStripBytesUntold;
        break;
      }
      largest = std::max(largest, *count);
    }
    layout.largest_strip_bytes = largest;
  }
  return layout;
}

bool IcoHoldsPng(PictureFile& file) {
  static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  FileCursor bytes(file);
  if (!bytes.Has(0, 22)) return false;
  const std::uint64_t first = bytes.Number(18, 4, true);  // where the first picture's data begins
  if (!bytes.Has(first, kPng.size())) return false;
  for (std::size_t i = 0; i < kPng.size(); ++i)
    if (bytes.Byte(first + i) != kPng[i]) return false;
  return true;
}

IcoForm IcoFormOf(PictureFile& file) {
  FileCursor bytes(file);
  if (!bytes.Has(0, 22)) return IcoForm::kOther;
  const std::uint64_t type = bytes.Number(2, 2, true), count = bytes.Number(4, 2, true);
  if (bytes.Number(0, 2, true) != 0 || (type != 1 && type != 2) || count == 0) return IcoForm::kOther;
  const std::uint64_t size = bytes.Number(14, 4, true), first = bytes.Number(18, 4, true);
  if (first < 6 + 16 * count || size == 0) return IcoForm::kOther;
  if (!IcoHoldsPng(file) && !(bytes.Has(first, 4) && bytes.Number(first, 4, true) >= 40))
    return IcoForm::kOther;
  if (first + size > static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.Size())))
    return IcoForm::kCutShort;
  return IcoForm::kPlain;
}

bool JpegIsArithmetic(PictureFile& file, std::uint64_t at) {
  FileCursor bytes(file);
  if (!bytes.Has(at, 2) || bytes.Byte(at) != 0xFF || bytes.Byte(at + 1) != 0xD8) return false;
  at += 2;
  // The frame header comes before any scan; a few dozen segments at most come before it.
  for (int segment = 0; segment < 64 && bytes.Has(at, 4) && bytes.Byte(at) == 0xFF; ++segment) {
    const std::uint8_t marker = bytes.Byte(at + 1);
    if (marker >= 0xC9 && marker <= 0xCF && marker != 0xCC) return true;  // arithmetic-coded frames
    if ((marker >= 0xC0 && marker <= 0xC7 && marker != 0xC4) || marker == 0xDA) return false;
    at += 2 + bytes.Number(at + 2, 2, false);
  }
  return false;
}

}  // namespace platform
