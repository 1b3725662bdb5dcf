// Pictures read through Qt: one whose decode would pass the memory limit or the work budget is refused
// before a pixel is decoded, and says why; an ordinary one opens, and its rows are handed out whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/crafted_png_jpeg.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::NoPicture;

namespace {

constexpr std::uint32_t kFacebookBlue = 0x3B5998;

// A TIFF's one strip, deflated: flat, so that even a large picture makes a small file.
std::string FlatTiff(std::uint32_t width, std::uint32_t height, int samples) {
  const std::string strip =
      tmtest::crafted::Deflate(std::size_t{width} * samples, height, tmtest::crafted::FlatRow);
  return tmtest::CraftTiff(width, height, samples, 8, tmtest::TiffStrip::kDeflate, strip);
}

// A small RGB TIFF of raw samples whose directory edit changes, as libtiff must read it. Its
// BitsPerSample is one value, which libtiff takes for any number of samples.
std::string RgbTiff(const std::function<void(std::vector<tmtest::TiffEntry>&)>& edit) {
  return tmtest::CraftTiff(64, 64, 3, 8, tmtest::TiffStrip::kRaw, std::string(64 * 64 * 3, '\0'),
                           [&](std::vector<tmtest::TiffEntry>& entries) {
                             for (tmtest::TiffEntry& e : entries)
                               if (e.tag == 258) e = tmtest::TiffField(258, tmtest::kTiffShort, 8);
                             edit(entries);
                           });
}

// The directory with a tag's entry replaced.
std::function<void(std::vector<tmtest::TiffEntry>&)> Retyped(tmtest::TiffEntry entry) {
  return [entry](std::vector<tmtest::TiffEntry>& entries) {
    for (tmtest::TiffEntry& e : entries)
      if (e.tag == entry.tag) e = entry;
  };
}

// The directory with an entry ahead of all the others, so that a tag it repeats comes first.
std::function<void(std::vector<tmtest::TiffEntry>&)> First(tmtest::TiffEntry entry) {
  return [entry](std::vector<tmtest::TiffEntry>& entries) { entries.insert(entries.begin(), entry); };
}

// A GIF whose logical screen is far larger than its only frame, which is all Qt's reader tells.
std::string GifOnALargeScreen() {
  std::string gif = tmtest::CraftGif(16, 16, 0, true);
  for (int i : {6, 8}) {
    gif[static_cast<std::size_t>(i)] = static_cast<char>(8000 & 0xFF);
    gif[static_cast<std::size_t>(i) + 1] = static_cast<char>(8000 >> 8);
  }
  return gif;
}

std::string IcoHoldingPng() {
  const std::string png = tmtest::EncodePng(tmtest::PatternPicture(16, 16), tmtest::PngForm::kRgb);
  std::string ico;
  for (std::uint32_t v : {0u, 1u, 1u}) tmtest::crafted::Le16(ico, v);
  ico += {'\x10', '\x10', '\0', '\0'};
  tmtest::crafted::Le16(ico, 1);
  tmtest::crafted::Le16(ico, 32);
  tmtest::crafted::Le32(ico, static_cast<std::uint32_t>(png.size()));
  tmtest::crafted::Le32(ico, 22);
  return ico + png;
}

// Header and colours only: Qt's reader tells the size from the first line.
std::string XpmHeader(int width, int height) {
  return "/* XPM */\nstatic char *x[] = {\n\"" + std::to_string(width) + " " + std::to_string(height) +
         " 1 1\",\n\"a c #3B5998\",\n};\n";
}

// A TIFF's header and directory only, its one strip compressed by method (its bytes do not matter
// to the costing, which reads no further).
std::string TiffCompressedBy(std::uint32_t width, std::uint32_t height, int method) {
  return tmtest::CraftTiff(width, height, 3, 8, tmtest::TiffStrip::kRaw, "x",
                           Retyped(tmtest::TiffField(259, tmtest::kTiffShort, method)));
}

TEST(PictureReaderCost, QtFormatsPastTheLimitsAreRefusedBeforeDecoding) {
  tmtest::TempFolder folder;
  const std::vector<std::uint32_t> facebook_rows = [] {
    std::vector<std::uint32_t> rows(42, kFacebookBlue);
    rows.push_back(0xFFFFFF);
    return rows;
  }();
  const struct {
    const char* name;
    std::string bytes;
    const char* refusal;  // the reason given; empty for a file that is no picture; null when it opens
    int width, height;    // of a picture that opens
  } cases[] = {
      // A few bytes whose top rows match a site: decoding the rest took seconds.
      {"bmp 1 x 33000000", tmtest::CraftRleBmp(1, 33000000, facebook_rows),
       "the picture is too large to examine (1 x 33000000, bmp, 377.7 MiB to decode, more than the 256.0 MiB "
       "allowed)",
       0, 0},
      {"bmp 1 x 2000000", tmtest::CraftRleBmp(1, 2000000, facebook_rows), nullptr, 1, 2000000},
      // Keeps a copy of the screen beside the image: 8 bytes a pixel.
      {"gif 8000 x 8000, disposal 3", tmtest::CraftGif(8000, 8000, 3, false),
       "the picture is too large to examine (8000 x 8000, gif, 553.3 MiB to decode, more than the 256.0 MiB "
       "allowed)",
       0, 0},
      {"gif whose frame is small", GifOnALargeScreen(),
       "the picture is too large to examine (8000 x 8000, gif, 553.3 MiB to decode, more than the 256.0 MiB "
       "allowed)",
       0, 0},
      {"gif 4000 x 3000, disposal 3", tmtest::CraftGif(4000, 3000, 3, false), nullptr, 4000, 3000},
      // Refused whatever the strip holds: the header says enough.
      {"tiff 8000 x 8000 in one strip", tmtest::CraftTiff(8000, 8000, 4, 8, tmtest::TiffStrip::kDeflate, "x"),
       "the picture is too large to examine (8000 x 8000, tiff, 492.2 MiB to decode, more than the 256.0 MiB "
       "allowed)",
       0, 0},
      {"tiff 4000 x 3000 in one strip", FlatTiff(4000, 3000, 4), nullptr, 4000, 3000},
      // Refused by the work its scans may take.
      {"tiff of jpeg strips", tmtest::CraftTiff(3000, 3000, 3, 8, tmtest::TiffStrip::kJpeg, "\xFF\xD8"),
       "the picture is too large to examine (3000 x 3000, jpeg in tiff, 9.0 million pixels, more than the "
       "2.9 million allowed)",
       0, 0},
      {"tiff of many samples",
       tmtest::CraftTiff(64, 64, 7, 8, tmtest::TiffStrip::kRaw, std::string(64 * 64 * 7, '\0')),
       "the picture is too costly to examine (tiff of 7 samples of 8 bits a pixel)", 0, 0},
      // libtiff reads the first of a repeated tag, and a count in any integer type.
      {"tiff of 200 samples, then 3", RgbTiff(First(tmtest::TiffField(277, tmtest::kTiffShort, 200))),
       "the picture is too costly to examine (tiff of 200 samples of 8 bits a pixel)", 0, 0},
      {"tiff of 3 samples, then 200", RgbTiff([](std::vector<tmtest::TiffEntry>& entries) {
         entries.push_back(tmtest::TiffField(277, tmtest::kTiffShort, 200));
       }),
       nullptr, 64, 64},
      {"tiff of 40 samples typed sshort", RgbTiff(Retyped(tmtest::TiffField(277, tmtest::kTiffSshort, 40))),
       "the picture is too costly to examine (tiff of 40 samples of 8 bits a pixel)", 0, 0},
      {"tiff of 40 samples typed slong", RgbTiff(Retyped(tmtest::TiffField(277, tmtest::kTiffSlong, 40))),
       "the picture is too costly to examine (tiff of 40 samples of 8 bits a pixel)", 0, 0},
      {"tiff of 40 samples typed long8", RgbTiff(Retyped(tmtest::TiffField(277, tmtest::kTiffLong8, 40))),
       "the picture is too costly to examine (tiff of 40 samples of 8 bits a pixel)", 0, 0},
      {"tiff of 3 samples typed sbyte", RgbTiff(Retyped(tmtest::TiffField(277, tmtest::kTiffSbyte, 3))),
       nullptr, 64, 64},
      {"tiff of 32 bits a sample typed long",
       RgbTiff(Retyped(tmtest::TiffField(258, tmtest::kTiffLong, 32, 3))),
       "the picture is too costly to examine (tiff of 3 samples of 32 bits a pixel)", 0, 0},
      {"float tiff of 32 bits a sample, then 8",
       tmtest::CraftTiff(64, 64, 4, 8, tmtest::TiffStrip::kRaw, std::string(64 * 64 * 16, '\0'),
                         [](std::vector<tmtest::TiffEntry>& entries) {
                           entries.insert(entries.begin(), tmtest::TiffField(258, tmtest::kTiffShort, 32, 4));
                           entries.push_back(tmtest::TiffField(339, tmtest::kTiffShort, 3, 4));  // IEEE float
                         }),
       "the picture is too costly to examine (tiff of 4 samples of 32 bits a pixel)", 0, 0},
      {"tiff of jpeg strips, then none",
       tmtest::CraftTiff(3000, 3000, 3, 8, tmtest::TiffStrip::kRaw, "x",
                         First(tmtest::TiffField(259, tmtest::kTiffShort, 7))),
       "the picture is too large to examine (3000 x 3000, jpeg in tiff, 9.0 million pixels, more than the "
       "2.9 million allowed)",
       0, 0},
      {"tiff of a negative count of samples",
       RgbTiff(Retyped(tmtest::TiffField(277, tmtest::kTiffSshort, -3))), "", 0, 0},
      {"tiff that is only a header", std::string("II*\0\x08\0\0\0", 8) + std::string(40, '\xEE'), "", 0, 0},
      {"webp 8000 x 8000, lossy with alpha",
       tmtest::WithWebpSize(tmtest::LossyWebpWithAlpha(64, 64), 8000, 8000),
       "the picture is too large to examine (8000 x 8000, webp, 797.4 MiB to decode, more than the 256.0 MiB "
       "allowed)",
       0, 0},
      {"webp 300 x 200, lossy with alpha", tmtest::LossyWebpWithAlpha(300, 200), nullptr, 300, 200},
      // Within the memory limit, past the work budget: Qt's XPM reader takes 80 ns a pixel.
      {"xpm 3000 x 3000", XpmHeader(3000, 3000),
       "the picture is too large to examine (3000 x 3000, xpm, 9.0 million pixels, more than the 8.1 million "
       "allowed)",
       0, 0},
      // The colour table is read whole: 3.4 times the file in memory, some 50 ns a byte.
      {"xpm of 1000000 colours", tmtest::XpmOfColours(1000000),
       "the picture is too costly to examine (1 x 1, xpm, 18.0 MB of coded data, more than the 9.9 MB "
       "allowed)",
       0, 0},
      {"xpm of 1000 colours", tmtest::XpmOfColours(1000), nullptr, 1, 1},
      // The first frame's data is decoded to its end, however small the frame.
      {"gif of endless data", tmtest::GifOfEndlessData(92000000),
       "the picture is too costly to examine (1 x 1, gif, 92.0 MB of coded data, more than the 89.5 MB "
       "allowed)",
       0, 0},
      // Ordinary TIFFs of 25 million pixels are read within the limits; LZMA takes four times as long.
      {"tiff 5000 x 5000 uncompressed",
       tmtest::CraftTiff(5000, 5000, 3, 8, tmtest::TiffStrip::kRaw,
                         std::string(std::size_t{5000} * 5000 * 3, '\0')),
       nullptr, 5000, 5000},
      {"tiff 5000 x 5000 lzw", TiffCompressedBy(5000, 5000, 5), nullptr, 5000, 5000},
      {"tiff 5000 x 5000 packbits", TiffCompressedBy(5000, 5000, 32773), nullptr, 5000, 5000},
      {"tiff 5000 x 5000 lzma", TiffCompressedBy(5000, 5000, 34925),
       "the picture is too large to examine (5000 x 5000, tiff compressed by method 34925, 25.0 million "
       "pixels, "
       "more than the 12.8 million allowed)",
       0, 0},
      // Arithmetic-coded, its strip's data takes some twenty times as long as Huffman codes.
      {"tiff of an arithmetic jpeg strip",
       tmtest::CraftTiff(1200, 1200, 3, 8, tmtest::TiffStrip::kJpeg,
                         tmtest::CraftNoiseJpeg(1200, 1200, true, false)),
       "the picture is too costly to examine (1200 x 1200, arithmetic jpeg in tiff, work 130% of the most "
       "allowed)",
       0, 0},
      {"tiff of a huffman jpeg strip",
       tmtest::CraftTiff(1200, 1200, 3, 8, tmtest::TiffStrip::kJpeg,
                         tmtest::CraftNoiseJpeg(1200, 1200, false, false)),
       nullptr, 1200, 1200},
      // Qt's icon reader takes an uncompressed TGA for an icon of its own, then fails to read it.
      {"ico cut short",
       [] {
         const std::string ico = tmtest::EncodeWithQt(tmtest::PatternPicture(64, 64), "ico");
         return ico.substr(0, ico.size() * 6 / 10);
       }(),
       "the picture is cut short: its file ends inside the icon's first picture", 0, 0},
      {"tga", tmtest::CraftTga(64, 64, true),
       "the picture is of a kind that is not read (not an icon, though the icon reader took it for one)", 0,
       0},
      {"mng", tmtest::CraftMng(16, 16, tmtest::crafted::FlatRow),
       "the picture is too costly to examine (mng: its size is known only by decoding it)", 0, 0},
      {"ico holding a png", IcoHoldingPng(),
       "the picture is too costly to examine (ico holding a png: its size is known only by decoding it)", 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("picture", c.bytes);
    platform::PictureOpen picture = FolderItem(path).OpenAsPicture();
    if (c.refusal == nullptr) {
      ASSERT_NE(picture, nullptr) << picture.why().reason;
      EXPECT_EQ(picture->Width(), c.width);
      EXPECT_EQ(picture->Height(), c.height);
    } else {
      ASSERT_EQ(picture, nullptr) << picture->Width() << " x " << picture->Height();
      // A broken file is no picture, not a costly one: no "not read" line is owed for it.
      // One past the limits is too costly; one that no reader here can read whole is not read, and
      // says why.
      const std::string_view refusal = c.refusal;
      EXPECT_EQ(picture.why().kind, refusal.empty() ? NoPicture::Kind::kNotAPicture
                                    : refusal.find(" to examine (") != refusal.npos
                                        ? NoPicture::Kind::kTooCostly
                                        : NoPicture::Kind::kUnreadable);
      EXPECT_EQ(picture.why().reason, c.refusal);
    }
  }
}

// Rows a Qt reader keeps in fewer bits are handed out a band of rows at a time: every row keeps
// its own colours across the bands' edges.
TEST(PictureReaderCost, RowsConvertedInBandsKeepTheirColours) {
  tmtest::TempFolder folder;
  std::vector<std::uint32_t> rows;
  for (std::uint32_t y = 0; y < 200; ++y) rows.push_back(y * 0x010203u);
  const std::string path = folder.WriteFile("indexed", tmtest::CraftRleBmp(1000, 300, rows));
  platform::PictureOpen picture = FolderItem(path).OpenAsPicture();
  ASSERT_NE(picture, nullptr);
  for (int y = 0; y < 200; ++y) {
    ASSERT_EQ(picture->RGBSurface().Pixel(0, y), rows[static_cast<std::size_t>(y)]) << "row " << y;
    ASSERT_EQ(picture->RGBSurface().Pixel(999, y), rows[static_cast<std::size_t>(y)]) << "row " << y;
  }
}

}  // namespace
