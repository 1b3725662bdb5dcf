// Pictures for Qt's readers made byte by byte: formats Qt cannot write, and forms that cost a reader most.
#pragma once
// Header-only, as picture_fixtures.h, so that the benchmarks can use it.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace tmtest {
namespace crafted {

inline void Le16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Le32(std::string& out, std::uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}
inline void Be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Deflates count bytes that fill() writes a piece at a time, fill(index, piece), the last piece
// perhaps shorter; so that a picture far larger than memory can be made.
inline std::string DeflatePieces(std::uint64_t count, std::size_t piece_bytes,
                                 const std::function<void(std::uint32_t, std::string&)>& fill, int level) {
  z_stream z{};
  deflateInit(&z, level);
  std::string out, piece;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint32_t index = 0;; ++index) {
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, piece_bytes)));
    count -= piece.size();
    fill(index, piece);
    z.next_in = reinterpret_cast<Bytef*>(piece.data());
    z.avail_in = static_cast<uInt>(piece.size());
    const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (count == 0) break;
  }
  deflateEnd(&z);
  return out;
}

// Deflates rows of row_bytes that row(y, bytes) writes, one at a time.
inline std::string Deflate(std::size_t row_bytes, std::uint32_t rows,
                           const std::function<void(std::uint32_t, std::string&)>& row, int level = 6) {
  return DeflatePieces(std::uint64_t{row_bytes} * rows, row_bytes, row, level);
}

// A row of the same byte: what a flat picture, the cheapest to store, has in every row.
inline void FlatRow(std::uint32_t, std::string& bytes) {
  std::fill(bytes.begin(), bytes.end(), '\0');
}

// A row whose bytes differ from their neighbours, so that a compressed picture holds all its data.
inline void NoisyRow(std::uint32_t y, std::string& bytes) {
  std::uint32_t state = y * 2654435761u + 12345u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
}

}  // namespace crafted

// A GIF whose logical screen and only frame are width x height, the frame drawn with the given
// disposal (3: the reader keeps a copy of the screen to restore). With pixels, every pixel is
// coded (as literals, 9 bits each); without, the data ends at once and the reader fills the frame.
inline std::string CraftGif(std::uint32_t width, std::uint32_t height, int disposal, bool pixels) {
  using crafted::Le16;
  std::string out = "GIF89a";
  Le16(out, width);
  Le16(out, height);
  out += static_cast<char>(0xF7);  // a global table of 256 colours
  out += '\0';
  out += '\0';
  for (int i = 0; i < 256; ++i)
    out += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
  out += {'\x21', '\xF9', '\x04', static_cast<char>((disposal & 7) << 2), '\0', '\0', '\0', '\0'};
  out += '\x2C';
  Le16(out, 0);
  Le16(out, 0);
  Le16(out, width);
  Le16(out, height);
  out += '\0';
  out += '\x08';  // LZW minimum code size: codes start at 9 bits
  std::string codes;
  std::uint32_t bits = 0, held = 0;
  const auto put = [&](std::uint32_t code) {
    bits |= code << held;
    held += 9;
    while (held >= 8) {
      codes += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      held -= 8;
    }
  };
  constexpr std::uint32_t kClear = 256, kEnd = 257;
  put(kClear);
  if (pixels) {
    // A clear every 250 literals keeps the table, and so the code size, from growing.
    const std::uint64_t count = std::uint64_t{width} * height;
    for (std::uint64_t i = 0; i < count; ++i) {
      if (i % 250 == 249) put(kClear);
      put(static_cast<std::uint32_t>((i * 7 + i / width) & 0xFF));
    }
  }
  put(kEnd);
  if (held > 0) codes += static_cast<char>(bits & 0xFF);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, codes.size() - at);
    out += static_cast<char>(size);
    out.append(codes, at, size);
  }
  out += '\0';
  out += '\x3B';
  return out;
}

// An 8-bit run-length BMP stored top down, width x height: its top rows in the given colours,
// each row one run; the data then ends, and the reader leaves the other rows as they were.
inline std::string CraftRleBmp(std::uint32_t width, std::uint32_t height,
                               const std::vector<std::uint32_t>& top_rows) {
  using crafted::Le16;
  using crafted::Le32;
  std::string palette, data;
  for (std::size_t i = 0; i < top_rows.size(); ++i) {
    for (std::uint32_t left = width; left > 0;) {
      const std::uint32_t run = std::min<std::uint32_t>(left, 255);
      data += {static_cast<char>(run), static_cast<char>(i)};
      left -= run;
    }
    data += {'\0', '\0'};  // end of the row
  }
  data += {'\0', '\x01'};                                                  // end of the picture
  for (std::uint32_t colour : top_rows) Le32(palette, colour & 0xFFFFFF);  // blue, green, red, 0
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size());
  std::string out = "BM";
  Le32(out, offset + static_cast<std::uint32_t>(data.size()));
  Le32(out, 0);
  Le32(out, offset);
  Le32(out, 40);
  Le32(out, width);
  Le32(out, static_cast<std::uint32_t>(-static_cast<std::int64_t>(height)));  // negative: top down
  Le16(out, 1);
  Le16(out, 8);
  Le32(out, 1);  // RLE8
  Le32(out, static_cast<std::uint32_t>(data.size()));
  Le32(out, 2835);
  Le32(out, 2835);
  Le32(out, static_cast<std::uint32_t>(top_rows.size()));
  Le32(out, 0);
  return out + palette + data;
}

// How a crafted TIFF's only strip is stored.
enum class TiffStrip { kRaw = 1, kDeflate = 8, kJpeg = 7 };

// TIFF's field types.
enum TiffType : std::uint16_t {
  kTiffByte = 1,
  kTiffShort = 3,
  kTiffLong = 4,
  kTiffSbyte = 6,
  kTiffSshort = 8,
  kTiffSlong = 9,
  kTiffFloat = 11,
  kTiffLong8 = 16,
  kTiffSlong8 = 17
};

// One entry of a crafted TIFF's directory: its values as stored, little-endian. Values of four
// bytes or fewer sit in the entry itself, longer ones after the directory.
struct TiffEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::string values;
};

// One value of a field, in the size of its type (sign and all), as many times as count says.
inline TiffEntry TiffField(std::uint16_t tag, std::uint16_t type, std::int64_t value,
                           std::uint32_t count = 1) {
  const int size = type == kTiffByte || type == kTiffSbyte     ? 1
                   : type == kTiffShort || type == kTiffSshort ? 2
                   : type == kTiffLong8 || type == kTiffSlong8 ? 8
                                                               : 4;
  std::string values;
  for (std::uint32_t i = 0; i < count; ++i)
    for (int b = 0; b < size; ++b)
      values += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * b)) & 0xFF);
  return {tag, type, count, values};
}

// A little-endian TIFF whose whole picture is one strip of the given bytes: samples 1 (grey),
// 3 (RGB) or 4 (RGB and unassociated alpha), of bits each. edit may change the directory before
// it is written (repeat a tag, retype one); the strip's offset is filled in after it.
inline std::string CraftTiff(std::uint32_t width, std::uint32_t height, int samples, int bits, TiffStrip form,
                             const std::string& strip,
                             const std::function<void(std::vector<TiffEntry>&)>& edit = {}) {
  using crafted::Le16;
  using crafted::Le32;
  constexpr std::uint16_t kStripOffsets = 273;
  const auto spp = static_cast<std::uint32_t>(samples);
  std::vector<TiffEntry> directory = {
      TiffField(256, kTiffLong, width),
      TiffField(257, kTiffLong, height),
      TiffField(258, kTiffShort, bits, spp),
      TiffField(259, kTiffShort, static_cast<int>(form)),
      TiffField(262, kTiffShort, samples == 1 ? 1 : 2),  // black is zero, or RGB
      TiffField(kStripOffsets, kTiffLong, 0),
      TiffField(277, kTiffShort, samples),
      TiffField(278, kTiffLong, height),
      TiffField(279, kTiffLong, static_cast<std::int64_t>(strip.size())),
      TiffField(284, kTiffShort, 1),  // samples interleaved
  };
  if (samples == 4) directory.push_back(TiffField(338, kTiffShort, 2));  // unassociated alpha
  if (edit) edit(directory);
  // Values too long for their entry follow the directory, each on a word; then the strip.
  std::uint32_t at = 8 + 2 + static_cast<std::uint32_t>(directory.size()) * 12 + 4;
  std::vector<std::uint32_t> value_at;
  for (const TiffEntry& e : directory) {
    value_at.push_back(at);
    if (e.values.size() > 4) at += static_cast<std::uint32_t>((e.values.size() + 1) / 2 * 2);
  }
  const std::uint32_t strip_at = at;
  std::string out = "II*";
  out += '\0';
  Le32(out, 8);
  Le16(out, static_cast<std::uint32_t>(directory.size()));
  std::string after;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    TiffEntry e = directory[i];
    if (e.tag == kStripOffsets) e.values = TiffField(kStripOffsets, e.type, strip_at).values;
    Le16(out, e.tag);
    Le16(out, e.type);
    Le32(out, e.count);
    if (e.values.size() <= 4) {
      out += e.values + std::string(4 - e.values.size(), '\0');
    } else {
      Le32(out, value_at[i]);
      after += e.values;
      if (e.values.size() % 2 != 0) after += '\0';
    }
  }
  Le32(out, 0);
  return out + after + strip;
}

// A chunk of a PNG or MNG: length, type, data and the checksum of type and data.
inline std::string PngChunk(const char* type, const std::string& data) {
  std::string out;
  crafted::Be32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  crafted::Be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                      static_cast<uInt>(body.size()))));
  return out;
}

// An MNG of one RGBA picture, width x height, with the given filtered rows (each row begins with
// its filter byte, so a row is 1 + 4 x width bytes), in a frame of the picture's size or another.
inline std::string CraftMng(std::uint32_t width, std::uint32_t height,
                            const std::function<void(std::uint32_t, std::string&)>& row,
                            std::uint32_t frame_width = 0, std::uint32_t frame_height = 0) {
  using crafted::Be32;
  std::string header, ihdr;
  Be32(header, frame_width > 0 ? frame_width : width);
  Be32(header, frame_height > 0 ? frame_height : height);
  for (std::uint32_t v : {1u, 0u, 0u, 0u, 1u}) Be32(header, v);  // ticks, layers, frames, time, simple
  Be32(ihdr, width);
  Be32(ihdr, height);
  ihdr += {'\x08', '\x06', '\0', '\0', '\0'};  // 8-bit RGBA, not interlaced
  const std::string idat =
      crafted::Deflate(1 + std::size_t{width} * 4, height, [&](std::uint32_t y, std::string& bytes) {
        row(y, bytes);
        bytes[0] = '\0';
      });
  return std::string("\x8AMNG\r\n\x1A\n", 8) + PngChunk("MHDR", header) + PngChunk("IHDR", ihdr) +
         PngChunk("IDAT", idat) + PngChunk("IEND", "") + PngChunk("MEND", "");
}

// An uncompressed 32-bit TGA with its pixels stored top down; without pixels, only the header
// and the footer that Qt's reader asks for.
inline std::string CraftTga(std::uint16_t width, std::uint16_t height, bool pixels) {
  using crafted::Le16;
  std::string out(12, '\0');
  out[2] = 2;  // uncompressed true colour
  Le16(out, width);
  Le16(out, height);
  out += {'\x20', '\x28'};  // 32 bits; 8 of alpha, top down
  if (pixels) {
    std::string row(std::size_t{width} * 4, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
      crafted::NoisyRow(y, row);
      out += row;
    }
  }
  out += std::string(8, '\0');
  out += "TRUEVISION-XFILE.";
  out += '\0';
  return out;
}

// A 1 x 1 XPM whose colour table holds colours colours, each "abcd c #RRGGBB": Qt's reader reads
// the whole table, however few pixels use it.
inline std::string XpmOfColours(int colours) {
  const std::string head = "/* XPM */\nstatic char *x[] = {\n\"1 1 " + std::to_string(colours) + " 4\",\n";
  std::string xpm = head + std::string(static_cast<std::size_t>(colours) * 18, ' ') + "\"$$$$\"\n};\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < colours; ++i) {
    char* line = xpm.data() + head.size() + static_cast<std::size_t>(i) * 18;
    std::memcpy(line, "\"____ c #______\",\n", 18);
    for (int k = 0, rest = i; k < 4; ++k, rest /= 90) line[1 + k] = static_cast<char>(36 + rest % 90);
    for (int k = 0; k < 6; ++k) line[9 + k] = kHex[(i >> (20 - 4 * k)) & 0xF];
  }
  return xpm;
}

// A GIF of one 1 x 1 frame whose LZW data goes on for bytes bytes: Qt's reader decodes all of it.
inline std::string GifOfEndlessData(std::size_t bytes) {
  std::string gif = "GIF89a";
  gif += std::string("\1\0\1\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0\1\0\1\0\0\2", 24);
  const std::string block = '\xFF' + std::string(255, '\x55');
  gif.reserve(gif.size() + bytes / 255 * 256 + 258);
  for (std::size_t written = 0; written < bytes; written += 255) gif += block;
  return gif + std::string("\0;", 2);
}

// A deflate stream of count zero bytes, made a megabyte at a time.
inline std::string DeflateZeros(std::uint64_t count) {
  return crafted::DeflatePieces(count, 1 << 20, crafted::FlatRow, 9);
}

// A lossy WebP with alpha, as Qt writes it, of a flat picture half see-through.
inline std::string LossyWebpWithAlpha(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(0x803B5998u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "webp");
  writer.setQuality(75);
  writer.write(image);
  return bytes.toStdString();
}

// A lossy WebP (with or without VP8X) whose headers claim width x height: the canvas and the
// frame's own size are rewritten, the data stays that of the picture it was.
inline std::string WithWebpSize(std::string webp, std::uint32_t width, std::uint32_t height) {
  const auto byte = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(webp[at]));
  };
  const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      webp[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  };
  for (std::size_t at = 12; at + 8 <= webp.size();) {
    const std::uint32_t size = byte(at + 4) | byte(at + 5) << 8 | byte(at + 6) << 16 | byte(at + 7) << 24;
    if (webp.compare(at, 4, "VP8X") == 0) {
      put(at + 12, width - 1, 3);
      put(at + 15, height - 1, 3);
    } else if (webp.compare(at, 4, "VP8 ") == 0) {  // after the frame tag and the start code
      put(at + 14, width & 0x3FFF, 2);
      put(at + 16, height & 0x3FFF, 2);
    }
    at += 8 + size + (size & 1);
  }
  return webp;
}

}  // namespace tmtest
