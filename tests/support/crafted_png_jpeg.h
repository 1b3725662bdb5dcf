// PNG and JPEG files made by hand in the forms that cost their decoders most, however small the file.
#pragma once
// Header-only, as picture_fixtures.h, so that the benchmarks can use it.

#include <algorithm>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/support/crafted_pictures.h"
#include "tests/support/picture_fixtures.h"

namespace tmtest {

// The passes in which a PNG stores its rows: the seven of Adam7 interlacing, each a picture of its
// own starting at x, y and taking every dx-th pixel of every dy-th row, or the whole picture at once.
struct PngPass {
  std::uint32_t x, y, dx, dy;
};
inline std::vector<PngPass> PngPasses(bool interlaced) {
  if (!interlaced) return {{0, 0, 1, 1}};
  return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
}

// A PNG of width x height, one bit of grey a pixel, all black; interlaced or not. Its data
// deflates about a thousand to one, so a picture of billions of pixels is a small file.
inline std::string CraftFlatPng(std::uint32_t width, std::uint32_t height, bool interlaced) {
  std::string ihdr;
  crafted::Be32(ihdr, width);
  crafted::Be32(ihdr, height);
  ihdr += {'\x01', '\0', '\0', '\0', interlaced ? '\x01' : '\0'};
  // Each pass of the interlacing is a picture of its own, each row with its filter byte.
  const std::vector<PngPass> passes = PngPasses(interlaced);
  std::uint64_t bytes = 0;
  for (const PngPass& pass : passes) {
    const std::uint64_t w = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
    const std::uint64_t h = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
    if (w > 0) bytes += h * (1 + (w + 7) / 8);
  }
  return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr) +
         PngChunk("IDAT", DeflateZeros(bytes)) + PngChunk("IEND", "");
}

// A PNG of width x height whose every row is filtered with the given filter (4: Paeth, the
// costliest to undo) over samples of zero, in any colour type and depth; interlaced or not. The
// zeros deflate about a thousand to one, while undoing the filter costs as much as for any data.
inline std::string CraftFilteredPng(std::uint32_t width, std::uint32_t height, int depth, int colour,
                                    bool interlaced, int filter) {
  std::string ihdr;
  crafted::Be32(ihdr, width);
  crafted::Be32(ihdr, height);
  ihdr += {static_cast<char>(depth), static_cast<char>(colour), '\0', '\0', interlaced ? '\x01' : '\0'};
  const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  const std::vector<PngPass> passes = PngPasses(interlaced);
  z_stream z{};
  deflateInit(&z, 6);
  std::string idat, row;
  std::vector<unsigned char> buffer(1 << 16);
  const auto feed = [&](const std::string& bytes, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (const PngPass& pass : passes) {
    const std::uint64_t w = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
    const std::uint64_t h = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
    if (w == 0) continue;
    row.assign(1 + static_cast<std::size_t>((w * static_cast<std::uint64_t>(channels * depth) + 7) / 8),
               '\0');
    row[0] = static_cast<char>(filter);
    for (std::uint64_t y = 0; y < h; ++y) feed(row, Z_NO_FLUSH);
  }
  feed(std::string(), Z_FINISH);
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
         PngChunk("IEND", "");
}

// A JPEG of noise, width x height in RGB at full resolution and the best quality, so that
// its entropy-coded data is as large as the picture allows: arithmetic-coded or Huffman-coded,
// in one scan or in libjpeg's usual progressive scans.
inline std::string CraftNoiseJpeg(std::uint32_t width, std::uint32_t height, bool arithmetic,
                                  bool progressive) {
  JpegToMemory jpeg;
  jpeg_compress_struct& info = jpeg.info;
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.arith_code = arithmetic ? TRUE : FALSE;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::string row(std::size_t{width} * 3, '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    crafted::NoisyRow(y, row);
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE*>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  return jpeg.Finish();
}

// A 16 x 16 PNG with chunks zTXt chunks before its data, each of which inflates to text_bytes.
inline std::string CraftPngWithText(int chunks, std::uint32_t text_bytes) {
  std::string out = CraftFlatPng(16, 16, false);
  const std::size_t data_at = 8 + 25;  // after the signature and the header
  const std::string text = DeflateZeros(text_bytes);
  std::string inserted;
  for (int i = 0; i < chunks; ++i) {
    std::string data = "Comment" + std::to_string(i);
    data += '\0';
    data += '\0';  // deflated
    inserted += PngChunk("zTXt", data + text);
  }
  return out.insert(data_at, inserted);
}

// A progressive JPEG of a flat grey picture in the given number of scans, each of which covers
// every block: one DC scan, then AC scans, each coefficient first at bit 7 and then refined bit by
// bit. Made by hand, since an AC scan of a flat picture is a few runs of empty blocks: a few bytes,
// however large the picture. At most 1 + 63 x 8 scans.
inline std::string CraftManyScanJpeg(std::uint16_t width, std::uint16_t height, int scans) {
  std::string out = "\xFF\xD8";
  const auto segment = [&](char marker, const std::string& body) {
    out += '\xFF';
    out += marker;
    out += static_cast<char>((body.size() + 2) >> 8);
    out += static_cast<char>((body.size() + 2) & 0xFF);
    out += body;
  };
  segment('\xDB', std::string(1, '\0') + std::string(64, '\x01'));
  segment('\xC2',
          {'\x08', static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
           static_cast<char>(width >> 8), static_cast<char>(width & 0xFF), '\x01', '\x01', '\x11', '\0'});
  // DC: one code, a single 0 bit, for a difference of 0. AC: fifteen codes of 4 bits, code r for
  // a run of 2^r + (r more bits) empty blocks.
  std::string tables = {'\x00', '\x01'};
  tables += std::string(15, '\0') + '\x00' + '\x10' + std::string(3, '\0') + '\x0F' + std::string(12, '\0');
  for (int r = 0; r < 15; ++r) tables += static_cast<char>(r << 4);
  segment('\xC4', tables);
  const std::uint64_t blocks = std::uint64_t{(width + 7u) / 8u} * ((height + 7u) / 8u);
  const auto scan = [&](int ss, int se, int ah, int al) {
    segment('\xDA', {'\x01', '\x01', '\x00', static_cast<char>(ss), static_cast<char>(se),
                     static_cast<char>(ah << 4 | al)});
    std::uint32_t bits = 0;
    int held = 0;
    const auto put = [&](std::uint32_t value, int count) {
      for (int i = count - 1; i >= 0; --i) {
        bits = bits << 1 | ((value >> i) & 1);
        if (++held == 8) {
          out += static_cast<char>(bits);
          if (bits == 0xFF) out += '\0';  // a stuffed byte, so that no marker is read in the data
          bits = 0;
          held = 0;
        }
      }
    };
    if (ss == 0) {
      for (std::uint64_t i = 0; i < blocks; ++i) put(0, 1);
    } else {
      for (std::uint64_t left = blocks; left > 0;) {
        const std::uint64_t run = std::min<std::uint64_t>(left, 32767);
        int r = 0;
        while ((std::uint64_t{2} << r) <= run) ++r;
        put(static_cast<std::uint32_t>(r), 4);
        put(static_cast<std::uint32_t>(run - (std::uint64_t{1} << r)), r);
        left -= run;
      }
    }
    if (held > 0) put(0xFF, 8 - held);  // ones to the end of the byte
  };
  scan(0, 0, 0, 0);
  int written = 1;
  for (int band = 1; band <= 63 && written < scans; ++band) {
    scan(band, band, 0, 7);
    ++written;
    for (int bit = 7; bit > 0 && written < scans; --bit, ++written) scan(band, band, bit, bit - 1);
  }
  out += "\xFF\xD9";
  return out;
}

}  // namespace tmtest
