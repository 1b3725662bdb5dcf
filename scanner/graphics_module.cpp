// Colour comparison and the walk through the site rule table.
#include "scanner/graphics_module.h"

#include <algorithm>

#include "platform/int_convert.h"
#include "scanner/site_rules.h"

namespace GraphicsModule {
namespace {

// Strict on both sides, in int so that r - 25 may go below 0 and r + 25 above 255. Red, then
// green, then blue; the first channel out of range decides.
bool ChannelPasses(std::uint32_t a, std::uint32_t b, int shift) {
  const int p = static_cast<int>((a >> shift) & 0xFF);
  const int r = static_cast<int>((b >> shift) & 0xFF);
  return r - kColourTolerance < p && p < r + kColourTolerance;
}

std::int32_t Column(const PixelTest& test, const platform::Picture& picture) {
  if (!test.from_centre) return test.x;
  // Width read anew for every column; halved and offset in doubles, then truncated toward zero.
  // A negative result goes to the pixel access as it is.
  const double half = static_cast<double>(picture.Width()) / 2.0;
  return platform::DoubleToInt32(half - static_cast<double>(test.x));
}

bool TestHolds(const PixelTest& test, platform::Picture& picture, platform::RGBSurface& surface) {
  const std::uint32_t pixel = surface.Pixel(Column(test, picture), test.y);
  return Graphics_CompareColors(pixel, test.colour) != test.negated;
}

bool RuleMatches(const SiteRule& rule, platform::Picture& picture, platform::RGBSurface& surface) {
  for (const PixelTest& test : rule.tests())
    if (!TestHolds(test, picture, surface)) return false;
  return true;
}

// One past the lowest row any rule tests.
std::int32_t RowsTheRulesReach() {
  static const std::int32_t rows = [] {
    std::int32_t deepest = -1;
    for (const SiteBlock& block : kSiteBlocks)
      for (const SiteRule& rule : block.rules)
        for (const PixelTest& test : rule.tests()) deepest = std::max(deepest, test.y);
    return deepest + 1;
  }();
  return rows;
}

}  // namespace

bool Graphics_CompareColors(std::uint32_t a, std::uint32_t b) {
  return ChannelPasses(a, b, 16) && ChannelPasses(a, b, 8) && ChannelPasses(a, b, 0);
}

std::string Graphics_ClassifyPicture(const SiteSwitches& check_boxes, platform::Picture& picture) {
  // Said before any pixel is read, so that an interlaced picture is read through only once.
  picture.ExpectRows(RowsTheRulesReach());
  platform::RGBSurface& surface = picture.RGBSurface();
  std::string label;
  for (const SiteBlock& block : kSiteBlocks) {
    if (!label.empty()) break;  // a later site's box is not even read
    if (!check_boxes.IsTicked(block.site_index)) continue;
    for (const SiteRule& rule : block.rules)
      if (RuleMatches(rule, picture, surface)) label = rule.label;
  }
  return label;
}

}  // namespace GraphicsModule
