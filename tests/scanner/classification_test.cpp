// Colour comparison and classification order, on pictures held in memory that record every read.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/int_convert.h"
#include "scanner/graphics_module.h"
#include "scanner/site_index.h"
#include "scanner/site_rules.h"

using GraphicsModule::Graphics_ClassifyPicture;
using GraphicsModule::Graphics_CompareColors;
using GraphicsModule::kSiteBlocks;
using GraphicsModule::PixelTest;
using GraphicsModule::SiteRule;

namespace {

// A picture of one background colour with some pixels set; it notes every pixel read, with the
// place as asked, out-of-picture places included.
class FakePicture : public platform::Picture, public platform::RGBSurface {
 public:
  FakePicture(std::int32_t width, std::int32_t height, std::uint32_t background = 0x000000)
      : width_(width), height_(height), background_(background) {}

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  platform::RGBSurface& RGBSurface() override { return *this; }
  QImage FullImage() override { return QImage(); }

  std::uint32_t Pixel(std::int32_t x, std::int32_t y) override {
    reads.emplace_back(x, y);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutsideColour;
    const auto it = pixels_.find({x, y});
    return it == pixels_.end() ? background_ : it->second;
  }

  // False when the place already holds another colour.
  bool Set(std::int32_t x, std::int32_t y, std::uint32_t colour) {
    const auto [it, added] = pixels_.emplace(std::make_pair(x, y), colour);
    return added || it->second == colour;
  }

  bool WasRead(std::int32_t x, std::int32_t y) const {
    for (const auto& r : reads)
      if (r.first == x && r.second == y) return true;
    return false;
  }

  std::vector<std::pair<std::int32_t, std::int32_t>> reads;

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::uint32_t background_;
  std::map<std::pair<std::int32_t, std::int32_t>, std::uint32_t> pixels_;
};

// Check boxes that note the order in which they are read.
class Switches : public GraphicsModule::SiteSwitches {
 public:
  explicit Switches(std::uint8_t ticked = 0x7F) : ticked_(ticked) {}
  bool IsTicked(int site_index) const override {
    reads.push_back(site_index);
    return ((ticked_ >> site_index) & 1) != 0;
  }
  mutable std::vector<int> reads;

 private:
  std::uint8_t ticked_;
};

std::uint8_t AllBut(std::initializer_list<int> sites) {
  std::uint8_t ticked = 0x7F;
  for (int s : sites) ticked = static_cast<std::uint8_t>(ticked & ~(1u << s));
  return ticked;
}

constexpr std::int32_t kWidth = 1000;  // every centre-relative column lands inside: 500 - C >= 50

std::int32_t ColumnFor(const PixelTest& test, std::int32_t width) {
  return test.from_centre ? platform::DoubleToInt32(width / 2.0 - test.x) : test.x;
}

// Sets the pixels of every plain test of a rule to its colour; a negated test's pixel keeps the
// black background, which matches no reference colour, so it holds. A place already set keeps
// its colour (rules painted together may share a place); that is reported, for a rule alone.
::testing::AssertionResult Paint(FakePicture& picture, const SiteRule& rule) {
  bool clash = false;
  for (const PixelTest& test : rule.tests())
    if (!test.negated && !picture.Set(ColumnFor(test, picture.Width()), test.y, test.colour)) clash = true;
  if (clash) return ::testing::AssertionFailure() << "a place already held another colour";
  return ::testing::AssertionSuccess();
}

const SiteRule& RuleAt(int block, int rule) {
  return kSiteBlocks[block].rules[rule - 1];
}

TEST(CompareColors, ToleranceIsAtMost24PerChannelOnBothSides) {
  struct Case {
    std::uint32_t reference;
    int shift;  // 16 red, 8 green, 0 blue
    int delta;
    bool match;
  };
  std::vector<Case> cases;
  for (int shift : {16, 8, 0}) {
    for (std::uint32_t channel : {0x00u, 0xFFu, 0x59u}) {
      const std::uint32_t reference = (0x808080u & ~(0xFFu << shift)) | (channel << shift);
      for (int sign : {1, -1}) {
        for (int delta : {24, 25}) {
          const int value = static_cast<int>(channel) + sign * delta;
          if (value < 0 || value > 255) continue;
          cases.push_back({reference, shift, sign * delta, delta == 24});
        }
      }
    }
  }
  ASSERT_EQ(cases.size(), 24u);  // 0x00 and 0xFF only one way, 0x59 both ways, for each channel
  for (const Case& c : cases) {
    const int channel = static_cast<int>((c.reference >> c.shift) & 0xFF);
    const std::uint32_t pixel =
        (c.reference & ~(0xFFu << c.shift)) | (static_cast<std::uint32_t>(channel + c.delta) << c.shift);
    EXPECT_EQ(Graphics_CompareColors(pixel, c.reference), c.match)
        << std::hex << "pixel " << pixel << " reference " << c.reference;
    EXPECT_EQ(Graphics_CompareColors(c.reference, pixel), c.match) << "swapped arguments";
  }
}

TEST(CompareColors, TopByteIsIgnoredAndEveryChannelCounts) {
  EXPECT_TRUE(Graphics_CompareColors(0xFF3B5998, 0x003B5998));
  EXPECT_TRUE(Graphics_CompareColors(0x003B5998, 0xA53B5998));
  EXPECT_TRUE(Graphics_CompareColors(0x535998, 0x3B5998));   // red 24 away
  EXPECT_FALSE(Graphics_CompareColors(0x545998, 0x3B5998));  // red 25 away
  EXPECT_FALSE(Graphics_CompareColors(0x3B7298, 0x3B5998));  // green 25 away
  EXPECT_FALSE(Graphics_CompareColors(0x3B59B1, 0x3B5998));  // blue 25 away
  EXPECT_TRUE(Graphics_CompareColors(0x5371B0, 0x3B5998));   // all three 24 away at once
  EXPECT_FALSE(Graphics_CompareColors(0x000000, 0xFFFFFF));
}

TEST(SiteRules, TableHasTheShapeOfTheSevenSites) {
  const std::size_t rules[] = {5, 20, 26, 2, 2, 8, 5};
  const std::size_t tests[] = {15, 43, 78, 6, 6, 24, 15};
  const bool centre_relative[] = {false, true, false, true, false, false, true};
  std::size_t all_rules = 0, all_tests = 0, negated = 0;
  for (int b = 0; b < scanner::kSiteCount; ++b) {
    SCOPED_TRACE(b);
    const auto& block = kSiteBlocks[b];
    EXPECT_EQ(block.site_index, b);
    EXPECT_EQ(block.rules.size(), rules[b]);
    std::size_t block_tests = 0;
    bool thumbnails_started = false;
    const std::string page(scanner::kSiteNames[b]);
    for (const SiteRule& rule : block.rules) {
      ASSERT_TRUE(rule.test_count == 2 || rule.test_count == 3);
      block_tests += rule.test_count;
      // Page rules first, then thumbnail rules, all with this site's name.
      if (rule.label == page + "_thumbnail")
        thumbnails_started = true;
      else
        EXPECT_TRUE(rule.label == page && !thumbnails_started) << rule.label;
      for (std::size_t t = 0; t < rule.test_count; ++t) {
        const PixelTest& test = rule.tests()[t];
        EXPECT_EQ(test.from_centre, centre_relative[b]);
        EXPECT_EQ(test.colour >> 24, 0u);
        EXPECT_GE(test.y, 0);
        EXPECT_LE(test.y, 72);
        if (test.negated) {
          ++negated;
          EXPECT_EQ(b, 1);
          EXPECT_EQ(t, 1u);
          EXPECT_EQ(rule.test_count, 2u);
        }
      }
    }
    EXPECT_TRUE(thumbnails_started);
    EXPECT_EQ(block_tests, tests[b]);
    all_rules += block.rules.size();
    all_tests += block_tests;
  }
  EXPECT_EQ(all_rules, 68u);
  EXPECT_EQ(all_tests, 187u);
  EXPECT_EQ(negated, 13u);
}

TEST(SiteRules, RepeatedRulesStayInTheTable) {
  const auto same = [](const SiteRule& a, const SiteRule& b) {
    if (a.label != b.label || a.test_count != b.test_count) return false;
    for (std::size_t t = 0; t < a.test_count; ++t) {
      const PixelTest &x = a.tests()[t], &y = b.tests()[t];
      if (x.x != y.x || x.y != y.y || x.colour != y.colour || x.negated != y.negated ||
          x.from_centre != y.from_centre)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(same(RuleAt(1, 3), RuleAt(1, 1)));
  EXPECT_TRUE(same(RuleAt(1, 4), RuleAt(1, 2)));
  EXPECT_TRUE(same(RuleAt(2, 3), RuleAt(2, 1)));
  EXPECT_TRUE(same(RuleAt(6, 5), RuleAt(6, 4)));
}

// Spot checks against the written table, one per kind of cell, so a slip in a number shows.
TEST(SiteRules, SampleCellsReadAsWritten) {
  EXPECT_EQ(RuleAt(0, 2).tests()[2].colour, 0xEDEFF4u);
  EXPECT_EQ(RuleAt(0, 3).tests()[1].y, 15);
  EXPECT_EQ(RuleAt(1, 10).tests()[0].x, 187);
  EXPECT_TRUE(RuleAt(1, 18).tests()[1].negated);
  EXPECT_FALSE(RuleAt(1, 19).tests()[1].negated);
  EXPECT_EQ(RuleAt(2, 13).tests()[1].x, 13);
  EXPECT_EQ(RuleAt(2, 20).tests()[2].colour, 0xFFFFFAu);
  EXPECT_EQ(RuleAt(3, 2).tests()[1].colour, 0xE11936u);
  EXPECT_EQ(RuleAt(4, 2).tests()[2].colour, 0xDDDDDDu);
  EXPECT_EQ(RuleAt(5, 1).tests()[2].x, 195);
  EXPECT_EQ(RuleAt(5, 8).tests()[1].colour, 0xBA3D29u);
  EXPECT_EQ(RuleAt(6, 3).tests()[2].x, 190);
}

// Every rule, alone on a picture, gives its own label: nothing earlier in the order and nothing
// later in its block takes the picture away from it.
TEST(Classify, EveryRuleAloneGivesItsLabel) {
  for (int b = 0; b < scanner::kSiteCount; ++b) {
    for (std::size_t r = 0; r < kSiteBlocks[b].rules.size(); ++r) {
      const SiteRule& rule = kSiteBlocks[b].rules[r];
      SCOPED_TRACE(std::to_string(b) + "." + std::to_string(r + 1));
      FakePicture picture(kWidth, 100);
      ASSERT_TRUE(Paint(picture, rule));
      Switches all;
      EXPECT_EQ(Graphics_ClassifyPicture(all, picture), rule.label);
      // Each earlier box was read, then this one, and no later one.
      std::vector<int> expected;
      for (int i = 0; i <= b; ++i) expected.push_back(i);
      EXPECT_EQ(all.reads, expected);

      Switches others(AllBut({b}));
      FakePicture again(kWidth, 100);
      Paint(again, rule);
      EXPECT_EQ(Graphics_ClassifyPicture(others, again), "") << "unticked site";
    }
  }
}

TEST(Classify, AllBoxesUntickedReadsEveryBoxAndNoPixel) {
  FakePicture picture(kWidth, 100);
  Paint(picture, RuleAt(0, 1));
  Switches none(0);
  EXPECT_EQ(Graphics_ClassifyPicture(none, picture), "");
  EXPECT_EQ(none.reads, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(picture.reads.empty());
}

TEST(Classify, NoMatchReadsEveryBoxAndEveryFirstPixel) {
  FakePicture picture(kWidth, 100);
  Switches all;
  EXPECT_EQ(Graphics_ClassifyPicture(all, picture), "");
  EXPECT_EQ(all.reads.size(), 7u);
  EXPECT_EQ(picture.reads.size(), 68u) << "every rule stops at its first test";
}

TEST(Classify, FirstTickedSiteWins) {
  FakePicture picture(kWidth, 100);
  Paint(picture, RuleAt(0, 1));
  Paint(picture, RuleAt(1, 1));
  Switches all;
  EXPECT_EQ(Graphics_ClassifyPicture(all, picture), "facebook");
  EXPECT_EQ(all.reads, std::vector<int>{0}) << "later boxes are not read once a label is set";
  Switches no_facebook(AllBut({0}));
  EXPECT_EQ(Graphics_ClassifyPicture(no_facebook, picture), "twitter");
  Switches neither(AllBut({0, 1}));
  EXPECT_EQ(Graphics_ClassifyPicture(neither, picture), "");
}

TEST(Classify, LastMatchingRuleOfABlockDecides) {
  FakePicture page_and_thumbnail(kWidth, 100);
  Paint(page_and_thumbnail, RuleAt(0, 1));
  Paint(page_and_thumbnail, RuleAt(0, 4));  // shares (0, 0): #3B5998 is within reach of #3B5999
  Switches all;
  EXPECT_EQ(Graphics_ClassifyPicture(all, page_and_thumbnail), "facebook_thumbnail");

  // White at (0, 42) is within reach of #EDEFF4 too, so rules 0.1 and 0.2 both match: a page.
  FakePicture two_pages(kWidth, 100);
  Paint(two_pages, RuleAt(0, 1));
  EXPECT_EQ(Graphics_ClassifyPicture(Switches(), two_pages), "facebook");

  FakePicture youtube(kWidth, 100);
  Paint(youtube, RuleAt(6, 1));
  Paint(youtube, RuleAt(6, 3));
  EXPECT_EQ(Graphics_ClassifyPicture(Switches(), youtube), "youtube_thumbnail");
}

TEST(Classify, NegatedTestReadsItsPixelOnlyAfterTheFirstHolds) {
  const std::int32_t first_x = kWidth / 2 - 375, second_x = kWidth / 2 - 365;
  Switches twitter_only(1u << 1);

  FakePicture first_fails(kWidth, 100);
  EXPECT_EQ(Graphics_ClassifyPicture(twitter_only, first_fails), "");
  EXPECT_TRUE(first_fails.WasRead(first_x, 36));
  EXPECT_FALSE(first_fails.WasRead(second_x, 36));

  FakePicture only_first(kWidth, 100);
  only_first.Set(first_x, 36, 0x33CCFF);
  EXPECT_EQ(Graphics_ClassifyPicture(twitter_only, only_first), "twitter");
  EXPECT_TRUE(only_first.WasRead(second_x, 36));

  FakePicture both(kWidth, 100);
  both.Set(first_x, 36, 0x33CCFF);
  both.Set(second_x, 36, 0x40D0F0);  // near enough to #33CCFF, so "not" fails
  EXPECT_EQ(Graphics_ClassifyPicture(twitter_only, both), "");
}

TEST(Classify, CentreRelativeColumnsFollowTheWidth) {
  struct Case {
    std::int32_t width;
    std::int32_t c;
    std::int32_t x;
  };
  // Halved in doubles, then truncated toward zero; negative columns go to the pixel access as
  // they are.
  const Case cases[] = {
      {1000, 339, 161}, {1000, 450, 50}, {1001, 339, 161}, {700, 450, -100}, {677, 339, 0}, {1, 147, -146},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    FakePicture picture(c.width, 100);
    Switches all;
    EXPECT_EQ(Graphics_ClassifyPicture(all, picture), "");
    const std::int32_t y = c.c == 450 ? 10 : (c.c == 339 ? 25 : 13);
    EXPECT_TRUE(picture.WasRead(c.x, y)) << "column " << c.x;
  }

  // A narrow picture can still match where its columns stay inside.
  FakePicture narrow(700, 100);
  Paint(narrow, RuleAt(1, 1));
  EXPECT_EQ(Graphics_ClassifyPicture(Switches(), narrow), "twitter");
}

}  // namespace
