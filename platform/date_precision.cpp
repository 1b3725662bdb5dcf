// What a drive keeps of dates, by file system, from statfs and the mount table, on Linux and on macOS.
#include "platform/date_precision.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// FAT keeps modification times in 2-second steps and NTFS in 100-nanosecond steps; the SMB rows
// below reuse the NTFS step.
constexpr std::int64_t kFatStep = 2 * kNanosecondsPerSecond;
constexpr std::int64_t kNtfsStep = 100;
// The first and the last date FAT and exFAT can hold: 1980-01-01 00:00:00 and 2107-12-31 23:59:58.
constexpr FileTime kFatEarliest{315532800, 0};
constexpr FileTime kFatLatest{4354819198, 0};

// One row per mount name; Known copies its kind, step and year limit into a DriveDates that keeps
// the last date and is not guessed.
struct KnownFileSystem {
  std::string_view name;  // as a mount table or a FUSE driver names it
  std::string_view kind;  // as a reason names the drive
  std::int64_t precision_ns;
  bool fat_years;
};

constexpr std::array<KnownFileSystem, 17> kKnown{{
    {"vfat", "a FAT drive", kFatStep, true},
    {"msdos", "a FAT drive", kFatStep, true},
    {"fat", "a FAT drive", kFatStep, true},
    {"umsdos", "a FAT drive", kFatStep, true},
    {"fusefat", "a FAT drive", kFatStep, true},
    {"exfat", "an exFAT drive", kFatStep, true},
    {"exfat-fuse", "an exFAT drive", kFatStep, true},
    {"ntfs", "an NTFS drive", kNtfsStep, false},
    {"ntfs3", "an NTFS drive", kNtfsStep, false},
    {"ntfs-3g", "an NTFS drive", kNtfsStep, false},
    {"lowntfs-3g", "an NTFS drive", kNtfsStep, false},
    // Windows shares keep the 100 ns of the NTFS dates they serve.
    {"cifs", "an SMB share", kNtfsStep, false},
    {"smb3", "an SMB share", kNtfsStep, false},
    {"smb2", "an SMB share", kNtfsStep, false},
    {"smbfs", "an SMB share", kNtfsStep, false},
    {"smb", "an SMB share", kNtfsStep, false},
    {"smbnetfs", "an SMB share", kNtfsStep, false},
}};

// Mount types behind which the real driver must be found elsewhere: from the type's suffix, from
// the source, or from the device.
constexpr std::array<std::string_view, 5> kFuseTypes{"fuse", "fuseblk", "fusefs", "macfuse", "osxfuse"};

std::optional<DriveDates> Known(std::string_view name) {
  for (const KnownFileSystem& fs : kKnown) {
    if (fs.name == name) return DriveDates{std::string(fs.kind), fs.precision_ns, fs.fat_years, true, false};
  }
  return std::nullopt;
}

#ifdef __linux__
// The whole file as bytes, or empty when the stream reports a failure, as when the file cannot be
// opened.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}
#endif

// What the block device or image at source holds: udev's record of it first, since the device
// itself is readable only by its owner, then its boot sector.
std::string FileSystemOfSource(std::string_view source) {
  // Only an absolute path to a block device or a regular file, such as a disk image, is looked at;
  // any other source gives no answer.
  if (source.empty() || source.front() != '/') return {};
  const std::string path(source);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) return {};
#ifdef __linux__
  if (S_ISBLK(st.st_mode)) {
    // The udev record is named b followed by the device's major:minor numbers, and its ID_FS_TYPE
    // line names the file system.
    std::istringstream record(ReadSmallFile("/run/udev/data/b" + std::to_string(major(st.st_rdev)) + ":" +
                                            std::to_string(minor(st.st_rdev))));
    constexpr std::string_view kKey = "E:ID_FS_TYPE=";
    for (std::string line; std::getline(record, line);) {
      if (line.rfind(kKey, 0) == 0) return line.substr(kKey.size());
    }
  }
#endif
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  std::array<char, 512> sector{};
  ssize_t got = -1;
  struct stat opened {};
  // The opened file's type is checked again, since the path may name something else by now; a read
  // cut short by a signal is retried.
  if (::fstat(fd, &opened) == 0 && (S_ISBLK(opened.st_mode) || S_ISREG(opened.st_mode))) {
    do got = ::pread(fd, sector.data(), sector.size(), 0);
    while (got < 0 && errno == EINTR);
  }
  ::close(fd);
  return got > 0 ? FileSystemOfBootSector(std::string_view(sector.data(), static_cast<std::size_t>(got)))
                 : std::string();
}

// mountinfo writes a space, a tab, a line feed and a backslash in a field as three octal digits.
std::string Unescaped(std::string_view field) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash followed by three octal digits becomes one byte, as \040 gives 0*64 + 4*8 + 0 =
    // 32; any other backslash is copied unchanged.
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

}  // namespace

DriveDates DriveDatesFor(std::string_view type, std::string_view source) {
  // The base is the type up to its first point: "fuseblk.exfat" gives base "fuseblk" and driver
  // "exfat". A type that is not FUSE is judged by its base alone, and one missing from the table
  // gets the default DriveDates.
  const std::size_t point = type.find('.');
  const std::string_view base = type.substr(0, point);
  if (std::find(kFuseTypes.begin(), kFuseTypes.end(), base) == kFuseTypes.end())
    return Known(base).value_or(DriveDates{});

  std::string driver(point == std::string_view::npos ? std::string_view() : type.substr(point + 1));
  // A source such as "x#y" names the driver x, but only when the type carried none.
  if (const std::size_t hash = source.find('#'); driver.empty() && hash != std::string_view::npos)
    driver = source.substr(0, hash);
  // Only for fuseblk, whose source is a block device, is the device itself read.
  if (driver.empty() && base == "fuseblk") driver = FileSystemOfSource(source);
  DriveDates drive;
  if (std::optional<DriveDates> known = Known(driver)) {
    drive = *known;
  } else {
    // An unknown driver is judged as FAT, with the coarsest step and the narrowest years, and
    // marked guessed so that a reason says so.
    drive.precision_ns = kFatStep;
    drive.fat_years = true;
    drive.guessed = true;
  }
  // This is set for every FUSE drive, known or not, since a FUSE driver may wrap a late date round
  // instead of keeping the last one.
  drive.keeps_the_last_date = false;
  return drive;
}

DriveDates DriveDatesOf(int fd, const std::string& path) {
  if (const std::optional<io_faults::Mount> seen = io_faults::MountedAs(path))
    return DriveDatesFor(seen->type, seen->source);
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return {};
#ifdef __linux__
  // The f_type values of statfs (linux/magic.h, and the ntfs3 driver's own).
  switch (static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul) {
    // Only the low 32 bits of f_type are compared, so a value such as 0xFF534D42 matches whether
    // the field is wider or was sign-extended.
    case 0x4d44:  // MSDOS_SUPER_MAGIC
      return DriveDatesFor("vfat", "");
    case 0x2011BAB0:  // EXFAT_SUPER_MAGIC
      return DriveDatesFor("exfat", "");
    case 0x5346544e:  // NTFS_SB_MAGIC, the old read-only driver
    case 0x7366746e:  // ntfs3
      return DriveDatesFor("ntfs", "");
    case 0xFF534D42:  // CIFS_SUPER_MAGIC
    case 0xFE534D42:  // SMB2_SUPER_MAGIC
    case 0x517B:      // SMB_SUPER_MAGIC
      return DriveDatesFor("cifs", "");
    case 0x65735546: {  // FUSE_SUPER_MAGIC
      // The fd's device numbers pick its line from the mount table; when fstat fails or no line
      // matches, plain "fuse" leads to a guessed FAT drive.
      struct stat st {};
      std::optional<io_faults::Mount> mount;
      if (::fstat(fd, &st) == 0)
        mount = MountOf(ReadSmallFile("/proc/self/mountinfo"), major(st.st_dev), minor(st.st_dev));
      return mount ? DriveDatesFor(mount->type, mount->source) : DriveDatesFor("fuse", "");
    }
    default:
      return {};
  }
#else
  // On macOS statfs gives the type and source names directly, and these go through the same table
  // and FUSE rules.
  return DriveDatesFor(fs.f_fstypename, fs.f_mntfromname);
#endif
}

std::optional<io_faults::Mount> MountOf(std::string_view mountinfo, unsigned major, unsigned minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  std::optional<io_faults::Mount> found;
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, numbers;
    // Lines for other devices are skipped; a later matching line replaces an earlier one, so the
    // last mount wins.
    if (!(fields >> id >> parent >> numbers) || numbers != device) continue;
    std::string field;
    // The optional fields run until a lone "-", and the type and the source follow it.
    while (fields >> field && field != "-") {
    }
    std::string type, source;
    if (field == "-" && fields >> type >> source)
      found = io_faults::Mount{Unescaped(type), Unescaped(source)};
  }
  return found;
}

std::string FileSystemOfBootSector(std::string_view sector) {
  // The sector must be a full 512 bytes ending in the 55 AA signature; the names at offset 3 are
  // tested before the FAT labels at 82 and 54.
  if (sector.size() < 512 || sector[510] != '\x55' || sector[511] != '\xAA') return {};
  if (sector.substr(3, 8) == "EXFAT   ") return "exfat";
  if (sector.substr(3, 8) == "NTFS    ") return "ntfs";
  if (sector.substr(82, 5) == "FAT32" || sector.substr(54, 3) == "FAT") return "vfat";
  return {};
}

bool DateHeld(const FileTime& wanted, const FileTime& kept, std::int64_t precision_ns) {
  const std::int64_t seconds = kept.seconds - wanted.seconds;
  if (seconds > 1000 || seconds < -1000) return false;  // far beyond any precision, and safe to scale
  // Example: with FAT's 2 s step, wanted 10.5 s against kept 10.0 s lie 500,000,000 ns apart and
  // count as held.
  std::int64_t apart = seconds * kNanosecondsPerSecond + (kept.nanoseconds - wanted.nanoseconds);
  if (apart < 0) apart = -apart;
  std::int64_t step = precision_ns;
  // Example: wanted 10.7 s, kept 10.0 s, on a drive with a 100 ns step. The step grows to one
  // second, and 700,000,000 ns passes.
  if (kept.nanoseconds == 0 && wanted.nanoseconds != 0 && step < kNanosecondsPerSecond)
    step = kNanosecondsPerSecond;
  return apart < step;
}

std::optional<std::string> DateNotKept(std::string_view which, const std::string& name,
                                       const FileTime& wanted, const std::optional<FileTime>& read_back,
                                       const DriveDates& drive) {
  const std::string date = "the " + std::string(which) + " date of " + name;
  // The year check comes before read_back is consulted. A date before kFatEarliest names the
  // earliest date as the one kept, and a late date names kFatLatest only when the drive keeps the
  // last date.
  if (drive.fat_years && (wanted < kFatEarliest || kFatLatest < wanted)) {
    const bool early = wanted < kFatEarliest;
    const std::string in_place = early                       ? FileTimeText(kFatEarliest)
                                 : drive.keeps_the_last_date ? FileTimeText(kFatLatest)
                                                             : "another date within those years";
    const std::string drive_keeps =
        drive.guessed ? std::string(
                            "a drive read through FUSE, as this one is, may be a FAT or exFAT drive, "
                            "which keeps dates from 1980 to 2107 only and would keep ")
                      : drive.kind + " keeps dates from 1980 to 2107 only, and keeps ";
    return date + " cannot be kept: set to " + FileTimeText(wanted) + ", but " + drive_keeps + in_place +
           " in its place";
  }
  if (read_back && !DateHeld(wanted, *read_back, drive.precision_ns))
    return date + " did not hold: set to " + FileTimeText(wanted) + ", the drive keeps " +
           FileTimeText(*read_back);
  return std::nullopt;
}

std::string FileTimeText(const FileTime& time) {
  const std::time_t seconds = static_cast<std::time_t>(time.seconds);
  std::tm utc{};
  // When gmtime_r cannot convert the seconds, the text falls back to the bare count.
  if (::gmtime_r(&seconds, &utc) == nullptr) return std::to_string(time.seconds) + " s since 1970";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09lld UTC", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<long long>(time.nanoseconds));
  return text;
}

}  // namespace platform
