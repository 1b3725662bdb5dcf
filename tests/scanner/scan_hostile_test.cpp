// Pictures made to cost the scan time or memory: each is examined within bounds, and one passed
// over for what examining it would cost says so in the run log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "scanner/scan_run.h"
#include "tests/scanner/scan_fixtures.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;

namespace {

TEST(ScanHostile, CostlyPicturesAreExaminedWithinBoundsOrLoggedAsNotRead) {
  using namespace tmtest;
  const RgbPicture facebook = PictureForRule(0, 1);
  const std::string facebook_png = EncodePng(facebook, PngForm::kRgb);
  const std::string costly = "Not read: the picture is too costly to examine ";
  const std::string large = "Not read: the picture is too large to examine ";
  const std::string undecoded =
      "Not read: the picture's data could not be decoded (damaged, cut short, or refused by its reader)";
  // A match whose whole decode, for the preview, would pass the work budget: arithmetic-coded, and
  // its scan's data long enough that it could take seconds.
  const std::string costly_preview = [] {
    const std::string jpeg = EncodeJpeg(PictureForRule(0, 1), JpegForm::kArithmetic444, 100);
    return jpeg.substr(0, jpeg.size() - 2) + std::string(32 << 20, '\0') + jpeg.substr(jpeg.size() - 2);
  }();
  // Its one strip is no deflate stream at all, which libtiff finds only when it decodes it.
  const std::string damaged_tiff = CraftTiff(64, 64, 3, 8, TiffStrip::kDeflate, std::string(64, '\x55'));
  // What the run log says of each: the label of its copy, a Not read line, or nothing at all.
  const struct {
    const char* name;
    std::string bytes;
    std::string outcome;
  } cases[] = {
      {"text bombs.png", WithTextBombs(facebook_png, 40, 7900000), "facebook"},
      // Chunks far longer than libpng may hold are skipped, not taken for damage.
      {"large metadata.png",
       WithChunksAfterHeader(
           facebook_png, PngChunk("tEXt", std::string("XML\0", 4) + std::string(500000, 'x')) +
                             PngChunk("iCCP", std::string("icc\0\0", 5) + Zlib(std::string(600000, 'p')))),
       "facebook"},
      {"huge exif.png", PngClaimingHugeExif(), ""},  // it ends inside a chunk: damaged, not a picture
      {"interlaced facebook.png", EncodePng(facebook, PngForm::kRgb, true), "facebook"},
      {"huge interlaced.png", PngClaiming(40000, 40000, true),
       large + "(40000 x 40000, interlaced, 800.0 million pixels read for its top row, more than the 38.3 "
               "million allowed)"},
      // Its first six passes fit the work budget, so it opens, but not with the rows the rules read.
      {"wide interlaced.png", PngClaiming(800000, 82, true),
       costly + "(800000 x 82, interlaced, work 160% of the most allowed)"},
      // Within the budget at 8 bits of grey, not at 16 of RGBA with its rows Paeth-filtered.
      {"deep interlaced.png",
       "\x89PNG\r\n\x1A\n" +
           PngChunk("IHDR", BigEndian32(8192) + BigEndian32(7992) + std::string("\x10\x06\x00\x00\x01", 5)) +
           PngChunk("IDAT", Zlib(std::string(9, '\0'))) + PngChunk("IEND", ""),
       large +
           "(8192 x 7992, interlaced, 32.7 million pixels read for its top row, more than the 22.4 million "
           "allowed)"},
      {"wide.png", WithPngHeight(EncodePng(RgbPicture(1000000, 1), PngForm::kRgb), 1000),
       large + "(1000000 x 1000, its top 73 rows 293.9 MiB to decode, more than the 256.0 MiB allowed)"},
      {"progressive facebook.jpeg", EncodeJpeg(facebook, JpegForm::kProgressive444, 100), "facebook"},
      {"refining scans.jpeg", JpegOfRefiningScans(4096, 4096, 100),
       costly +
           "(4096 x 4096, progressive, 100 scans over 16.8 million pixels and 2400 bytes of coded data, work "
           "171% of the most allowed)"},
      {"many scans.jpeg", EncodeJpeg(PatternPicture(16, 16), JpegForm::kManyScans),
       costly + "(16 x 16, progressive, more than 500 scans, the most allowed)"},
      // Opened, but no row of it decodes: nothing was examined, whatever the rules made of it.
      {"cut short.png", facebook_png.substr(0, 33 + 8 + 2), undecoded},
      {"damaged strip.tiff", damaged_tiff, undecoded},
      // Its preview is not shown, but it is copied and recorded like any match.
      {"costly preview.jpeg", costly_preview, "facebook"},
      {"huge progressive.jpeg",
       WithJpegHeight(EncodeJpeg(RgbPicture(65500, 16), JpegForm::kProgressive), 65500),
       large + "(65500 x 65500, progressive, 12284.2 MiB to decode, more than the 256.0 MiB allowed)"},
  };
  TempFolder tmp;
  ASSERT_EQ(::mkdir((tmp / "source").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((tmp / "run").c_str(), 0755), 0);
  std::map<std::string, std::string> expected;
  for (const auto& c : cases) {
    tmp.WriteFile(std::string("source/") + c.name, c.bytes);
    if (!c.outcome.empty()) expected[c.name] = c.outcome;
  }
  tmtest::QuietView view;
  scanner::ScanControls controls;
  scanner::Thread1_Run(
      scanner::ScanRequest{FolderItem(tmp / "run"), FolderItem(tmp / "source"), QSize(535, 515)}, controls,
      view, [] { return false; });

  const std::string source = tmp / "source/";
  const std::string run = tmp / "run/";
  std::map<std::string, std::string> logged;
  const std::vector<std::string> log = ReadLines(tmp / "run/Log.txt");
  for (std::size_t i = 0; i < log.size(); ++i) {
    const std::string& line = log[i];
    if (line.rfind("Not read - " + source, 0) == 0) {
      const std::string rest = line.substr(("Not read - " + source).size());
      const std::size_t colon = rest.find(": ");
      logged[rest.substr(0, colon)] = "Not read: " + rest.substr(colon + 2);
    } else if (line.rfind("Source - " + source, 0) == 0 && i + 1 < log.size()) {
      const std::string copy = log[i + 1].substr(std::string("Destination - ").size() + run.size());
      logged[line.substr(("Source - " + source).size())] = copy.substr(0, copy.find('/'));
    }
  }
  EXPECT_EQ(logged, expected);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("Completed - ", 0), 0u);
}

}  // namespace
