// Modification-date precision by file system, on Linux and on macOS.
#include "platform/date_precision.h"

#ifdef __linux__
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#endif

#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kFatStep = 2 * kNanosecondsPerSecond;
constexpr std::int64_t kNtfsStep = 100;

#ifdef __linux__
// The f_type values of statfs (linux/magic.h, and the ntfs3 driver's own).
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kFuseMagic = 0x65735546;
constexpr long kNtfsMagic = 0x5346544e;   // the old read-only ntfs driver
constexpr long kNtfs3Magic = 0x7366746e;  // ntfs3
#endif

}  // namespace

std::int64_t ModificationDatePrecision(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return 1;
#ifdef __linux__
  switch (static_cast<long>(fs.f_type)) {
    case kMsdosMagic:
    case kExfatMagic:
    case kFuseMagic:
      return kFatStep;
    case kNtfsMagic:
    case kNtfs3Magic:
      return kNtfsStep;
    default:
      return 1;
  }
#else
  const char* type = fs.f_fstypename;
  if (std::strcmp(type, "msdos") == 0 || std::strcmp(type, "exfat") == 0 ||
      std::strncmp(type, "fuse", 4) == 0 || std::strncmp(type, "macfuse", 7) == 0)
    return kFatStep;
  if (std::strcmp(type, "ntfs") == 0) return kNtfsStep;
  return 1;
#endif
}

bool DateHeld(const FileTime& wanted, const FileTime& kept, std::int64_t precision_ns) {
  const std::int64_t seconds = kept.seconds - wanted.seconds;
  if (seconds > 1000 || seconds < -1000) return false;  // far beyond any precision, and safe to scale
  std::int64_t apart = seconds * kNanosecondsPerSecond + (kept.nanoseconds - wanted.nanoseconds);
  if (apart < 0) apart = -apart;
  std::int64_t step = precision_ns;
  if (kept.nanoseconds == 0 && wanted.nanoseconds != 0 && step < kNanosecondsPerSecond)
    step = kNanosecondsPerSecond;
  return apart < step;
}

std::string FileTimeText(const FileTime& time) {
  const std::time_t seconds = static_cast<std::time_t>(time.seconds);
  std::tm utc{};
  if (::gmtime_r(&seconds, &utc) == nullptr) return std::to_string(time.seconds) + " s since 1970";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09lld UTC", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<long long>(time.nanoseconds));
  return text;
}

}  // namespace platform
