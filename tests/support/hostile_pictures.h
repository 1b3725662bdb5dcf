// Pictures made to cost a decoder time or memory: a few bytes of PNG or JPEG that claim a lot.
#pragma once
// Header-only, like picture_fixtures.h, so that the benchmarks can make them too.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <QByteArray>

#include "tests/support/picture_fixtures.h"

namespace tmtest {

inline std::string BigEndian16(std::uint32_t value) {
  return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

inline std::string BigEndian32(std::uint32_t value) {
  return BigEndian16(value >> 16) + BigEndian16(value);
}

// One PNG chunk: its length, type, data and checksum.
inline std::string PngChunk(std::string_view type, std::string_view data) {
  const std::string typed = std::string(type) + std::string(data);
  return BigEndian32(static_cast<std::uint32_t>(data.size())) + typed + BigEndian32(PngCrc(typed));
}

// data as the zlib stream that PNG chunks hold.
inline std::string Zlib(std::string_view data) {
  const QByteArray packed =
      qCompress(reinterpret_cast<const uchar*>(data.data()), static_cast<qsizetype>(data.size()), 9);
  return packed.toStdString().substr(4);  // qCompress puts the length first
}

// The PNG with chunks placed right after its header chunk (8 bytes of signature, 25 of IHDR).
inline std::string WithChunksAfterHeader(const std::string& png, const std::string& chunks) {
  return png.substr(0, 33) + chunks + png.substr(33);
}

// The signature and header chunk of an 8-bit RGB PNG of any size.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height, bool interlaced) {
  const std::string header = BigEndian32(width) + BigEndian32(height) + std::string("\x08\x02\x00\x00", 4) +
                             std::string(1, interlaced ? '\x01' : '\x00');
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", header);
}

// An 8-bit RGB PNG whose header claims any size; its image data holds one empty row, so that
// only a decoder that believes the header works hard.
inline std::string PngClaiming(std::uint32_t width, std::uint32_t height, bool interlaced) {
  return PngHeader(width, height, interlaced) + PngChunk("IDAT", Zlib(std::string(4, '\0'))) +
         PngChunk("IEND", "");
}

// A black 8-bit RGB interlaced PNG, its data made directly: libpng takes long to write a large one.
inline std::string BlackInterlacedPng(std::uint32_t width, std::uint32_t height) {
  // Adam7: where each pass starts, and its steps across and down.
  static constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::size_t bytes = 0;
  for (const auto& [x0, y0, dx, dy] : kPasses) {
    if (width <= x0 || height <= y0) continue;
    bytes += std::size_t{(height - y0 + dy - 1) / dy} * (1 + std::size_t{(width - x0 + dx - 1) / dx} * 3);
  }
  return PngHeader(width, height, true) + PngChunk("IDAT", Zlib(std::string(bytes, '\0'))) +
         PngChunk("IEND", "");
}

// count zTXt chunks in the PNG, each a text that inflates to bytes bytes.
inline std::string WithTextBombs(const std::string& png, int count, std::size_t bytes) {
  const std::string chunk = PngChunk("zTXt", std::string("Comment\0\0", 9) + Zlib(std::string(bytes, 'a')));
  std::string chunks;
  for (int i = 0; i < count; ++i) chunks += chunk;
  return WithChunksAfterHeader(png, chunks);
}

// 94 bytes: a 1 x 1 header, then an Exif chunk that claims 1.4 GB and ends with the file.
inline std::string PngClaimingHugeExif() {
  std::string png = PngHeader(1, 1, false) + BigEndian32(1400000000) + "eXIf" + "MM";
  return png + std::string(94 - png.size(), '\0');
}

namespace detail {

// Entropy-coded bits, high bit first, with a zero byte stuffed after every 0xFF.
struct JpegBits {
  std::string bytes;
  unsigned pending = 0;
  int count = 0;
  void Put(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) {
      pending = (pending << 1) | ((value >> i) & 1u);
      if (++count < 8) continue;
      bytes += static_cast<char>(pending);
      if (pending == 0xFF) bytes += '\0';
      pending = 0;
      count = 0;
    }
  }
  void Pad() {
    while (count != 0) Put(1, 1);
  }
};

}  // namespace detail

// A grey progressive JPEG of scans scans, each of which refines all 63 coefficients of every
// block: the slowest kind of scan to decode, yet a few dozen bytes, since its blocks are told as
// runs of up to 32767 empty ones. The scans repeat one another, which libjpeg-turbo only warns of.
inline std::string JpegOfRefiningScans(int width, int height, int scans) {
  std::string jpeg = "\xFF\xD8";
  jpeg += "\xFF\xDB" + BigEndian16(67) + std::string(1, '\0') + std::string(64, '\x01');  // quantisation
  jpeg += "\xFF\xC2" + BigEndian16(11) + "\x08" + BigEndian16(height) + BigEndian16(width) +
          std::string("\x01\x01\x11\x00", 4);  // progressive, one component
  // AC table 0: a single one-bit code, for a run of 2^14 empty blocks and more.
  jpeg += "\xFF\xC4" + BigEndian16(20) + "\x10\x01" + std::string(15, '\0') + "\xE0";
  const std::int64_t blocks = std::int64_t{(width + 7) / 8} * ((height + 7) / 8);
  for (int scan = 0; scan < scans; ++scan) {
    jpeg += "\xFF\xDA" + BigEndian16(8) + std::string("\x01\x01\x00\x01\x3F\x10", 6);  // 1..63, Ah 1, Al 0
    detail::JpegBits bits;
    for (std::int64_t left = blocks; left > 0; left -= 32767) {
      bits.Put(0, 1);  // the run's code, then 14 bits of its length past 2^14; a last run may run over
      bits.Put(static_cast<std::uint32_t>(std::clamp<std::int64_t>(left, 16384, 32767) - 16384), 14);
    }
    bits.Pad();
    jpeg += bits.bytes;
  }
  return jpeg + "\xFF\xD9";
}

}  // namespace tmtest
