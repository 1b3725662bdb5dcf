// Site classification: which site, page or thumbnail, a preview picture shows by its pixel colours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace GraphicsModule {

// The tolerance is exclusive: a channel passes when it differs from the reference by at most 24.
inline constexpr int kColourTolerance = 25;

// True when every channel of a (the colour read from the picture) is within the tolerance of the
// same channel of b (the reference colour). The top byte of both is ignored.
bool Graphics_CompareColors(std::uint32_t a, std::uint32_t b);

// The states of the seven site check boxes, read one at a time when a site's turn comes; the
// scan thread answers from atomics that mirror the boxes.
class SiteSwitches {
 public:
  virtual ~SiteSwitches() = default;
  virtual bool IsTicked(int site_index) const = 0;
};

// The page label: "facebook" for a page, "facebook_thumbnail" for a thumbnail, and so on, or ""
// when no ticked site matches. Sites are tried in index order, each only when its box is ticked
// and no earlier site gave a label; within a site every rule is tried and the last match wins.
// Only the pixels the rules reach are read, so only the rows down to them are decoded; a
// picture whose rows down to them cannot be had within its memory limit gets no label.
std::string Graphics_ClassifyPicture(const SiteSwitches& check_boxes, platform::Picture& picture);

}  // namespace GraphicsModule
