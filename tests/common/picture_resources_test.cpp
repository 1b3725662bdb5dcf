// Picture resources: every accessor finds its picture, and a held picture is read once and kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include <QImage>

#include "common/picture_resources.h"
#include "common/picture_resources_cache.h"
#include "tests/support/temp_folder.h"

namespace {

using PictureResources::HeldPicture;

// Checks the picture accessors and the HeldPicture cache behind them. Each PictureResources
// accessor must return a non-null image of a fixed size, and on a second call an image with the
// same cacheKey, which in Qt means shared image data and not a fresh decode. The HeldPicture tests
// point Get at a temporary folder. A missing or undecodable file yields a null image and is tried
// again on the next call, while the first successful read is kept from then on, unaffected by
// later changes to the file, by other HeldPicture objects, or by concurrent callers. AccessorCase
// pairs each accessor with a name for tracing and its expected width and height.
struct AccessorCase {
  QImage (*accessor)();
  const char* name;
  int width;
  int height;
};

TEST(PictureResources, EveryAccessorGivesItsPictureAtTheSizeOfItsControl) {
  using namespace PictureResources;
  const AccessorCase cases[] = {
      {_x_iconactionmask, "iconactionmask", 128, 128},
      {_x_iconaction, "iconaction", 128, 128},
      {_x_iconuniversal, "iconuniversal", 95, 128},
      {_x_iconmac, "iconmac", 95, 128},
      {_x_buttoniconmask, "buttoniconmask", 128, 128},
      {_x_buttonicon, "buttonicon", 128, 128},
      {_x_bottomedge, "bottomedge", 780, 28},
      {_x_facebook, "facebook", 150, 50},
      {_x_twitter, "twitter", 150, 50},
      {_x_background, "background", 535, 515},
      {_x_blogger, "blogger", 150, 50},
      {_x_meetup, "meetup", 150, 50},
      {_x_friendster, "friendster", 150, 50},
      {_x_google, "google", 150, 50},
      {_x_youtube, "youtube", 150, 50},
  };
  for (const AccessorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT on a null image returns from the whole test, so the pictures after it go unchecked.
    const QImage first = c.accessor();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(c.width, c.height));
    // The second call hands out the held picture, not a new decode.
    EXPECT_EQ(c.accessor().cacheKey(), first.cacheKey());
  }
}

// Writes a solid-colour JPEG of the given size; an ASSERT in a void helper returns only from the
// helper, so a failed save is reported but the calling test goes on.
void WritePicture(const std::string& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG"));
}

TEST(HeldPicture, MissingIsTriedAgainThenHeldOnceRead) {
  tmtest::TempFolder folder;
  const platform::FolderItem resources(folder.path());
  HeldPicture held("facebook.jpg");

  // Two null results in a row show that a miss is not remembered; each call looks for the file
  // again.
  EXPECT_TRUE(held.Get(resources).isNull());
  EXPECT_TRUE(held.Get(resources).isNull());

  WritePicture(folder / "facebook.jpg", 150, 50);
  // The first readable file is what gets held.
  const QImage read = held.Get(resources);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), QSize(150, 50));

  // Once held, a changed or removed file makes no difference.
  WritePicture(folder / "facebook.jpg", 20, 10);
  // The file now holds a 20x10 picture, yet the key matches the first read, so the file was not
  // read again.
  EXPECT_EQ(held.Get(resources).cacheKey(), read.cacheKey());
  std::remove((folder / "facebook.jpg").c_str());
  // Even with the file removed, the held 150x50 picture is still returned.
  EXPECT_EQ(held.Get(resources).size(), QSize(150, 50));
}

TEST(HeldPicture, AnUnreadableFileIsLikeAMissingOne) {
  tmtest::TempFolder folder;
  const platform::FolderItem resources(folder.path());
  HeldPicture held("background.jpg");
  // The file exists but is not an image, so Get yields null; the next call after a valid JPEG is
  // written reads it, so a failed decode is not held.
  folder.WriteFile("background.jpg", "not a picture");
  EXPECT_TRUE(held.Get(resources).isNull());
  WritePicture(folder / "background.jpg", 535, 515);
  EXPECT_EQ(held.Get(resources).size(), QSize(535, 515));
}

TEST(HeldPicture, EachKeepsItsOwnPicture) {
  tmtest::TempFolder folder;
  const platform::FolderItem resources(folder.path());
  WritePicture(folder / "facebook.jpg", 150, 50);
  HeldPicture facebook("facebook.jpg");
  HeldPicture twitter("twitter.jpg");
  // twitter.jpg is missing both before and after facebook's successful read, so each HeldPicture
  // holds only its own file, even when both read from the same folder.
  EXPECT_TRUE(twitter.Get(resources).isNull());
  EXPECT_FALSE(facebook.Get(resources).isNull());
  EXPECT_TRUE(twitter.Get(resources).isNull());
}

// Eight threads call Get at once; all keys must be equal, so they share one image, and the key
// must differ from a null QImage's key so that eight null results cannot pass.
TEST(HeldPicture, CallersOnSeveralThreadsShareOnePicture) {
  tmtest::TempFolder folder;
  const platform::FolderItem resources(folder.path());
  WritePicture(folder / "background.jpg", 535, 515);
  HeldPicture held("background.jpg");
  std::vector<qint64> keys(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < keys.size(); ++i)
    threads.emplace_back([&, i] { keys[i] = held.Get(resources).cacheKey(); });
  for (std::thread& t : threads) t.join();
  for (const qint64 key : keys) EXPECT_EQ(key, keys.front());
  EXPECT_NE(keys.front(), QImage().cacheKey());
}

}  // namespace
