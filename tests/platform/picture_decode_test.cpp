// Pictures decoded row by row give exactly the pixels of a full decode, in every form read.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QImage>
#include <QImageReader>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "platform/picture_file.h"
#include "platform/png_decoder.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::Picture;
using tmtest::JpegForm;
using tmtest::PngForm;

namespace {

// Qt's own full decode of the file, as straight ARGB so the stored colours survive.
QImage ReferenceDecode(const std::string& path) {
  // QImageReader picks the format from the file's content. The result is the reference that every
  // test below compares against.
  QImageReader reader(QString::fromStdString(path));
  // With auto-transform off, Qt does not rotate or flip the image by any orientation stored in the
  // file. Its rows then stay in the stored order that the picture under test is compared against.
  reader.setAutoTransform(false);
  // In ARGB32, pixel() gives 0xAARRGGBB. Each comparison masks this with 0xFFFFFF, because the
  // picture's surface gives 24-bit colours with no alpha.
  return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Counts the pixels where the picture differs from the reference, naming the first.
::testing::AssertionResult SamePixels(Picture& picture, const QImage& reference) {
  // The size is checked first and returns at once on a mismatch, so the loop below never asks
  // either image for a pixel outside its bounds.
  if (picture.Width() != reference.width() || picture.Height() != reference.height())
    return ::testing::AssertionFailure() << "size " << picture.Width() << "x" << picture.Height() << " vs "
                                         << reference.width() << "x" << reference.height();
  // differences counts every mismatching pixel, and first keeps the text for the earliest one in
  // row order.
  int differences = 0;
  std::string first;
  for (int y = 0; y < reference.height(); ++y) {
    for (int x = 0; x < reference.width(); ++x) {
      const std::uint32_t want = reference.pixel(x, y) & 0xFFFFFFu;
      const std::uint32_t got = picture.RGBSurface().Pixel(x, y);
      // The post-increment makes the test true only for the first mismatch. For example,
      // mismatches at (3,0) and then (5,2) leave differences at 2 and first naming (3,0).
      if (got != want && differences++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(got) + " vs " +
                std::to_string(want);
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " pixels differ, first " << first;
}

::testing::AssertionResult SameImage(const QImage& image, const QImage& reference) {
  // A null image is checked first, because FullImage gives a null image when a full decode is
  // refused. Unlike SamePixels, this stops at the first differing pixel.
  if (image.isNull()) return ::testing::AssertionFailure() << "null image";
  if (image.size() != reference.size()) return ::testing::AssertionFailure() << "size differs";
  for (int y = 0; y < reference.height(); ++y)
    for (int x = 0; x < reference.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) != (reference.pixel(x, y) & 0xFFFFFFu))
        return ::testing::AssertionFailure() << "differs at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// A reference dynamic_cast throws std::bad_cast, instead of giving null, if the picture is not a
// DecodedPicture.
std::int32_t DecodedRows(const std::shared_ptr<Picture>& picture) {
  return dynamic_cast<platform::DecodedPicture&>(*picture).DecodedRows();
}

// A captureless lambda converts to this plain function pointer, so each entry of kForms is just a
// name for the trace and an encoder.
struct Form {
  const char* name;
  std::string (*encode)(const tmtest::RgbPicture&);
};

// Odd sizes, so that partial blocks at the right and bottom edges are covered.
const Form kForms[] = {
    {"jpeg 4:2:0", [](const tmtest::RgbPicture& p) { return EncodeJpeg(p, JpegForm::kYuv420); }},
    {"jpeg 4:4:4", [](const tmtest::RgbPicture& p) { return EncodeJpeg(p, JpegForm::kYuv444); }},
    {"jpeg progressive", [](const tmtest::RgbPicture& p) { return EncodeJpeg(p, JpegForm::kProgressive); }},
    {"jpeg grey", [](const tmtest::RgbPicture& p) { return EncodeJpeg(p, JpegForm::kGrey); }},
    {"jpeg cmyk", [](const tmtest::RgbPicture& p) { return EncodeJpeg(p, JpegForm::kCmyk); }},
    {"png rgb", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kRgb); }},
    {"png rgba", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kRgba); }},
    {"png palette", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kPalette); }},
    {"png grey", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kGrey); }},
    {"png grey alpha", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kGreyAlpha); }},
    {"png grey 16", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kGrey16); }},
    {"png rgb 16", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kRgb16); }},
    {"png interlaced", [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kRgb, true); }},
    {"png interlaced palette",
     [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kPalette, true); }},
    {"png interlaced rgb 16",
     [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kRgb16, true); }},
    {"png interlaced grey alpha",
     [](const tmtest::RgbPicture& p) { return EncodePng(p, PngForm::kGreyAlpha, true); }},
    {"bmp", [](const tmtest::RgbPicture& p) { return tmtest::EncodeWithQt(p, "bmp"); }},
    {"tiff", [](const tmtest::RgbPicture& p) { return tmtest::EncodeWithQt(p, "tiff"); }},
};

// Each form of one 61 x 45 pattern is written to the same path in turn and compared with Qt's
// decode, both pixel by pixel and as a full image.
TEST(PictureDecode, EveryFormMatchesAFullDecode) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(61, 45, 7);
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string path = folder.WriteFile("picture", form.encode(source));
    const QImage reference = ReferenceDecode(path);
    ASSERT_FALSE(reference.isNull());

    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 61);
    EXPECT_EQ(picture->Height(), 45);
    // SamePixels decodes row by row first, so the FullImage on the next line follows a finished
    // row-by-row decode. The fresh picture below checks FullImage as the first request.
    EXPECT_TRUE(SamePixels(*picture, reference));
    EXPECT_TRUE(SameImage(picture->FullImage(), reference));

    // A fresh picture whose first request is the full image gives the same.
    EXPECT_TRUE(SameImage(FolderItem(path).OpenAsPicture()->FullImage(), reference));
  }
}

TEST(PictureDecode, JpegDecoderReadsJpegWhateverItsName) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(40, 33, 3);
  // The name says PNG but the bytes are JPEG. OpenAsJPEGMBS is expected to decode them anyway,
  // going by content.
  const std::string path = folder.WriteFile("photo.png", EncodeJpeg(source, JpegForm::kYuv420));
  std::shared_ptr<Picture> picture = platform::OpenAsJPEGMBS(FolderItem(path));
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(SamePixels(*picture, ReferenceDecode(path)));
}

TEST(PictureDecode, PixelsAreReadFromTheTopDownOnlyAsFarAsAsked) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(300, 2000, 5);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"jpeg", EncodeJpeg(source, JpegForm::kYuv420)},
      {"jpeg 4:4:4", EncodeJpeg(source, JpegForm::kYuv444)},
      {"png", EncodePng(source, PngForm::kRgb)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.WriteFile(std::string("tall.") + c.name, c.bytes);
    const QImage reference = ReferenceDecode(path);
    std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Height(), 2000);
    // Opening reads only the header, which gives the 2000-row height without decoding any row.
    EXPECT_EQ(DecodedRows(picture), 0) << "the header alone gives the size";
    // Asking for a pixel in row 72 decodes rows 0 through 72 from the top, which is 73 rows.
    EXPECT_EQ(picture->RGBSurface().Pixel(17, 72), reference.pixel(17, 72) & 0xFFFFFFu);
    EXPECT_EQ(DecodedRows(picture), 73);
    // Row 3 lies inside the 73 rows already decoded, so the count stays at 73.
    EXPECT_EQ(picture->RGBSurface().Pixel(299, 3), reference.pixel(299, 3) & 0xFFFFFFu);
    EXPECT_EQ(DecodedRows(picture), 73) << "rows already decoded are kept";
    // FullImage decodes the remaining 1927 rows, bringing the count to 2000.
    EXPECT_TRUE(SameImage(picture->FullImage(), reference));
    EXPECT_EQ(DecodedRows(picture), 2000);
    EXPECT_EQ(picture->RGBSurface().Pixel(5, 1999), reference.pixel(5, 1999) & 0xFFFFFFu);
  }
}

// Read row by row without a word on how far, an interlaced picture takes a few readings of its
// stream, each keeping at least as many rows again; damage in the last pass keeps the rows it
// had finished, in whichever reading they fall.
TEST(PictureDecode, InterlacedPngReadRowByRow) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture source = tmtest::PatternPicture(61, 45, 9);
  const std::string bytes = EncodePng(source, PngForm::kRgba, true);
  const std::string whole = folder.WriteFile("whole.png", bytes);
  // Keeping 15/16 of the bytes (for example, 15000 of 16000) puts the cut inside the last part of
  // the stream. That is where the last interlace pass lies.
  const std::string cut = folder.WriteFile("cut.png", bytes.substr(0, bytes.size() * 15 / 16));
  const QImage reference = ReferenceDecode(whole);
  EXPECT_TRUE(SamePixels(*FolderItem(whole).OpenAsPicture(), reference));

  std::shared_ptr<Picture> damaged = FolderItem(cut).OpenAsPicture();
  ASSERT_NE(damaged, nullptr);
  // Only the first pixel of each row is asked for, top down, with no ExpectRows. This drives the
  // repeated readings that the test's comment describes.
  for (int y = 0; y < 45; ++y) damaged->RGBSurface().Pixel(0, y);
  const std::int32_t kept = DecodedRows(damaged);
  // Earlier passes give back more than 14 whole rows, but the cut stops short of all 45.
  EXPECT_GT(kept, 14);
  EXPECT_LT(kept, 45);
  for (int y = 0; y < kept; ++y)
    EXPECT_EQ(damaged->RGBSurface().Pixel(60, y), reference.pixel(60, y) & 0xFFFFFFu) << "row " << y;
  // The bottom row was never decoded, so it reads as black.
  EXPECT_EQ(damaged->RGBSurface().Pixel(3, 44), 0u);
}

// Every reading of an interlaced stream inflates it to the end, so the rows said to be expected
// come from one reading, whatever order their pixels are read in.
TEST(PictureDecode, InterlacedPngIsInflatedOnceForTheRowsExpected) {
  tmtest::TempFolder folder;
  const std::string path =
      folder.WriteFile("interlaced.png", EncodePng(tmtest::PatternPicture(64, 300, 4), PngForm::kRgb, true));
  const QImage reference = ReferenceDecode(path);
  // RowsInflated is a process-wide counter, so inflated_by takes the difference across work. This
  // gives the cost of that work alone, whatever ran before it.
  const auto inflated_by = [](const std::function<void()>& work) {
    const std::int64_t before = platform::PngDecoder::RowsInflated();
    work();
    return platform::PngDecoder::RowsInflated() - before;
  };
  const std::int64_t one_reading =
      inflated_by([&] { EXPECT_TRUE(SameImage(FolderItem(path).OpenAsPicture()->FullImage(), reference)); });
  // The seven Adam7 passes of a 300-row picture together hold more than 300 reduced rows, so one
  // whole reading counts more than the height.
  EXPECT_GT(one_reading, 300);

  std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
  // Announced before any pixel is read, the 73 rows let a single reading of the stream keep them
  // all.
  picture->ExpectRows(73);
  const std::int64_t expected_rows = inflated_by([&] {
    // The rows are asked out of order, with 72 twice. All of them fall within the announced 73, so
    // no second reading follows.
    for (int y : {30, 72, 5, 0, 41, 72})
      EXPECT_EQ(picture->RGBSurface().Pixel(17, y), reference.pixel(17, y) & 0xFFFFFFu) << "row " << y;
  });
  EXPECT_EQ(DecodedRows(picture), 73);
  EXPECT_LT(expected_rows, one_reading) << "the last pass ends after row 72";
  EXPECT_GT(expected_rows, one_reading / 2) << "the passes before it go through every row";
  // Keeping 73 rows spares nothing: the full image still costs exactly one more complete reading.
  EXPECT_EQ(inflated_by([&] { EXPECT_TRUE(SameImage(picture->FullImage(), reference)); }), one_reading);

  // Read row by row with no rows expected, the readings double what they keep: a few, not 300.
  std::shared_ptr<Picture> unexpected = FolderItem(path).OpenAsPicture();
  // Without ExpectRows, each reading keeps at least as many rows again as the one before. So
  // reaching row 299 takes a handful of readings, bounded here at ten.
  const std::int64_t row_by_row = inflated_by([&] {
    for (int y = 0; y < 300; ++y) unexpected->RGBSurface().Pixel(0, y);
  });
  EXPECT_LE(row_by_row, 10 * one_reading);
  EXPECT_TRUE(SameImage(unexpected->FullImage(), reference));
}

TEST(PictureDecode, PlacesOutsideThePictureAreOpaqueBlack) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture white(20, 10, 0xFFFFFF);
  const std::string path = folder.WriteFile("white.png", EncodePng(white, PngForm::kRgb));
  std::shared_ptr<Picture> picture = FolderItem(path).OpenAsPicture();
  ASSERT_NE(picture, nullptr);
  platform::RGBSurface& surface = picture->RGBSurface();
  EXPECT_EQ(surface.Pixel(19, 9), 0xFFFFFFu);
  // The points sit one step past each edge and at the int32 extremes. At those extremes,
  // arithmetic such as x + 1 or y times the width would overflow.
  const std::int32_t places[][2] = {
      {-1, 0},  {-100, 5}, {20, 0},        {0, 10},        {0, -1},
      {19, 10}, {20, 9},   {INT32_MIN, 0}, {0, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  // Each point outside the picture gives kOutsideColour. The next line pins that value to 0, which
  // is black in 24-bit form.
  for (const auto& p : places) EXPECT_EQ(surface.Pixel(p[0], p[1]), platform::RGBSurface::kOutsideColour);
  EXPECT_EQ(platform::RGBSurface::kOutsideColour, 0u);
}

}  // namespace
