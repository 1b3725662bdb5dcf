// ReplaceFileContents over POSIX: mkstemp, write, fsync, rename.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace platform {
namespace {

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("cannot write " + path, errno);
    }
    if (n == 0) return Status::Fail("cannot write " + path + ": nothing was written");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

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
