// Anchors the scanner library; the site table itself is header-only constexpr data.
#include "scanner/site_index.h"

static_assert(scanner::kSiteNames.size() == scanner::kSiteCount);
