// ReadJpegScans: the file read a window at a time, each scan's data searched for the marker ending it.
#include "platform/jpeg_coded_data.h"

#include <cstring>

namespace platform {
namespace {

// The file's bytes in order, a window at a time; a byte past the end, or after a failed read, is absent.
class Bytes {
 public:
  explicit Bytes(PictureFile& file) : file_(file), window_(kWindow) {}

  // The byte at `at`, or -1 past the end; a failed read sets failed().
  int At(std::uint64_t at) {
    if (!Load(at)) return -1;
    return window_[static_cast<std::size_t>(at - start_)];
  }
  // Where the first 0xFF at or after `at` is, or the end of the file.
  std::uint64_t NextFF(std::uint64_t at) {
    while (Load(at)) {
      const std::uint8_t* from = window_.data() + (at - start_);
      const auto left = static_cast<std::size_t>(start_ + length_ - at);
      if (const void* found = std::memchr(from, 0xFF, left))
        return at + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - from);
      at += left;
    }
    return at;
  }
  bool failed() const { return failed_; }

 private:
  bool Load(std::uint64_t at) {
    if (at >= start_ && at < start_ + length_) return true;
    if (failed_) return false;
    const std::int64_t got = file_.ReadAt(at, window_.data(), window_.size());
    if (got < 0) failed_ = true;
    start_ = at;
    length_ = got > 0 ? static_cast<std::uint64_t>(got) : 0;
    return length_ > 0;
  }

  static constexpr std::size_t kWindow = std::size_t{1} << 20;
  PictureFile& file_;
  std::vector<std::uint8_t> window_;
  std::uint64_t start_ = 0, length_ = 0;
  bool failed_ = false;
};

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

bool IsRestart(int marker) {
  return marker >= 0xD0 && marker <= 0xD7;
}

// The header of a scan whose marker's length field is at `at`; none when the file ends within it.
std::optional<JpegScan> ScanHeader(Bytes& bytes, std::uint64_t at) {
  const int count = bytes.At(at + 2);
  if (count < 0) return std::nullopt;
  JpegScan scan;
  std::uint64_t field = at + 3;
  for (int i = 0; i < count; ++i, field += 2) {
    const int id = bytes.At(field);
    if (id < 0) return std::nullopt;
    scan.components.push_back(id);
  }
  const int ss = bytes.At(field), se = bytes.At(field + 1), bits = bytes.At(field + 2);
  if (ss < 0 || se < 0 || bits < 0) return std::nullopt;
  scan.ss = ss;
  scan.se = se;
  scan.ah = bits >> 4;
  return scan;
}

}  // namespace

std::optional<JpegScans> ReadJpegScans(PictureFile& file, int most_scans, std::int64_t enough) {
  Bytes bytes(file);
  JpegScans found;
  std::uint64_t at = 2;  // past the start of image
  while (found.coded_bytes <= enough) {
    // Anything before the next marker is read through, whether a scan's data or stray bytes.
    std::uint64_t ff = bytes.NextFF(at);
    int marker = -1;
    for (;;) {
      marker = bytes.At(ff + 1);
      if (marker == 0xFF) {
        ++ff;  // a fill byte before the marker
      } else if (marker == 0 || IsRestart(marker)) {
        ff = bytes.NextFF(ff + 2);  // a stuffed zero and a restart marker belong to the data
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
    const int high = bytes.At(at), low = bytes.At(at + 1);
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
  if (bytes.failed()) return std::nullopt;
  found.whole = found.coded_bytes <= enough;
  return found;
}

}  // namespace platform
