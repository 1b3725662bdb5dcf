// Costly pictures: a raised stop ends any decode at its next check, and a picture whose top rows
// do not fit in the memory limit is passed over without the memory ever being taken.
#include <gtest/gtest.h>

#include <sys/resource.h>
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
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::Picture;
using tmtest::JpegForm;
using tmtest::PngForm;

namespace {

std::int32_t DecodedRows(const std::shared_ptr<Picture>& picture) {
  return dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows();
}

TEST(PictureStop, ARaisedStopEndsTheDecodeAtTheNextCheck) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(640, 1200, 8);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"jpeg", EncodeJpeg(source, JpegForm::kYuv420)},
      {"jpeg progressive", EncodeJpeg(source, JpegForm::kProgressive)},
      {"png", EncodePng(source, PngForm::kRgb)},
      {"png interlaced", EncodePng(source, PngForm::kRgb, true)},
      {"bmp", tmtest::EncodeWithQt(source, "bmp")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("picture", c.bytes);

    int checks = 0;
    std::shared_ptr<Picture> whole = FolderItem(path).OpenAsPicture([&] { return ++checks < 0; });
    ASSERT_NE(whole, nullptr);
    const QImage reference = whole->FullImage();
    ASSERT_FALSE(reference.isNull());
    EXPECT_FALSE(whole->Interrupted());
    EXPECT_GE(checks, 20) << "a decode of this size is checked often";

    // Raised halfway through the checks a whole decode makes.
    int asked = 0;
    std::shared_ptr<Picture> picture =
        FolderItem(path).OpenAsPicture([&, stop_at = checks / 2] { return ++asked >= stop_at; });
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->Interrupted());
    picture->FullImage();
    EXPECT_TRUE(picture->Interrupted());
    EXPECT_EQ(asked, checks / 2) << "never asked again once it said stop";
    const std::int32_t kept = DecodedRows(picture);
    EXPECT_LT(kept, 1200);
    if (kept > 0) {  // the rows finished before the stop are kept
      for (int y : {0, kept / 2, kept - 1})
        EXPECT_EQ(picture->RGBSurface().Pixel(320, y), reference.pixel(320, y) & 0xFFFFFFu) << "row " << y;
    }
    EXPECT_EQ(picture->RGBSurface().Pixel(320, 1199), 0u) << "the rows it did not reach are black";
    EXPECT_EQ(asked, checks / 2);

    EXPECT_EQ(FolderItem(path).OpenAsPicture([] { return true; }), nullptr) << "raised before the header";
  }
  EXPECT_EQ(platform::OpenAsJPEGMBS(FolderItem(folder / "picture"), [] { return true; }), nullptr);
}

// Runs work in a child process whose address space may grow by at most extra_bytes, so an
// allocation of more fails there; true when the work ran through.
bool RunsWithinMemory(std::int64_t extra_bytes, const std::function<void()>& work) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const pid_t child = ::fork();
  if (child == 0) {
    const rlim_t limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + extra_bytes);
    const rlimit cap{limit, limit};
    if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(2);
    work();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Headers that need more than the limit for their top 73 rows: a row of a million pixels takes
// 4 MB, and a progressive JPEG keeps every coefficient of the picture until its last scan. Where
// the header tells it (an interlaced picture is read whole for any row), the file is refused when
// it is opened; otherwise the picture says it was passed over.
TEST(PictureLimit, TopRowsBeyondTheLimitAreNeverDecoded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  tmtest::TempFolder folder;
  const tmtest::RgbPicture strip(1000000, 1, 0xFFFFFF);
  const tmtest::RgbPicture band(65500, 16, 0xFFFFFF);
  const struct {
    const char* name;
    std::string bytes;
    bool refused_at_open;
  } cases[] = {
      {"png", tmtest::WithPngHeight(EncodePng(strip, PngForm::kRgb), 1000), false},
      {"png interlaced", tmtest::WithPngHeight(EncodePng(strip, PngForm::kRgb, true), 1000), true},
      {"jpeg progressive", tmtest::WithJpegHeight(EncodeJpeg(band, JpegForm::kProgressive), 65500), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile("wide", c.bytes);
    EXPECT_TRUE(RunsWithinMemory(std::int64_t{64} << 20, [&] {
      const std::int64_t inflated = platform::PngDecoder::RowsInflated();
      platform::PictureOpen opened = FolderItem(path).OpenAsPicture();
      if (c.refused_at_open) {
        ASSERT_EQ(opened, nullptr);
        EXPECT_EQ(opened.why().kind, platform::NoPicture::Kind::kTooCostly);
        EXPECT_EQ(platform::PngDecoder::RowsInflated(), inflated);
        return;
      }
      std::shared_ptr<Picture> picture = std::move(opened);
      ASSERT_NE(picture, nullptr);
      EXPECT_GE(picture->Width(), 65500);
      picture->ExpectRows(73);
      for (int y = 0; y < 73; ++y) EXPECT_EQ(picture->RGBSurface().Pixel(0, y), 0u);
      EXPECT_EQ(DecodedRows(picture), 0);
      EXPECT_EQ(platform::PngDecoder::RowsInflated(), inflated);
      EXPECT_TRUE(picture->FullImage().isNull());
      EXPECT_FALSE(picture->Interrupted());
      ASSERT_TRUE(picture->PassedOver());
      EXPECT_EQ(
          picture->PassedOver()->reason,
          "the picture is too large to examine (1000000 x 1000, its top 73 rows 293.9 MiB to decode, more "
          "than the 256.0 MiB allowed)");
    }));
  }
}

}  // namespace
