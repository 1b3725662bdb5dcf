// Pictures read through Qt: their rows as they are handed out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;

namespace {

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
