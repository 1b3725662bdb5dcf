// MoveNoReplace over renameat2 (renamex_np on macOS), link and rename.
#include "platform/file_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/io_faults.h"

namespace platform {
namespace {

// The file system has no way to refuse a name that is taken: not the flag, or not second names.
bool Unsupported(int err) {
  return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}

}  // namespace

Status NameIsFree(const FolderItem& item) {
  struct stat st {};
  if (::lstat(item.AbsolutePath().c_str(), &st) == 0)
    return Status::FromErrno("cannot create " + item.AbsolutePath(), EEXIST);
  if (errno != ENOENT) return Status::FromErrno("cannot create " + item.AbsolutePath(), errno);
  return Status::Ok();
}

Status MoveNoReplace(const FolderItem& from, const FolderItem& to) {
  const std::string& source = from.AbsolutePath();
  const std::string& target = to.AbsolutePath();
  const auto failed = [&target](int err) {
    return Status::FromErrno("cannot give the copy its name " + target, err);
  };
  if (const int err = io_faults::Before(io_faults::Call::kRename, target); err != 0) return failed(err);
#if defined(__APPLE__)
  if (::renamex_np(source.c_str(), target.c_str(), RENAME_EXCL) == 0) return Status::Ok();
  if (!Unsupported(errno)) return failed(errno);
#elif defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return Status::Ok();
  if (!Unsupported(errno)) return failed(errno);
#endif
  if (::link(source.c_str(), target.c_str()) == 0) {
    // The file is whole under its final name already; a first name left behind is only a second
    // name of the same whole file.
    ::unlink(source.c_str());
    return Status::Ok();
  }
  if (!Unsupported(errno) && errno != EMLINK) return failed(errno);
  // No one else makes names in the folder, so the name found free stays free for the rename.
  if (const Status free = NameIsFree(to); !free) return failed(free.os_error());
  if (::rename(source.c_str(), target.c_str()) != 0) return failed(errno);
  return Status::Ok();
}

}  // namespace platform
