// ReplaceFileContents over POSIX: mkstemp, write, fsync, rename.
#include "platform/file_replace.h"

#include "platform/write_all.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace platform {
namespace {

// The rename is only durable once the folder's own entry list reaches the disk. The new file is
// complete and in place by then, so a failure here is not worth failing the whole write for.
void SyncFolder(const FolderItem& file) {
  const std::optional<FolderItem> folder = file.Parent();
  if (!folder) return;
  const int fd = ::open(folder->AbsolutePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status ReplaceFileContents(const FolderItem& file, std::string_view bytes) {
  const std::string& target = file.AbsolutePath();
  std::string pattern = target + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Status::FromErrno("cannot create a temporary file beside " + target, errno);
  const std::string temp(name.data());

  Status status = WriteAll(fd, bytes, temp);
  // A full disk may only show when the data is flushed, or even at close on network filesystems.
  if (status.ok() && ::fsync(fd) != 0) status = Status::FromErrno("cannot flush " + temp, errno);
  if (::close(fd) != 0 && status.ok()) status = Status::FromErrno("cannot close " + temp, errno);
  if (status.ok() && ::rename(temp.c_str(), target.c_str()) != 0)
    status = Status::FromErrno("cannot put " + temp + " in place of " + target, errno);
  if (!status.ok()) {
    ::unlink(temp.c_str());
    return status;
  }
  SyncFolder(file);
  return Status::Ok();
}

}  // namespace platform
