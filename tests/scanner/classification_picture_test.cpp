// Classification of real picture files: only the top rows are decoded, and odd sizes are safe.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "platform/picture_decoded.h"
#include "platform/png_decoder.h"
#include "scanner/graphics_module.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_folder.h"

using GraphicsModule::Graphics_ClassifyPicture;
using platform::FolderItem;

namespace {

// Every site box reads as ticked, so no site is skipped and only the picture's pixels decide the
// label.
class AllTicked : public GraphicsModule::SiteSwitches {
 public:
  bool IsTicked(int) const override { return true; }
};

// The top of a facebook page: blue bar, then white.
tmtest::RgbPicture FacebookPage(int width, int height) {
  tmtest::RgbPicture page = tmtest::PatternPicture(width, height, 3);
  // Rows 0–39 get the blue bar and rows 40–47 white; every row from 48 down keeps the pattern.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < width; ++x) page.at(x, y) = y < 40 ? 0x3B5998 : 0xFFFFFF;
  return page;
}

std::int32_t DecodedRows(platform::Picture& picture) {
  // The reference cast throws std::bad_cast if the opener returned some other Picture type, so the
  // test fails instead of reading a wrong count.
  return dynamic_cast<platform::DecodedPicture&>(picture).DecodedRows();
}

TEST(ClassifyPicture, TallPreviewIsClassifiedFromItsTopRowsAlone) {
  tmtest::TempFolder folder;
  const tmtest::RgbPicture page = FacebookPage(1024, 3000);
  const struct {
    const char* name;
    std::string bytes;
    bool jpeg_decoder;
  } cases[] = {
      {"page.jpeg", EncodeJpeg(page, tmtest::JpegForm::kYuv420), true},
      {"page.png", EncodePng(page, tmtest::PngForm::kRgb), false},
      {"page.jpg", EncodeJpeg(page, tmtest::JpegForm::kProgressive), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderItem item(folder.WriteFile(c.name, c.bytes));
    // Only the first case goes through OpenAsJPEGMBS; the PNG and progressive JPEG use the item's
    // own opener.
    std::shared_ptr<platform::Picture> picture =
        c.jpeg_decoder ? platform::OpenAsJPEGMBS(item) : item.OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Graphics_ClassifyPicture(AllTicked(), *picture), "facebook");
    // Rows 0 through 72 make 73, so a decoder that stops at the deepest rule row passes, while one
    // that decodes the full 3000 rows fails.
    EXPECT_LE(DecodedRows(*picture), 73) << "the rules reach down to row 72 only";
  }
}

// Each row of an interlaced picture is final only after the last pass, so each reading of it
// inflates the whole stream; the classification takes all the rows it reaches from one reading.
TEST(ClassifyPicture, InterlacedPreviewIsInflatedOnce) {
  tmtest::TempFolder folder;
  const FolderItem item(
      folder.WriteFile("page.png", EncodePng(FacebookPage(1024, 600), tmtest::PngForm::kRgb, true)));
  // RowsInflated is a process-wide counter, so each figure is taken as a difference; a full
  // reading of the image sets the bar to stay under.
  std::int64_t before = platform::PngDecoder::RowsInflated();
  ASSERT_FALSE(item.OpenAsPicture()->FullImage().isNull());
  const std::int64_t one_reading = platform::PngDecoder::RowsInflated() - before;

  std::shared_ptr<platform::Picture> picture = item.OpenAsPicture();
  before = platform::PngDecoder::RowsInflated();
  EXPECT_EQ(Graphics_ClassifyPicture(AllTicked(), *picture), "facebook");
  EXPECT_LT(platform::PngDecoder::RowsInflated() - before, one_reading);
  // Here exactly 73 rows are expected: one reading yields every row the rules reach.
  EXPECT_EQ(DecodedRows(*picture), 73);
}

TEST(ClassifyPicture, PicturesSmallerThanTheRulesReachGiveNoLabel) {
  tmtest::TempFolder folder;
  // Includes 677x73, where a centre column lands on 0 and the deepest row is 72, plus degenerate
  // sizes like 1x1 and 2000x5.
  for (const auto& [w, h] : {std::pair{1, 1}, {3, 200}, {700, 20}, {677, 73}, {2000, 5}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Each size rewrites the same file name, so every case opens only its own bytes.
    const FolderItem item(
        folder.WriteFile("small.png", EncodePng(tmtest::PatternPicture(w, h), tmtest::PngForm::kRgb)));
    std::shared_ptr<platform::Picture> picture = item.OpenAsPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Graphics_ClassifyPicture(AllTicked(), *picture), "");
  }
}

}  // namespace
