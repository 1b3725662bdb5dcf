// The seven sites the scanner looks for, numbered as the check boxes and rule blocks are.
#pragma once

#include <array>
#include <string_view>

namespace scanner {

inline constexpr int kSiteCount = 7;

// Index order: 0 facebook, 1 twitter, 2 blogger, 3 meetup, 4 friendster, 5 google, 6 youtube.
inline constexpr std::array<std::string_view, kSiteCount> kSiteNames = {
    "facebook", "twitter", "blogger", "meetup", "friendster", "google", "youtube"};

}  // namespace scanner
