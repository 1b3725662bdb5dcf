// FolderLiesWithin over realpath and stat.
#include "platform/folder_within.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform {
namespace {

std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path with no slash, or one whose only slash comes first, gives "/": "/a" gives "/".
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool FolderLiesWithin(const FolderItem& folder, const FolderItem& outer) {
  struct stat outer_st {};
  if (::stat(outer.AbsolutePath().c_str(), &outer_st) != 0) return false;
  std::string path = folder.AbsolutePath();
  std::unique_ptr<char, decltype(&std::free)> resolved(nullptr, &std::free);
  for (;;) {
    // realpath fails for a path that does not exist yet, so the loop climbs: with only "/x"
    // existing, "/x/new/sub" resolves to "/x".
    resolved.reset(::realpath(path.c_str(), nullptr));
    if (resolved || path == "/") break;
    path = ParentPath(path);
  }
  if (!resolved) return false;
  // Each folder from the resolved path up to "/" is compared with outer by device and inode:
  // "/m/a/b" checks "/m/a/b", "/m/a", "/m" and "/".
  for (path = resolved.get();; path = ParentPath(path)) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_dev == outer_st.st_dev && st.st_ino == outer_st.st_ino)
      return true;
    if (path == "/") return false;
  }
}

}  // namespace platform
