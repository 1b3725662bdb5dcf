// FileVersion from stat, on Linux and on macOS.
#include "platform/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// The nanosecond field is named st_mtimespec on macOS and st_mtim on Linux; both give seconds and
// nanoseconds.
FileTime ModificationTime(const struct stat& st) {
#ifdef __APPLE__
  return {st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec};
#else
  return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
#endif
}

// Gathers which file it is (device, inode) and everything a write moves into one value that
// FileVersion::SameBytes compares.
FileVersion VersionOf(const struct stat& st) {
  FileVersion version;
  version.device = static_cast<std::uint64_t>(st.st_dev);
  version.inode = static_cast<std::uint64_t>(st.st_ino);
  version.length = static_cast<std::uint64_t>(st.st_size);
  version.modification = ModificationTime(st);
  // The number of names is kept so that SameBytes can tell a change time moved by adding or
  // removing a name from one moved by a write.
  version.links = static_cast<std::uint64_t>(st.st_nlink);
#ifdef __APPLE__
  version.change = {st.st_ctimespec.tv_sec, st.st_ctimespec.tv_nsec};
#else
  version.change = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
#endif
  return version;
}

FileDates DatesOf(int fd, const struct stat& st) {
  FileDates dates;
  dates.modification = ModificationTime(st);
#ifdef __APPLE__
  (void)fd;
  dates.access = FileTime{st.st_atimespec.tv_sec, st.st_atimespec.tv_nsec};
  dates.creation = FileTime{st.st_birthtimespec.tv_sec, st.st_birthtimespec.tv_nsec};
#else
  dates.access = FileTime{st.st_atim.tv_sec, st.st_atim.tv_nsec};
  // struct stat has no birth time on Linux, so statx asks for it on fd itself (empty path with
  // AT_EMPTY_PATH); macOS keeps it in stat, which is why fd goes unused there.
  struct statx stx {};
  // A filesystem without birth times leaves STATX_BTIME out of the mask; no date is made up then.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME) != 0)
    dates.creation = FileTime{stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec};
#endif
  return dates;
}

}  // namespace platform
