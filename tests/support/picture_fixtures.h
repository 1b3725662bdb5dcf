// Pictures made for tests and benchmarks: JPEG and PNG files in every form the decoders must read.
#pragma once
// Header-only so that the benchmarks, which do not link the test support library, can use it.

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace tmtest {

// Colours as 0x00RRGGBB, row by row.
struct RgbPicture {
  RgbPicture(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

inline int Red(std::uint32_t c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
inline int Green(std::uint32_t c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
inline int Blue(std::uint32_t c) {
  return static_cast<int>(c & 0xFF);
}

// Gradients, hard-edged blocks and noise, so that every row differs and compresses like a page.
inline RgbPicture PatternPicture(int w, int h, std::uint32_t variant = 1) {
  RgbPicture p(w, h);
  std::uint32_t state = variant * 2654435761u + 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state & 0x1F);
      const bool block = ((x / 37) + (y / 23)) % 3 == 0;
      const int r = block ? 0x3B : (x * 255 / (w > 1 ? w - 1 : 1));
      const int g = block ? 0x59 : ((y * 7) & 0xFF);
      const int b = ((x ^ y) + noise) & 0xFF;
      p.at(x, y) = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
    }
  }
  return p;
}

// kManyScans: grey, progressive, every coefficient band refined bit by bit: 631 scans.
// kProgressive444: progressive without subsampling, so that single pixels keep their colour.
// kArithmetic444: one scan without subsampling, arithmetic-coded instead of Huffman-coded.
enum class JpegForm {
  kYuv420,
  kYuv444,
  kProgressive,
  kGrey,
  kCmyk,
  kManyScans,
  kProgressive444,
  kArithmetic444
};

// libjpeg's compressor writing into memory, with the set-up and the hand-over of the bytes that
// every JPEG made here shares. A fixture that fails to encode ends the run (libjpeg's own error
// handler).
class JpegToMemory {
 public:
  JpegToMemory() {
    info.err = jpeg_std_error(&error_);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer_, &size_);
  }
  ~JpegToMemory() {
    jpeg_destroy_compress(&info);
    std::free(buffer_);
  }
  JpegToMemory(const JpegToMemory&) = delete;
  JpegToMemory& operator=(const JpegToMemory&) = delete;

  // Ends the compression and gives the file's bytes.
  std::string Finish() {
    jpeg_finish_compress(&info);
    return std::string(reinterpret_cast<const char*>(buffer_), size_);
  }

  jpeg_compress_struct info{};

 private:
  jpeg_error_mgr error_{};
  unsigned char* buffer_ = nullptr;
  unsigned long size_ = 0;
};

inline std::string EncodeJpeg(const RgbPicture& picture, JpegForm form, int quality = 90) {
  JpegToMemory jpeg;
  jpeg_compress_struct& info = jpeg.info;
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  int components = 3;
  info.in_color_space = JCS_RGB;
  if (form == JpegForm::kGrey || form == JpegForm::kManyScans) {
    components = 1;
    info.in_color_space = JCS_GRAYSCALE;
  } else if (form == JpegForm::kCmyk) {
    components = 4;
    info.in_color_space = JCS_CMYK;
  }
  info.input_components = components;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (form == JpegForm::kYuv444 || form == JpegForm::kProgressive444 || form == JpegForm::kArithmetic444)
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (form == JpegForm::kArithmetic444) info.arith_code = TRUE;
  if (form == JpegForm::kProgressive || form == JpegForm::kProgressive444) jpeg_simple_progression(&info);
  std::vector<jpeg_scan_info> scans;
  if (form == JpegForm::kManyScans) {
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int band = 1; band < 64; ++band) {
      scans.push_back({1, {0}, band, band, 0, 9});
      for (int bit = 9; bit > 0; --bit) scans.push_back({1, {0}, band, band, bit, bit - 1});
    }
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * components);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.at(x, y);
      JSAMPLE* out = &row[static_cast<std::size_t>(x) * components];
      if (components == 1) {
        out[0] = static_cast<JSAMPLE>(Green(c));
      } else if (components == 3) {
        out[0] = static_cast<JSAMPLE>(Red(c));
        out[1] = static_cast<JSAMPLE>(Green(c));
        out[2] = static_cast<JSAMPLE>(Blue(c));
      } else {  // inverted, as Adobe writes CMYK
        out[0] = static_cast<JSAMPLE>(Red(c));
        out[1] = static_cast<JSAMPLE>(Green(c));
        out[2] = static_cast<JSAMPLE>(Blue(c));
        out[3] = static_cast<JSAMPLE>(255 - (x & 0x3F));
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  return jpeg.Finish();
}

// Rewrites the height in a JPEG's frame header, so the header claims more rows than the data holds.
inline std::string WithJpegHeight(std::string jpeg, std::uint16_t height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      break;
    }
  }
  return jpeg;
}

enum class PngForm { kRgb, kRgba, kPalette, kGrey, kGreyAlpha, kGrey16, kRgb16 };

namespace detail {

inline void AppendPng(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
inline void FlushPng(png_structp) {}

// The palette form keeps 3 bits of red, 3 of green and 2 of blue: index RRRGGGBB.
inline int PaletteIndex(std::uint32_t c) {
  return (Red(c) & 0xE0) | ((Green(c) & 0xE0) >> 3) | (Blue(c) >> 6);
}

// One row in the given form. The 16-bit forms put another channel in the low byte, so that
// rounding to 8 bits is put to the test; the alpha forms sweep alpha through 0.
inline std::vector<png_byte> PngRow(const RgbPicture& picture, int y, PngForm form) {
  std::vector<png_byte> row;
  for (int x = 0; x < picture.width; ++x) {
    const std::uint32_t c = picture.at(x, y);
    const auto r = static_cast<png_byte>(Red(c)), g = static_cast<png_byte>(Green(c)),
               b = static_cast<png_byte>(Blue(c));
    const auto alpha = static_cast<png_byte>((x * 7 + y * 3) & 0xFF);
    switch (form) {
      case PngForm::kRgb:
        row.insert(row.end(), {r, g, b});
        break;
      case PngForm::kRgba:
        row.insert(row.end(), {r, g, b, alpha});
        break;
      case PngForm::kPalette:
        row.push_back(static_cast<png_byte>(PaletteIndex(c)));
        break;
      case PngForm::kGrey:
        row.push_back(g);
        break;
      case PngForm::kGreyAlpha:
        row.insert(row.end(), {g, alpha});
        break;
      case PngForm::kGrey16:
        row.insert(row.end(), {g, b});
        break;
      case PngForm::kRgb16:
        row.insert(row.end(), {r, b, g, r, b, g});
        break;
    }
  }
  return row;
}

inline void WritePngHeader(png_structp png, png_infop info, int width, int height, PngForm form,
                           bool interlaced) {
  int type = PNG_COLOR_TYPE_RGB, depth = 8;
  switch (form) {
    case PngForm::kRgb:
      break;
    case PngForm::kRgba:
      type = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
    case PngForm::kPalette:
      type = PNG_COLOR_TYPE_PALETTE;
      break;
    case PngForm::kGrey:
      type = PNG_COLOR_TYPE_GRAY;
      break;
    case PngForm::kGreyAlpha:
      type = PNG_COLOR_TYPE_GRAY_ALPHA;
      break;
    case PngForm::kGrey16:
      type = PNG_COLOR_TYPE_GRAY, depth = 16;
      break;
    case PngForm::kRgb16:
      depth = 16;
      break;
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (form == PngForm::kPalette) {
    png_color palette[256];
    png_byte transparency[256];
    for (int i = 0; i < 256; ++i) {
      palette[i] = {static_cast<png_byte>(i & 0xE0), static_cast<png_byte>((i << 3) & 0xE0),
                    static_cast<png_byte>((i & 0x03) << 6)};
      transparency[i] = static_cast<png_byte>(i * 5);  // some entries see-through, the colour stays
    }
    png_set_PLTE(png, info, palette, 256);
    png_set_tRNS(png, info, transparency, 256, nullptr);
  }
  png_write_info(png, info);
}

}  // namespace detail

inline std::string EncodePng(const RgbPicture& picture, PngForm form, bool interlaced = false) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, detail::AppendPng, detail::FlushPng);
  detail::WritePngHeader(png, info, picture.width, picture.height, form, interlaced);
  std::vector<std::vector<png_byte>> rows;
  std::vector<png_bytep> pointers;
  for (int y = 0; y < picture.height; ++y) rows.push_back(detail::PngRow(picture, y, form));
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());  // runs the interlace passes itself
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// The picture in a format that Qt writes ("bmp", "tiff", ...); empty when Qt cannot write it.
// compression, when not -1, is the writer's (for TIFF: 0 none, 1 LZW).
inline std::string EncodeWithQt(const RgbPicture& picture, const char* format, int compression = -1) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) image.setPixel(x, y, picture.at(x, y) | 0xFF000000u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (compression != -1) writer.setCompression(compression);
  if (!writer.write(image)) return std::string();
  return bytes.toStdString();
}

// The checksum that ends a PNG chunk, over its type and data.
inline std::uint32_t PngCrc(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Rewrites the height in a PNG's header (and the header's checksum), so the header claims more
// rows than the data holds.
inline std::string WithPngHeight(std::string png, std::uint32_t height) {
  // IHDR: length at 8, type at 12, width at 16, height at 20, checksum of type and data at 29.
  for (int i = 0; i < 4; ++i) png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  const std::uint32_t crc = PngCrc(std::string_view(png).substr(12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

}  // namespace tmtest
