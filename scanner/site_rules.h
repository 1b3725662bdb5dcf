// The colour signatures of the seven sites: which pixels to test, against which colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "scanner/site_index.h"

namespace GraphicsModule {

struct PixelTest {
  std::int32_t x;        // the column, or C when the column is W/2-C for a picture W wide
  bool from_centre;      // x is C in W/2-C
  std::int32_t y;        // the row, always literal
  std::uint32_t colour;  // reference colour, 0x00RRGGBB
  bool negated;          // holds when the pixel does NOT match the colour
};

// Matches when every test holds, tried in order; the first test that fails ends it.
struct SiteRule {
  std::string_view label;
  std::array<PixelTest, 3> test_slots;
  std::size_t test_count;

  constexpr std::span<const PixelTest> tests() const { return {test_slots.data(), test_count}; }
};

// One site's rules in evaluation order; the page rules come before the thumbnail rules.
struct SiteBlock {
  int site_index;
  std::span<const SiteRule> rules;
};

// The seven blocks in site index order (scanner::kSiteNames). The table repeats a few rules
// word for word; they are kept, and evaluated like the others.
extern const std::array<SiteBlock, scanner::kSiteCount> kSiteBlocks;

}  // namespace GraphicsModule
