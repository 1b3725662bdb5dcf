// Pictures made to be costly: opening and reading them takes little memory, and a Stop raised
// while a whole picture is decoded for display is answered and leaves nothing half done to show.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <QImage>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "platform/png_decoder.h"
#include "tests/support/crafted_png_jpeg.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::Picture;
using platform::PictureOpen;

namespace {

// The peak address space of this process, in bytes; it counts memory asked for and never
// touched, as a header's claim can make a library ask for.
std::int64_t PeakAddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string word;
  std::int64_t kib = -1;
  while (status >> word)
    if (word == "VmPeak:") status >> kib;
  return kib * 1024;
}

// How far work raises the peak address space, run in a child process so that nothing else this
// process did counts; -1 when the child fails.
std::int64_t PeakRise(const std::function<void()>& work) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int failures = result.total_part_count();  // earlier cases' too
    const std::int64_t before = PeakAddressSpace();
    work();
    const std::int64_t rise = result.total_part_count() > failures ? -1 : PeakAddressSpace() - before;
    const bool written = ::write(out[1], &rise, sizeof rise) == static_cast<ssize_t>(sizeof rise);
    ::_exit(written ? 0 : 1);
  }
  ::close(out[1]);
  std::int64_t rise = -1;
  if (child < 0 || ::read(out[0], &rise, sizeof rise) != static_cast<ssize_t>(sizeof rise)) rise = -1;
  ::close(out[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return rise;
}

// The JPEG with count zero bytes more at the end of its last scan's data, before its end marker.
std::string WithinItsScan(const std::string& jpeg, std::size_t count) {
  return jpeg.substr(0, jpeg.size() - 2) + std::string(count, '\0') + jpeg.substr(jpeg.size() - 2);
}

// What the classification does with a picture: the top 73 rows, then a pixel on the last of them.
void ReadTopRows(Picture& picture) {
  picture.ExpectRows(73);
  picture.RGBSurface().Pixel(0, 72);
}

TEST(PictureHostile, CostlyPicturesAreReadInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory mapped for a while";
#endif
  tmtest::TempFolder folder;
  const std::string png = EncodePng(tmtest::PatternPicture(64, 64), tmtest::PngForm::kRgb);
  const struct {
    const char* name;
    std::string bytes;
    bool opens;
  } cases[] = {
      // libpng would keep every text inflated: 40 of 7.9 MB.
      {"text bombs", tmtest::WithTextBombs(png, 40, 7900000), true},
      // libpng would ask for the 1.4 GB that the Exif chunk claims before finding the file ends.
      {"huge exif", tmtest::PngClaimingHugeExif(), false},
      {"huge interlaced", tmtest::PngClaiming(40000, 40000, true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("picture.png", c.bytes);
    const std::int64_t rise = PeakRise([&] {
      const std::int64_t inflated = platform::PngDecoder::RowsInflated();
      PictureOpen picture = FolderItem(path).OpenAsPicture();
      ASSERT_EQ(picture != nullptr, c.opens);
      if (picture) {
        ReadTopRows(*picture);
        EXPECT_FALSE(picture->FullImage().isNull());
      } else {
        EXPECT_EQ(platform::PngDecoder::RowsInflated(), inflated);
      }
    });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, std::int64_t{32} << 20);
  }
}

// The whole picture is decoded for the preview only when that stays within the work budget; its
// top rows classify all the same. An interlaced picture is read through once for its top rows and
// again for the whole picture, and this one's first reading fits the budget but the two together
// do not. An arithmetic-coded JPEG is weighed by its entropy data, from the start of its scan to the
// marker that ends it: this one's is long enough to take seconds, though its top rows take little.
TEST(PictureHostile, AFullImagePastTheWorkBudgetIsNotGiven) {
  tmtest::TempFolder folder;
  tmtest::RgbPicture blue(1000, 100, 0xFFFFFF);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 1000; ++x) blue.at(x, y) = 0x3B5998;
  const struct {
    const char* name;
    std::string bytes;
    std::uint32_t top_right;  // of row 72
  } cases[] = {
      {"png interlaced", tmtest::BlackInterlacedPng(120000, 200), 0},
      {"jpeg arithmetic", WithinItsScan(EncodeJpeg(blue, tmtest::JpegForm::kArithmetic444, 100), 32 << 20),
       0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("costly", c.bytes);
    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    ReadTopRows(*picture);
    EXPECT_EQ(picture->RGBSurface().Pixel(picture->Width() - 1, 72), c.top_right);
    EXPECT_FALSE(picture->PassedOver());
    const std::int64_t inflated = platform::PngDecoder::RowsInflated();
    const std::int32_t decoded = dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows();
#if !defined(__SANITIZE_ADDRESS__)
    const std::int64_t rise = PeakRise([&] { EXPECT_TRUE(picture->FullImage().isNull()); });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, std::int64_t{16} << 20) << "no row is set aside for an image that is not given";
#endif
    EXPECT_TRUE(picture->FullImage().isNull());
    EXPECT_EQ(platform::PngDecoder::RowsInflated(), inflated) << "the second reading is not begun";
    EXPECT_EQ(dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows(), decoded)
        << "no row is decoded for an image that is not given";
    EXPECT_FALSE(picture->Interrupted());
  }
}

// An interlaced picture is read through once for its top rows, so its weight follows the bytes a
// pixel is stored in: 20000 x 2000 opens in RGB, RGBA and 16-bit RGBA, and 30000 x 2000 in 16-bit
// RGBA is refused.
TEST(PictureHostile, WideInterlacedPicturesAreWeighedByTheirChannels) {
  tmtest::TempFolder folder;
  const struct {
    const char* name;
    std::uint32_t width;
    char depth, colour;
    bool opens;
  } cases[] = {{"rgb", 20000, 8, 2, true},
               {"rgba", 20000, 8, 6, true},
               {"rgba 16-bit", 20000, 16, 6, true},
               {"rgba 16-bit, wider", 30000, 16, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header = tmtest::BigEndian32(c.width) + tmtest::BigEndian32(2000) +
                               std::string{c.depth, c.colour, '\0', '\0', '\1'};
    const std::string png = "\x89PNG\r\n\x1A\n" + tmtest::PngChunk("IHDR", header) +
                            tmtest::PngChunk("IDAT", tmtest::Zlib(std::string(9, '\0'))) +
                            tmtest::PngChunk("IEND", "");
    const platform::PictureOpen picture = FolderItem(folder.WriteFile("wide.png", png)).OpenAsPicture();
    EXPECT_EQ(picture != nullptr, c.opens) << picture.why().reason;
  }
}

// Bytes appended after a JPEG's end marker are never decoded, so they weigh nothing: a picture of
// several arithmetic-coded scans, the costliest to decode a byte at a time, followed by megabytes
// of other bytes is examined and shown, as it is without them.
TEST(PictureHostile, BytesAfterTheEndOfAJpegAreNotItsCodedData) {
  tmtest::TempFolder folder;
  const std::string jpeg = tmtest::CraftNoiseJpeg(64, 64, true, true);
  std::string appended(8 << 20, '\0');
  for (std::size_t i = 0; i < appended.size(); ++i) appended[i] = static_cast<char>(i * 7919 % 251 + 5);
  for (const std::string& bytes : {jpeg, jpeg + appended, jpeg + "\xFF\xD8\xFF\xDA" + appended}) {
    SCOPED_TRACE(bytes.size());
    const std::string path = folder.WriteFile("appended.jpeg", bytes);
    platform::PictureOpen picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr) << picture.why().reason;
    ReadTopRows(*picture);
    EXPECT_FALSE(picture->PassedOver());
    EXPECT_FALSE(picture->FullImage().isNull());
  }
}

// The preview decodes the whole picture after the classification has read its top rows; a Stop
// raised then is answered between rows, whatever reads the format, and what was decoded is not
// shown. The stop signal counts the questions, so the test never waits for a clock.
TEST(PictureHostile, AStopDuringTheFullImageIsAnsweredAndNothingHalfDoneIsShown) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture tall = tmtest::PatternPicture(48, 3000, 5);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"bmp", tmtest::EncodeWithQt(tall, "bmp")},  // decoded whole in one call, then handed out by row
      {"png", EncodePng(tall, tmtest::PngForm::kRgb)},
      {"png interlaced", EncodePng(tall, tmtest::PngForm::kRgb, true)},
      {"jpeg", EncodeJpeg(tall, tmtest::JpegForm::kYuv420)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("tall", c.bytes);
    int asked = 0;
    std::shared_ptr<Picture> whole = FolderItem(path).OpenAsPicture([&] { return ++asked < 0; });
    ASSERT_NE(whole, nullptr);
    ReadTopRows(*whole);
    const int classifying = asked;
    ASSERT_FALSE(whole->FullImage().isNull());
    const int previewing = asked - classifying;
    EXPECT_GE(previewing, 100) << "the whole picture's rows ask as they go";

    int asked_again = 0;
    const int stop_at = classifying + previewing / 2;
    std::shared_ptr<Picture> picture =
        FolderItem(path).OpenAsPicture([&] { return ++asked_again >= stop_at; });
    ASSERT_NE(picture, nullptr);
    ReadTopRows(*picture);
    EXPECT_FALSE(picture->Interrupted());
    EXPECT_TRUE(picture->FullImage().isNull()) << "a picture cut short is not shown";
    EXPECT_TRUE(picture->Interrupted());
    EXPECT_EQ(asked_again, stop_at) << "never asked again once it said stop";
    EXPECT_TRUE(picture->FullImage().isNull());
    EXPECT_FALSE(picture->PassedOver()) << "a stop is no refusal";
  }
}

}  // namespace
