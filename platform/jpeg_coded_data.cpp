// ReadJpegScans: the file walked marker to marker, each scan's data searched for the marker ending it.
#include "platform/jpeg_coded_data.h"

#include "platform/file_cursor.h"

namespace platform {
namespace {

// The byte at `at`, or -1 past the end of the file or after a failed read.
int At(FileCursor& bytes, std::uint64_t at) {
  return bytes.Has(at, 1) ? bytes.Byte(at) : -1;
}

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

bool IsRestart(int marker) {
  return marker >= 0xD0 && marker <= 0xD7;
}

// The header of a scan whose marker's length field is at `at`; none when the file ends within it.
std::optional<JpegScan> ScanHeader(FileCursor& bytes, std::uint64_t at) {
  const int count = At(bytes, at + 2);
  if (count < 0) return std::nullopt;
  JpegScan scan;
  std::uint64_t field = at + 3;
  for (int i = 0; i < count; ++i, field += 2) {
    const int id = At(bytes, field);
    if (id < 0) return std::nullopt;
    scan.components.push_back(id);
  }
  const int ss = At(bytes, field), se = At(bytes, field + 1), bits = At(bytes, field + 2);
  if (ss < 0 || se < 0 || bits < 0) return std::nullopt;
  scan.ss = ss;
  scan.se = se;
  scan.ah = bits >> 4;
  return scan;
}

}  // namespace

std::optional<JpegScans> ReadJpegScans(PictureFile& file, int most_scans, std::int64_t enough) {
  FileCursor bytes(file);
  JpegScans found;
  std::uint64_t at = 2;  // past the start of image
  while (found.coded_bytes <= enough) {
    // Anything before the next marker is read through, whether a scan's data or stray bytes.
    std::uint64_t ff = bytes.Find(0xFF, at);
    int marker = -1;
    for (;;) {
      marker = At(bytes, ff + 1);
      if (marker == 0xFF) {
        ++ff;  // a fill byte before the marker
      } else if (marker == 0 || IsRestart(marker)) {
        ff = bytes.Find(0xFF, ff + 2);  // a stuffed zero and a restart marker belong to the data
      } else {
        break;
      }
    }
    const auto run = static_cast<std::int64_t>(ff - at);
    found.coded_bytes += run;
    if (!found.scans.empty()) found.scans.back().coded_bytes += run;
    if (marker < 0 || marker == kEoi) break;
    at = ff + 2;
    if (marker == kSoi || marker == kTem) continue;
    const int high = At(bytes, at), low = At(bytes, at + 1);
    if (high < 0 || low < 0) break;
    if (marker == kSos) {
      if (static_cast<int>(found.scans.size()) == most_scans) {
        found.more = true;
        break;
      }
      std::optional<JpegScan> scan = ScanHeader(bytes, at);
      if (!scan) break;
      found.scans.push_back(std::move(*scan));
    }
    at += static_cast<std::uint64_t>(high << 8 | low);  // the length counts itself
  }
  if (file.ReadError() != 0 || file.Stopped()) return std::nullopt;
  found.whole = found.coded_bytes <= enough;
  return found;
}

}  // namespace platform
