// The centre icon's mask: black shows, white hides, and a missing picture draws nothing.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/startup_window_icon.h"

using StartupWindowIcon::MaskedIcon;

namespace {

QImage Filled(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(MaskedIcon, BlackShowsWhiteHidesAndGreyLetsThroughInPart) {
  const QImage icon = Filled(3, 1, QColor(200, 40, 10));
  QImage mask = Filled(3, 1, Qt::black);
  mask.setPixel(1, 0, qRgb(255, 255, 255));
  mask.setPixel(2, 0, qRgb(128, 128, 128));

  const QImage masked = MaskedIcon(icon, mask);
  ASSERT_EQ(masked.size(), icon.size());
  EXPECT_EQ(masked.pixelColor(0, 0), QColor(200, 40, 10));
  EXPECT_EQ(masked.pixelColor(1, 0).alpha(), 0);
  EXPECT_NEAR(masked.pixelColor(2, 0).alpha(), 127, 2);
  EXPECT_NEAR(masked.pixelColor(2, 0).red(), 200, 3) << "the colour itself is kept";
}

TEST(MaskedIcon, AMaskOfAnotherSizeIsLaidFromTheTopLeftUnscaled) {
  const QImage icon = Filled(4, 4, Qt::blue);

  // A smaller white mask hides only what it covers; the rest of the icon shows.
  const QImage small = MaskedIcon(icon, Filled(2, 2, Qt::white));
  ASSERT_EQ(small.size(), QSize(4, 4));
  EXPECT_EQ(small.pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(small.pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(small.pixelColor(3, 0), QColor(Qt::blue));

  // A larger mask is cut off at the icon's edges, not shrunk: its left half hides, its right shows.
  QImage large = Filled(8, 8, Qt::black);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) large.setPixel(x, y, qRgb(255, 255, 255));
  const QImage cut = MaskedIcon(icon, large);
  ASSERT_EQ(cut.size(), QSize(4, 4));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(cut.pixelColor(x, 2).alpha(), 0) << x;
}

TEST(MaskedIcon, AMissingIconOrMaskGivesNothingToDraw) {
  const QImage picture = Filled(2, 2, Qt::red);
  EXPECT_TRUE(MaskedIcon(QImage(), picture).isNull());
  EXPECT_TRUE(MaskedIcon(picture, QImage()).isNull());
  EXPECT_TRUE(MaskedIcon(QImage(), QImage()).isNull());
}

}  // namespace
