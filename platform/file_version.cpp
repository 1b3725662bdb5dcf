// FileVersion from stat, on Linux and on macOS.
#include "platform/file_version.h"

#include <sys/stat.h>

namespace platform {

FileTime ModificationTime(const struct stat& st) {
#ifdef __APPLE__
  return {st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec};
#else
  return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
#endif
}

FileVersion VersionOf(const struct stat& st) {
  FileVersion version;
  version.device = static_cast<std::uint64_t>(st.st_dev);
  version.inode = static_cast<std::uint64_t>(st.st_ino);
  version.length = static_cast<std::uint64_t>(st.st_size);
  version.modification = ModificationTime(st);
  version.links = static_cast<std::uint64_t>(st.st_nlink);
#ifdef __APPLE__
  version.change = {st.st_ctimespec.tv_sec, st.st_ctimespec.tv_nsec};
#else
  version.change = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
#endif
  return version;
}

}  // namespace platform
