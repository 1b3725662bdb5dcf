// LongBinaryStream over POSIX file descriptors.
#include "platform/long_binary_stream.h"

#include "platform/write_all.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __APPLE__
#include <sys/attr.h>
#endif

#include <cerrno>
#include <utility>

namespace platform {

LongBinaryStream::~LongBinaryStream() {
  if (fd_ >= 0) ::close(fd_);
}

LongBinaryStream::LongBinaryStream(LongBinaryStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      length_(other.length_),
      status_(std::move(other.status_)) {}

LongBinaryStream& LongBinaryStream::operator=(LongBinaryStream&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    length_ = other.length_;
    status_ = std::move(other.status_);
  }
  return *this;
}

LongBinaryStream LongBinaryStream::OpenForReading(const FolderItem& file) {
  LongBinaryStream stream;
  stream.path_ = file.AbsolutePath();
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; such a file is refused below.
  const int fd = ::open(stream.path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    stream.status_ = Status::FromErrno("cannot open " + stream.path_, errno);
    return stream;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    stream.status_ = Status::FromErrno("cannot read the size of " + stream.path_, errno);
    ::close(fd);
    return stream;
  }
  if (!S_ISREG(st.st_mode)) {
    stream.status_ = Status::Fail("cannot copy " + stream.path_ + ": it is not a regular file");
    ::close(fd);
    return stream;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint only: its failure changes nothing
#endif
  stream.fd_ = fd;
  stream.length_ = static_cast<std::uint64_t>(st.st_size);
  return stream;
}

LongBinaryStream LongBinaryStream::CreateNew(const FolderItem& file) {
  LongBinaryStream stream;
  stream.path_ = file.AbsolutePath();
  stream.fd_ = ::open(stream.path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (stream.fd_ < 0) stream.status_ = Status::FromErrno("cannot create " + stream.path_, errno);
  return stream;
}

Status LongBinaryStream::Read(std::span<char> buffer, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return Status::Fail("cannot read " + path_ + ": the file is not open");
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("cannot read " + path_, errno);
    }
    if (n == 0) break;  // end of file
    got += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

Status LongBinaryStream::Write(std::span<const char> data) {
  if (fd_ < 0) return Status::Fail("cannot write " + path_ + ": the file is not open");
  return WriteAll(fd_, std::string_view(data.data(), data.size()), path_);
}

Status LongBinaryStream::Dates(FileDates& dates) const {
  if (fd_ < 0) return Status::Fail("cannot read the dates of " + path_ + ": the file is not open");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Status::FromErrno("cannot read the dates of " + path_, errno);
#ifdef __APPLE__
  dates.modification = {st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec};
  dates.creation = FileTime{st.st_birthtimespec.tv_sec, st.st_birthtimespec.tv_nsec};
#else
  dates.modification = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  dates.creation.reset();
  struct statx stx {};
  // A filesystem without birth times leaves STATX_BTIME out of the mask; no date is made up then.
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME) != 0)
    dates.creation = FileTime{stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec};
#endif
  return Status::Ok();
}

Status LongBinaryStream::SetDates(const FileDates& dates) {
  if (fd_ < 0) return Status::Fail("cannot set the dates of " + path_ + ": the file is not open");
#ifdef __APPLE__
  if (dates.creation.has_value()) {
    attrlist list{};
    list.bitmapcount = ATTR_BIT_MAP_COUNT;
    list.commonattr = ATTR_CMN_CRTIME;
    timespec created{static_cast<time_t>(dates.creation->seconds),
                     static_cast<long>(dates.creation->nanoseconds)};
    if (::fsetattrlist(fd_, &list, &created, sizeof created, 0) != 0)
      return Status::FromErrno("cannot set the creation date of " + path_, errno);
  }
#endif
  // The access time is the copy's own; only the modification date is carried over.
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(dates.modification.seconds), static_cast<long>(dates.modification.nanoseconds)}};
  if (::futimens(fd_, times) != 0)
    return Status::FromErrno("cannot set the modification date of " + path_, errno);
  return Status::Ok();
}

Status LongBinaryStream::Close() {
  if (fd_ < 0) return Status::Ok();
  const int fd = std::exchange(fd_, -1);
  // Close's error is the last word on delayed write failures (NFS, quotas); it must not be lost.
  if (::close(fd) != 0) return Status::FromErrno("cannot close " + path_, errno);
  return Status::Ok();
}

}  // namespace platform
