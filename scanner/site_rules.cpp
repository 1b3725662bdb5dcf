// The site rule table as constant data, transcribed rule by rule; numbers are block.rule.
#include "scanner/site_rules.h"

namespace GraphicsModule {
namespace {

// Builds a test on a literal column: from_centre and negated stay false, so the pixel at (x, y)
// must equal the colour exactly as given.
constexpr PixelTest At(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  return {x, false, y, colour, false};
}
// The column W/2-c of a picture W pixels wide.
constexpr PixelTest Centre(std::int32_t c, std::int32_t y, std::uint32_t colour) {
  // Only the column is measured from the centre; the row stays literal. For a picture 800 pixels
  // wide, Centre(339, 25, ...) tests column 400 - 339 = 61 on row 25.
  return {c, true, y, colour, false};
}
// Takes the test by value and flips only negated, so the wrapped test's position and colour are
// kept and the rule holds where that pixel differs from the colour. In 1.2, Not(Centre(365, 36,
// 0x33CCFF)) asks that the pixel 10 columns right of the matching one at Centre(375, 36) not share
// its colour.
constexpr PixelTest Not(PixelTest test) {
  test.negated = true;
  return test;
}
// The third slot is value-initialised and test_count is 2, so tests() spans only the first two
// slots and the empty one is never evaluated.
constexpr SiteRule Rule(std::string_view label, PixelTest a, PixelTest b) {
  return {label, {a, b, {}}, 2};
}
// All three slots are used; test_count 3 makes tests() span every slot.
constexpr SiteRule Rule(std::string_view label, PixelTest a, PixelTest b, PixelTest c) {
  return {label, {a, b, c}, 3};
}

// Page rules 0.1 and 0.2 share their first two tests and differ only in the colour expected at row
// 42, so either background below the bar matches; the thumbnail rules follow them, as every block
// orders its rules.
constexpr SiteRule kFacebook[] = {
    Rule("facebook", At(0, 0, 0x3B5998), At(0, 39, 0x3B5998), At(0, 42, 0xFFFFFF)),            // 0.1
    Rule("facebook", At(0, 0, 0x3B5998), At(0, 39, 0x3B5998), At(0, 42, 0xEDEFF4)),            // 0.2
    Rule("facebook_thumbnail", At(4, 4, 0x3B5999), At(4, 15, 0x3B5999), At(4, 24, 0xFFFFFF)),  // 0.3
    Rule("facebook_thumbnail", At(0, 0, 0x3B5999), At(0, 17, 0x3B5999), At(0, 22, 0xFFFFFF)),  // 0.4
    Rule("facebook_thumbnail", At(0, 0, 0x3B5999), At(0, 17, 0x3B5999), At(0, 22, 0xEEEFF3)),  // 0.5
};

// Rules 1.1 and 1.3, and 1.2 and 1.4, are identical and are evaluated like the others. Three rules
// here have three tests and seventeen have two, giving 3 × 3 + 17 × 2 = 43 tests, the count
// asserted below.
constexpr SiteRule kTwitter[] = {
    Rule("twitter", Centre(339, 25, 0x33CCFF), Centre(343, 25, 0xFFFFFF), Centre(349, 25, 0x33CCFF)),  // 1.1
    Rule("twitter", Centre(375, 36, 0x33CCFF), Not(Centre(365, 36, 0x33CCFF))),                        // 1.2
    Rule("twitter", Centre(339, 25, 0x33CCFF), Centre(343, 25, 0xFFFFFF), Centre(349, 25, 0x33CCFF)),  // 1.3
    Rule("twitter", Centre(375, 36, 0x33CCFF), Not(Centre(365, 36, 0x33CCFF))),                        // 1.4
    Rule("twitter", Centre(339, 60, 0x33CCFF), Centre(343, 60, 0xFFFFFF), Centre(349, 60, 0x33CCFF)),  // 1.5
    Rule("twitter", Centre(375, 71, 0x33CCFF), Not(Centre(365, 71, 0x33CCFF))),                        // 1.6
    Rule("twitter_thumbnail", Centre(188, 13, 0x4AC0EE), Not(Centre(184, 13, 0x4AC0EE))),              // 1.7
    Rule("twitter_thumbnail", Centre(188, 13, 0x2FC6FF), Not(Centre(184, 13, 0x2FC6FF))),              // 1.8
    Rule("twitter_thumbnail", Centre(188, 13, 0x29D0FA), Not(Centre(184, 13, 0x29D0FA))),              // 1.9
    Rule("twitter_thumbnail", Centre(187, 13, 0x55DEFF), Not(Centre(184, 13, 0x55DEFF))),              // 1.10
    Rule("twitter_thumbnail", Centre(188, 13, 0x22D0FF), Not(Centre(184, 13, 0x22D0FF))),              // 1.11
    Rule("twitter_thumbnail", Centre(147, 13, 0x5BD5FC), Centre(172, 13, 0xFFFFFF)),                   // 1.12
    Rule("twitter_thumbnail", Centre(187, 18, 0x51E0FF), Centre(184, 18, 0xFFFFFF)),                   // 1.13
    Rule("twitter_thumbnail", Centre(188, 30, 0x4AC0EE), Not(Centre(184, 30, 0x4AC0EE))),              // 1.14
    Rule("twitter_thumbnail", Centre(188, 30, 0x2FC6FF), Not(Centre(184, 30, 0x2FC6FF))),              // 1.15
    Rule("twitter_thumbnail", Centre(188, 30, 0x29D0FA), Not(Centre(184, 30, 0x29D0FA))),              // 1.16
    Rule("twitter_thumbnail", Centre(187, 30, 0x55DEFF), Not(Centre(184, 30, 0x55DEFF))),              // 1.17
    Rule("twitter_thumbnail", Centre(188, 30, 0x22D0FF), Not(Centre(184, 30, 0x22D0FF))),              // 1.18
    Rule("twitter_thumbnail", Centre(147, 30, 0x5BD5FC), Centre(172, 30, 0xFFFFFF)),                   // 1.19
    Rule("twitter_thumbnail", Centre(187, 35, 0x51E0FF), Centre(184, 35, 0xFFFFFF)),                   // 1.20
};

constexpr SiteRule kBlogger[] = {
    Rule("blogger", At(10, 14, 0xFF3500), At(20, 14, 0xFFFFFF), At(26, 14, 0xFF3500)),        // 2.1
    Rule("blogger", At(10, 14, 0x656565), At(20, 14, 0xFFFFFF), At(26, 14, 0x656565)),        // 2.2
    Rule("blogger", At(10, 14, 0xFF3500), At(20, 14, 0xFFFFFF), At(26, 14, 0xFF3500)),        // 2.3
    Rule("blogger", At(10, 14, 0xFF935A), At(20, 14, 0xFFFFFF), At(26, 14, 0xFF935A)),        // 2.4
    Rule("blogger", At(5, 26, 0x02356A), At(18, 26, 0xFF6600), At(24, 26, 0xFFFFFF)),         // 2.5
    Rule("blogger", At(5, 7, 0x003366), At(10, 7, 0xFF4900), At(45, 7, 0xFFFFFF)),            // 2.6
    Rule("blogger", At(8, 14, 0x003366), At(12, 14, 0xFF4900), At(20, 14, 0xFFFFFF)),         // 2.7
    Rule("blogger_thumbnail", At(2, 4, 0x013162), At(10, 4, 0xFFDBCA), At(18, 4, 0x07285E)),  // 2.8
    Rule("blogger_thumbnail", At(2, 4, 0x013162), At(10, 4, 0xEB4918), At(18, 4, 0x07285E)),  // 2.9
    Rule("blogger_thumbnail", At(4, 9, 0x003986), At(21, 9, 0xF96501), At(27, 9, 0x103677)),  // 2.10
    Rule("blogger_thumbnail", At(3, 5, 0x00326B), At(14, 5, 0xF65006), At(22, 5, 0xFFFFFF)),  // 2.11
    Rule("blogger_thumbnail", At(3, 5, 0x0F3059), At(14, 5, 0xCD5B36), At(22, 5, 0xFFFFFF)),  // 2.12
    Rule("blogger_thumbnail", At(3, 5, 0x28243F), At(13, 5, 0xCD5B36), At(22, 5, 0xFFFFFF)),  // 2.13
    Rule("blogger_thumbnail", At(3, 5, 0xE3F0E6), At(14, 5, 0xF19161), At(22, 5, 0xFFFFFF)),  // 2.14
    Rule("blogger_thumbnail", At(3, 5, 0xA1ACA8), At(14, 5, 0xFD925C), At(22, 5, 0xFFFFFF)),  // 2.15
    Rule("blogger_thumbnail", At(3, 5, 0xA1ACA8), At(14, 5, 0xC4A48F), At(22, 5, 0xFFFFFF)),  // 2.16
    Rule("blogger_thumbnail", At(3, 5, 0x05326D), At(14, 5, 0xFF3303), At(22, 5, 0xFFFFFF)),  // 2.17
    Rule("blogger_thumbnail", At(3, 5, 0x05326D), At(14, 5, 0xF93000), At(22, 5, 0xFFFFFF)),  // 2.18
    Rule("blogger_thumbnail", At(3, 5, 0xFFE2DF), At(14, 5, 0xFFBBAC), At(22, 5, 0xFFFFFF)),  // 2.19
    Rule("blogger_thumbnail", At(3, 5, 0x2D2443), At(13, 5, 0xCE4126), At(22, 5, 0xFFFFFA)),  // 2.20
    Rule("blogger_thumbnail", At(3, 5, 0xCE2343), At(13, 5, 0xD13F26), At(22, 5, 0xFEFDFF)),  // 2.21
    Rule("blogger_thumbnail", At(3, 5, 0x8F705E), At(13, 5, 0xEE976C), At(22, 5, 0xFDFEFF)),  // 2.22
    Rule("blogger_thumbnail", At(3, 5, 0xFEEFD8), At(13, 5, 0xE69367), At(22, 5, 0xFDFDFF)),  // 2.23
    Rule("blogger_thumbnail", At(3, 5, 0xFFE2DF), At(13, 5, 0xD43C17), At(22, 5, 0xFFFEFF)),  // 2.24
    Rule("blogger_thumbnail", At(3, 5, 0x323033), At(13, 5, 0x656366), At(22, 5, 0xFFFFFD)),  // 2.25
    Rule("blogger_thumbnail", At(3, 5, 0xF6D1BE), At(13, 5, 0xE2542E), At(22, 5, 0xFFFFFF)),  // 2.26
};

// Each rule tests one column, measured from the centre, at three rows, looking for a coloured band
// between two white ones.
constexpr SiteRule kMeetup[] = {
    Rule("meetup", Centre(450, 10, 0xFFFFFF), Centre(450, 20, 0xE51937), Centre(450, 60, 0xFFFFFF)),  // 3.1
    Rule("meetup_thumbnail", Centre(230, 4, 0xFFFFFF), Centre(230, 10, 0xE11936),
         Centre(230, 30, 0xFFFFFF)),  // 3.2
};

// Both rules test one literal column at three rows, so they do not depend on the picture's width.
constexpr SiteRule kFriendster[] = {
    Rule("friendster", At(0, 1, 0x95FE95), At(0, 15, 0x53BC53), At(0, 54, 0xFFFFFF)),            // 4.1
    Rule("friendster_thumbnail", At(5, 3, 0x57C057), At(5, 20, 0x3EA43E), At(5, 30, 0xDDDDDD)),  // 4.2
};

// Each rule tests three literal columns along one row.
constexpr SiteRule kGoogle[] = {
    Rule("google", At(162, 72, 0x3A6EE8), At(180, 72, 0x03A119), At(195, 72, 0xCF142F)),         // 5.1
    Rule("google", At(18, 71, 0x1447ED), At(51, 71, 0xDA2A19), At(76, 71, 0xF29F09)),            // 5.2
    Rule("google", At(13, 56, 0x3F66DA), At(39, 56, 0xDC1931), At(93, 56, 0x07AD22)),            // 5.3
    Rule("google_thumbnail", At(76, 31, 0x3960BD), At(90, 31, 0x1A7E1B), At(96, 31, 0xCD3F3D)),  // 5.4
    Rule("google_thumbnail", At(8, 33, 0x2247D6), At(26, 33, 0xC49689), At(38, 33, 0xBD9653)),   // 5.5
    Rule("google_thumbnail", At(77, 31, 0x2657F1), At(92, 31, 0x0E9E1B), At(98, 31, 0xDC363A)),  // 5.6
    Rule("google_thumbnail", At(77, 31, 0x264CC7), At(92, 31, 0x216A23), At(98, 31, 0xB85C5D)),  // 5.7
    Rule("google_thumbnail", At(9, 33, 0x2642CA), At(25, 33, 0xBA3D29), At(38, 33, 0xCF9E51)),   // 5.8
};

// Rules 6.4 and 6.5 are identical; each rule tests three columns measured from the centre along
// one row.
constexpr SiteRule kYoutube[] = {
    Rule("youtube", Centre(450, 30, 0x363636), Centre(447, 30, 0xFFFFFF), Centre(440, 30, 0xFF3333)),  // 6.1
    Rule("youtube", Centre(450, 30, 0x363636), Centre(447, 30, 0xFFFFFF), Centre(440, 30, 0xE52626)),  // 6.2
    Rule("youtube_thumbnail", Centre(239, 11, 0x3A3A3A), Centre(220, 11, 0xFF2B28),
         Centre(190, 11, 0xFFFFFF)),  // 6.3
    Rule("youtube_thumbnail", Centre(239, 16, 0x3A3A3A), Centre(220, 16, 0xFF2B28),
         Centre(190, 16, 0xFFFFFF)),  // 6.4
    Rule("youtube_thumbnail", Centre(239, 16, 0x3A3A3A), Centre(220, 16, 0xFF2B28),
         Centre(190, 16, 0xFFFFFF)),  // 6.5
};

}  // namespace

// Each site_index equals the block's position in the array, which is the order of
// scanner::kSiteNames; the spans refer to the rule arrays above, whose static storage keeps them
// valid for the whole program.
constexpr std::array<SiteBlock, scanner::kSiteCount> kSiteBlocks = {{
    {0, kFacebook},
    {1, kTwitter},
    {2, kBlogger},
    {3, kMeetup},
    {4, kFriendster},
    {5, kGoogle},
    {6, kYoutube},
}};

// The table's shape, checked where a slip in transcription would first show.
constexpr std::size_t CountTests(const SiteBlock& block) {
  // Sums test_count and not the slots, so a two-test rule adds 2 although its array holds three
  // PixelTests.
  std::size_t n = 0;
  for (const SiteRule& rule : block.rules) n += rule.test_count;
  return n;
}
// Facebook: 5 rules, each with three tests, gives 5 × 3 = 15.
static_assert(kSiteBlocks[0].rules.size() == 5 && CountTests(kSiteBlocks[0]) == 15);
// Twitter: 20 rules, of which 1.1, 1.3 and 1.5 have three tests and the other seventeen two, gives
// 9 + 34 = 43.
static_assert(kSiteBlocks[1].rules.size() == 20 && CountTests(kSiteBlocks[1]) == 43);
// Blogger: 26 rules, each with three tests, gives 26 × 3 = 78.
static_assert(kSiteBlocks[2].rules.size() == 26 && CountTests(kSiteBlocks[2]) == 78);
// Meetup: 2 rules, each with three tests, gives 6.
static_assert(kSiteBlocks[3].rules.size() == 2 && CountTests(kSiteBlocks[3]) == 6);
// Friendster: 2 rules, each with three tests, gives 6.
static_assert(kSiteBlocks[4].rules.size() == 2 && CountTests(kSiteBlocks[4]) == 6);
// Google: 8 rules, each with three tests, gives 8 × 3 = 24.
static_assert(kSiteBlocks[5].rules.size() == 8 && CountTests(kSiteBlocks[5]) == 24);
// YouTube: 5 rules, each with three tests, gives 5 × 3 = 15; a rule added to or removed from any
// block, or one given a different number of tests, fails one of these assertions at compile time
// until its numbers are changed to match.
static_assert(kSiteBlocks[6].rules.size() == 5 && CountTests(kSiteBlocks[6]) == 15);

}  // namespace GraphicsModule
