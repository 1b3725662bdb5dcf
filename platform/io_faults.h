// A seam over the calls that put bytes on a disk, so tests can make a disk fill, fail or refuse at
// any point without a special file system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::io_faults {

enum class Call {
  kWrite,     // write(): length is the number of bytes about to be written
  kSync,      // fsync() or fdatasync() of a file or folder
  kAllocate,  // reserving room for a file (fallocate): length is the bytes reserved
  kTruncate,  // cutting a file to its length (ftruncate)
  kSetDates,  // setting a file's dates
  kRead,      // read() or pread() of a file that is examined or copied
  kRemove,    // removing a file or an empty folder
  kRename,    // giving a finished file its name: path is the name it is to get
  kProc,      // a look at an open file through /proc/self/fd: path is the name it was opened by
};

// A mount as the mount table gives it: its type ("vfat", "fuseblk.exfat", "cifs") and its source
// ("/dev/sdb1", "//server/share").
struct Mount {
  std::string type;
  std::string source;
};

// Consulted before every such call. Called from any thread; an implementation must be thread-safe.
class Hook {
 public:
  virtual ~Hook() = default;
  // 0 lets the call go ahead; for kWrite the hook may lower length, and only that many bytes are
  // then written, as a disk that fills in the middle of a write does. For kSetDates, kLeftUndone
  // skips the call and reports success, as a driver that ignores the change does. Anything else is
  // the errno the call fails with, as if the OS had reported it.
  virtual int Before(Call call, const std::string& path, std::size_t& length) = 0;
  // The mount that the drive holding path is to be seen as, so that a test can give a folder of any
  // disk the dates of a FAT or NTFS drive. None: the drive as it is.
  virtual std::optional<Mount> MountedAs(const std::string& path) {
    (void)path;
    return std::nullopt;
  }
};

// No errno: see Hook::Before.
inline constexpr int kLeftUndone = -1;

// Installs hook for the whole process, or removes it with nullptr, and gives the one it replaces.
// Tests only.
Hook* Install(Hook* hook);

// What the installed hook says of a call: 0 (go ahead, length possibly lowered) or an errno.
// Without a hook: always 0.
int Before(Call call, const std::string& path, std::size_t& length);
inline int Before(Call call, const std::string& path) {
  std::size_t length = 0;
  return Before(call, path, length);
}
// What the installed hook says the drive holding path is; without a hook, none.
std::optional<Mount> MountedAs(const std::string& path);

}  // namespace platform::io_faults
