// Bad input gives no picture, or a picture with only the rows that really decoded; never a crash
// or a wait.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <QImage>
#include <QImageReader>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::Picture;
using tmtest::JpegForm;
using tmtest::PngForm;

namespace {

std::shared_ptr<Picture> OpenEitherWay(const std::string& path, bool jpeg_decoder) {
  return jpeg_decoder ? platform::OpenAsJPEGMBS(FolderItem(path)) : FolderItem(path).OpenAsPicture();
}

std::uint32_t ReferencePixel(const std::string& bytes, int x, int y) {
  QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
  return image.pixel(x, y) & 0xFFFFFFu;
}

std::int32_t DecodedRows(const std::shared_ptr<Picture>& picture) {
  return dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows();
}

std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 0x9E3779B9u;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(PictureBadInput, FilesThatAreNoPictureGiveNone) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(32, 32);
  const std::string jpeg = EncodeJpeg(source, JpegForm::kYuv420);
  const std::string png = EncodePng(source, PngForm::kRgb);
  const struct {
    const char* name;
    std::string bytes;
    bool for_jpeg_decoder;
    bool for_general_reader;
  } cases[] = {
      {"empty", "", true, true},
      {"random bytes", RandomBytes(4096), true, true},
      {"png named jpeg", png, true, false},  // the general reader goes by content and reads it
      {"jpeg start only", jpeg.substr(0, 2), true, true},
      {"jpeg cut in its header", jpeg.substr(0, 100), true, true},
      {"png signature only", png.substr(0, 8), false, true},
      {"png cut in its header", png.substr(0, 20), false, true},
      {"text", "just some text, not a picture\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile(std::string(c.name) + ".jpeg", c.bytes);
    if (c.for_jpeg_decoder) {
      EXPECT_EQ(OpenEitherWay(path, true), nullptr);
    }
    if (c.for_general_reader) {
      EXPECT_EQ(OpenEitherWay(path, false), nullptr);
    }
  }
  // The general reader does read the PNG behind the wrong name.
  EXPECT_NE(FolderItem(folder / "png named jpeg.jpeg").OpenAsPicture(), nullptr);
}

TEST(PictureBadInput, EntriesThatAreNoRegularFileGiveNoneWithoutWaiting) {
  tmtest::TempFolder folder;
  const std::string png = EncodePng(tmtest::PatternPicture(8, 8), PngForm::kRgb);
  folder.WriteFile("real.png", png);
  ASSERT_EQ(::mkdir((folder / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);  // no writer: a blocking open would hang
  ASSERT_EQ(::symlink((folder / "missing").c_str(), (folder / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "loop_b").c_str(), (folder / "loop_a").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "loop_a").c_str(), (folder / "loop_b").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "real.png").c_str(), (folder / "link.png").c_str()), 0);

  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = folder / "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const char* name : {"folder", "fifo", "socket", "dangling", "loop_a", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenEitherWay(folder / name, true), nullptr);
    EXPECT_EQ(OpenEitherWay(folder / name, false), nullptr);
  }
  EXPECT_EQ(FolderItem("/dev/zero").OpenAsPicture(), nullptr);
  EXPECT_NE(FolderItem(folder / "link.png").OpenAsPicture(), nullptr) << "a link to a picture is followed";
  ::close(sock);
}

TEST(PictureBadInput, UnreadableFileGivesNone) {
  tmtest::TempFolder folder;
  const std::string path =
      folder.WriteFile("locked.jpeg", EncodeJpeg(tmtest::PatternPicture(8, 8), JpegForm::kYuv420));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads any file (root)";
  EXPECT_EQ(OpenEitherWay(path, true), nullptr);
  EXPECT_EQ(OpenEitherWay(path, false), nullptr);
}

// A file cut short, or damaged in its data: the rows before the damage stay, the rest are black.
// Reading a pixel of a row that never decoded makes the picture say it was not read whole.
TEST(PictureBadInput, DamagedDataKeepsTheRowsBeforeIt) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(64, 256, 11);
  const std::string jpeg = EncodeJpeg(source, JpegForm::kYuv420);
  const std::string png = EncodePng(source, PngForm::kRgb);
  std::string corrupt_png = png;
  corrupt_png[corrupt_png.size() / 2] ^= 0x55;  // inside the image data: its checksum no longer holds
  std::string corrupt_jpeg = jpeg;
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i) corrupt_jpeg[i] = '\xFF';
  const struct {
    const char* name;
    std::string intact;
    std::string damaged;
  } cases[] = {
      {"jpeg cut short", jpeg, jpeg.substr(0, jpeg.size() / 2)},
      {"jpeg overwritten", jpeg, corrupt_jpeg},
      {"png cut short", png, png.substr(0, png.size() / 2)},
      {"png corrupt", png, corrupt_png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("damaged", c.damaged);
    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr) << "the header is intact";
    EXPECT_EQ(picture->Width(), 64);
    EXPECT_EQ(picture->Height(), 256);
    for (int y : {0, 15, 40})
      EXPECT_EQ(picture->RGBSurface().Pixel(33, y), ReferencePixel(c.intact, 33, y)) << "row " << y;
    EXPECT_EQ(picture->RGBSurface().Pixel(33, 256), 0u);
    EXPECT_FALSE(picture->PassedOver()) << "every pixel asked for so far was read";
    EXPECT_EQ(picture->RGBSurface().Pixel(33, 255), 0u) << "the last row never decoded";
    const std::int32_t kept = DecodedRows(picture);
    ASSERT_TRUE(picture->PassedOver());
    EXPECT_EQ(picture->PassedOver()->kind, platform::NoPicture::Kind::kUnreadable);
    EXPECT_EQ(picture->PassedOver()->reason, "the picture's data could not be decoded past row " +
                                                 std::to_string(kept) + " of 256 (damaged or cut short)");
    EXPECT_EQ(picture->ReadError(), 0);
    EXPECT_GT(kept, 40);
    EXPECT_LT(kept, 256);
    const QImage full = picture->FullImage();
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(full.pixel(33, 0) & 0xFFFFFFu, ReferencePixel(c.intact, 33, 0));
    EXPECT_EQ(full.pixel(33, 255), 0xFF000000u);
    EXPECT_EQ(picture->RGBSurface().Pixel(33, 0), ReferencePixel(c.intact, 33, 0))
        << "same after the full decode";
  }
}

// Qt's BMP reader fills the rows a cut file lacks and reports success. BMP stores its rows from the
// bottom up, so a cut file lacks the top rows the classification reads: it is not examined, and
// says why. One stored top down keeps its top rows, and says so only of a row it lacks.
TEST(PictureBadInput, ABmpCutShortIsNotExaminedInSilence) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(1000, 400, 17);
  const std::string bottom_up = tmtest::EncodeWithQt(source, "bmp");
  ASSERT_EQ(bottom_up.size(), 54u + 400u * 3000u)
      << "24 bits a pixel, rows of 3000 bytes after a 54-byte header";
  std::string top_down = bottom_up.substr(0, 54);
  top_down[22] = '\x70';  // a height of -400
  top_down[23] = '\xFE';
  top_down[24] = top_down[25] = '\xFF';
  for (int row = 399; row >= 0; --row) top_down += bottom_up.substr(54 + std::size_t(row) * 3000, 3000);
  const std::size_t cut = 54 + 240 * 3000 + 1234;  // 240 whole rows and part of another
  const struct {
    const char* name;
    std::string bytes;
    int rows_read;  // from the top, before the cut
  } cases[] = {
      {"bottom up", bottom_up.substr(0, cut), 0},
      {"top down", top_down.substr(0, cut), 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("cut.bmp", c.bytes);
    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr) << "its header is whole";
    EXPECT_EQ(picture->Height(), 400);
    for (int y = 0; y < c.rows_read; y += 60) EXPECT_EQ(picture->RGBSurface().Pixel(7, y), source.at(7, y));
    EXPECT_FALSE(picture->PassedOver());
    EXPECT_EQ(picture->RGBSurface().Pixel(7, c.rows_read), 0u) << "a row the file lacks is not made up";
    ASSERT_TRUE(picture->PassedOver());
    EXPECT_EQ(picture->PassedOver()->kind, platform::NoPicture::Kind::kUnreadable);
    EXPECT_EQ(picture->PassedOver()->reason,
              std::string("the picture is cut short: its file holds 240 of its 400 rows") +
                  (c.rows_read == 0 ? ", and BMP stores the top rows last" : ""));
  }
  const std::string whole = folder.WriteFile("whole.bmp", bottom_up);
  std::shared_ptr<Picture> picture = FolderItem(whole).OpenAsPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->RGBSurface().Pixel(7, 0), source.at(7, 0));
  EXPECT_EQ(picture->RGBSurface().Pixel(7, 399), source.at(7, 399));
  EXPECT_FALSE(picture->PassedOver());
}

// A GIF of width x height pixels, colour index (x + y) % 256 from a table where index i is
// ColourOfIndex(i), LZW-coded with a clear code before the table would widen its codes, so that
// every code is a literal of 9 bits.
std::uint32_t ColourOfIndex(int i) {
  return static_cast<std::uint32_t>(i * 0x010305 & 0xFFFFFF);
}
std::string LiteralGif(int width, int height) {
  std::string gif = "GIF89a";
  const auto word = [&gif](int value) {
    gif += static_cast<char>(value & 0xFF);
    gif += static_cast<char>(value >> 8);
  };
  word(width);
  word(height);
  gif += std::string("\xF7\x00\x00", 3);  // a global table of 256 colours
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = ColourOfIndex(i);
    gif += static_cast<char>(c >> 16);
    gif += static_cast<char>(c >> 8 & 0xFF);
    gif += static_cast<char>(c & 0xFF);
  }
  gif += '\x2C';
  word(0);
  word(0);
  word(width);
  word(height);
  gif += '\x00';
  gif += '\x08';  // codes for 8-bit indexes
  std::string data;
  std::uint32_t bits = 0;
  int held = 0;
  const auto code = [&](int value) {
    bits |= static_cast<std::uint32_t>(value) << held;
    for (held += 9; held >= 8; held -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
  };
  int since_clear = 0;
  code(256);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (++since_clear == 200) {
        code(256);
        since_clear = 1;
      }
      code((x + y) % 256);
    }
  }
  code(257);
  if (held > 0) data += static_cast<char>(bits & 0xFF);
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    gif += static_cast<char>(block.size());
    gif += block;
  }
  gif += '\x00';
  gif += '\x3B';
  return gif;
}

// Qt's GIF reader, too, fills in the rows of a frame whose data the file ends inside, and reports
// success. Which rows it made up cannot be told without decoding the data, so the picture says it
// is cut short: unless the rows that did decode give a label, it was not examined.
TEST(PictureBadInput, AGifCutShortIsNotExaminedInSilence) {
  tmtest::TempFolder folder;
  const std::string whole = LiteralGif(300, 200);
  const std::string path = folder.WriteFile("whole.gif", whole);
  std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->RGBSurface().Pixel(7, 0), ColourOfIndex(7));
  EXPECT_EQ(picture->RGBSurface().Pixel(299, 199), ColourOfIndex((299 + 199) % 256));
  EXPECT_FALSE(picture->PassedOver());

  for (const std::size_t cut :
       {whole.size() / 2, whole.size() - 3}) {  // mid-data; before its last block ends
    SCOPED_TRACE(cut);
    const std::string cut_path = folder.WriteFile("cut.gif", whole.substr(0, cut));
    std::shared_ptr<Picture> cut_picture = FolderItem(cut_path).OpenAsPicture();
    ASSERT_NE(cut_picture, nullptr) << "its header is whole";
    EXPECT_EQ(cut_picture->RGBSurface().Pixel(7, 0), ColourOfIndex(7)) << "the rows it holds still read";
    ASSERT_TRUE(cut_picture->PassedOver());
    EXPECT_EQ(cut_picture->PassedOver()->kind, platform::NoPicture::Kind::kUnreadable);
    EXPECT_EQ(cut_picture->PassedOver()->reason.rfind("the picture is cut short: ", 0), 0u)
        << cut_picture->PassedOver()->reason;
  }
  // The data whole and only the trailer missing: every row is in the file.
  const std::string no_trailer = folder.WriteFile("no-trailer.gif", whole.substr(0, whole.size() - 1));
  std::shared_ptr<Picture> untrailed = FolderItem(no_trailer).OpenAsPicture();
  ASSERT_NE(untrailed, nullptr);
  EXPECT_EQ(untrailed->RGBSurface().Pixel(299, 199), ColourOfIndex((299 + 199) % 256));
  EXPECT_FALSE(untrailed->PassedOver());
}

// A progressive or interlaced picture has no final row until its data is complete.
TEST(PictureBadInput, CutShortWithoutAnyFinalRowGivesABlackPicture) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(64, 64, 13);
  const std::string progressive = EncodeJpeg(source, JpegForm::kProgressive);
  const std::string interlaced = EncodePng(source, PngForm::kRgb, true);
  const std::string cuts[] = {progressive.substr(0, progressive.size() / 3),
                              interlaced.substr(0, interlaced.size() / 3)};
  for (const std::string& bytes : cuts) {
    const std::string path = folder.WriteFile("cut", bytes);
    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 64);
    EXPECT_EQ(picture->RGBSurface().Pixel(10, 0), 0u);
    ASSERT_TRUE(picture->PassedOver()) << "its top row was asked for and never decoded";
    EXPECT_EQ(picture->PassedOver()->reason,
              "the picture's data could not be decoded (damaged, cut short, or refused by its reader)");
    EXPECT_TRUE(picture->FullImage().isNull());
  }
}

// So many scans could keep the decoder busy for hours; past 500 the file is refused before any is
// decoded, as libjpeg-turbo advises for files from outside, and the reason gives the limit.
TEST(PictureBadInput, JpegWithTooManyScansIsRefusedBeforeDecoding) {
  tmtest::TempFolder folder;
  const std::string path =
      folder.WriteFile("scans.jpeg", EncodeJpeg(tmtest::PatternPicture(16, 16), JpegForm::kManyScans));
  ASSERT_FALSE(QImage(QString::fromStdString(path)).isNull()) << "the file itself is valid";
  platform::PictureOpen picture = platform::OpenAsJPEGMBS(FolderItem(path));
  ASSERT_EQ(picture, nullptr);
  EXPECT_EQ(
      picture.why().reason,
      "the picture is too costly to examine (16 x 16, progressive, more than 500 scans, the most allowed)");
}

// Headers that claim far more than the file holds: the top rows still classify, a full decode
// is refused, and nothing near the claimed size is ever allocated.
TEST(PictureBadInput, HugeHeaderStillGivesItsTopRows) {
  tmtest::TempFolder folder;
  tmtest::RgbPicture top(65535, 80, 0xFFFFFF);
  top.at(0, 0) = 0x3B5998;
  top.at(32767 - 339, 25) = 0x33CCFF;
  top.at(65534, 79) = 0x123456;
  const std::string png =
      folder.WriteFile("huge.png", tmtest::WithPngHeight(EncodePng(top, PngForm::kRgb), 65535));

  tmtest::RgbPicture jpeg_top(65500, 96, 0xFFFFFF);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) jpeg_top.at(x, y) = 0x3B5998;
  const std::string jpeg = folder.WriteFile(
      "huge.jpeg", tmtest::WithJpegHeight(EncodeJpeg(jpeg_top, JpegForm::kYuv444, 100), 65500));

  for (const std::string& path : {png, jpeg}) {
    SCOPED_TRACE(path);
    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Height(), picture->Width());
    EXPECT_GE(picture->Width(), 65500);
    const std::uint32_t corner = picture->RGBSurface().Pixel(0, 0);
    EXPECT_LE(std::abs(tmtest::Red(corner) - 0x3B), 2);
    EXPECT_LE(std::abs(tmtest::Blue(corner) - 0x98), 2);
    EXPECT_EQ(picture->RGBSurface().Pixel(100, 72), 0xFFFFFFu);
    EXPECT_TRUE(picture->FullImage().isNull()) << "far above the memory limit";
    EXPECT_EQ(picture->RGBSurface().Pixel(5, 60000), 0u);
  }
  std::shared_ptr<Picture> picture = FolderItem(png).OpenAsPicture();
  EXPECT_EQ(picture->RGBSurface().Pixel(32767 - 339, 25), 0x33CCFFu);
  EXPECT_EQ(picture->RGBSurface().Pixel(65534, 79), 0x123456u);

  // Past libjpeg-turbo's largest side (65500) the header itself is refused.
  const std::string too_big = folder.WriteFile(
      "too_big.jpeg",
      tmtest::WithJpegHeight(EncodeJpeg(tmtest::PatternPicture(16, 16), JpegForm::kYuv420), 65535));
  EXPECT_EQ(platform::OpenAsJPEGMBS(FolderItem(too_big)), nullptr);
}

}  // namespace
