// A JPEG file's scans and the bytes of entropy-coded data each holds, found by walking its markers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/picture_file.h"

namespace platform {

struct JpegScan {
  std::vector<int> components;  // the component ids its header names
  int ss = 0, se = 0, ah = 0;   // the band of coefficients, and the bit refined (0 on a first scan)
  std::int64_t coded_bytes = 0;
};

struct JpegScans {
  std::vector<JpegScan> scans;  // in file order, at most the number asked for
  bool more = false;            // the file holds more scans than that
  // Every byte between markers that is no segment's: the scans' data and any stray bytes, which
  // the decoder also reads through.
  std::int64_t coded_bytes = 0;
  bool whole = true;  // the walk reached the end of the picture, so coded_bytes counts all of it
};

// The scans from the first start-of-scan marker to the end-of-image marker, so that bytes appended
// after the picture do not count, or to the end of the file when it has none. The walk stops once
// more than most_scans scans or more than enough coded bytes are found: the caller has seen enough
// to refuse. None when a read fails or stop is raised.
std::optional<JpegScans> ReadJpegScans(PictureFile& file, int most_scans, std::int64_t enough);

}  // namespace platform
