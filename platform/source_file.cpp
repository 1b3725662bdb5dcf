// SourceFile over open and fstat.
#include "platform/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/open_keeping_access_date.h"

namespace platform {

SourceFile::SourceFile(int fd, std::string path, const struct stat& st)
    : fd_(fd), path_(std::move(path)), version_(VersionOf(st)), dates_(DatesOf(fd, st)) {}

SourceFile::~SourceFile() {
  ::close(fd_);
}

Opened<std::shared_ptr<const SourceFile>> SourceFile::Open(const std::string& path) {
  // O_NONBLOCK keeps open() itself from waiting for a writer on a FIFO; O_NOCTTY keeps a terminal
  // from becoming ours.
  const int fd = OpenKeepingAccessDate(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return NoPicture::NotAPicture();  // removed since it was listed
    return NoPicture::Unreadable(std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return NoPicture::Unreadable(std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return NoPicture::NotAPicture();
  }
  return std::shared_ptr<const SourceFile>(new SourceFile(fd, path, st));
}

std::shared_ptr<const SourceFile> SourceFile::Adopt(int fd, std::string path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  return std::shared_ptr<const SourceFile>(new SourceFile(fd, std::move(path), st));
}

}  // namespace platform
