// ReservedLogFile over POSIX: fallocate keeps the room, pwrite puts each piece after the last.
#include "platform/reserved_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_sync.h"
#include "platform/io_faults.h"
#include "platform/write_all.h"

namespace platform {
namespace {

// Room is taken a block at a time, so a long log does not ask the disk for room at every line.
constexpr std::uint64_t kRoomStep = 4096;

}  // namespace

ReservedLogFile::~ReservedLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReservedLogFile::ReservedLogFile(ReservedLogFile&& other) noexcept {
  *this = std::move(other);
}

ReservedLogFile& ReservedLogFile::operator=(ReservedLogFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    status_ = std::move(other.status_);
    length_ = other.length_;
    set_aside_end_ = other.set_aside_end_;
    reserve_ = other.reserve_;
    reserve_used_ = other.reserve_used_;
    size_grows_with_room_ = other.size_grows_with_room_;
  }
  return *this;
}

ReservedLogFile ReservedLogFile::CreateNew(const std::string& path, std::size_t reserve) {
  ReservedLogFile file;
  file.path_ = path;
  file.reserve_ = reserve;
  // O_NONBLOCK keeps a FIFO of that name from blocking the open (O_EXCL refuses it anyway).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) {
    file.status_ = Status::FromErrno("cannot create " + path, errno);
    return file;
  }
  file.fd_ = fd;
  if (Status room = file.SetAsideUpTo(reserve); !room) {
    ::close(std::exchange(file.fd_, -1));
    ::unlink(path.c_str());  // an empty file that could never hold its ending is no log
    file.status_ = room;
  }
  return file;
}

Status ReservedLogFile::SetAsideUpTo(std::uint64_t end) {
  if (end <= set_aside_end_) return Status::Ok();
  const std::uint64_t stepped = (end + kRoomStep - 1) / kRoomStep * kRoomStep;
  // A disk with room for what is needed but not for a whole step still gets the line.
  for (const std::uint64_t target : {stepped, end}) {
    const Status room = TakeRoom(static_cast<std::size_t>(target - set_aside_end_));
    if (room) {
      set_aside_end_ = target;
      return Status::Ok();
    }
    if (target == end || room.os_error() != ENOSPC) return room;
  }
  return Status::Fail("cannot set aside room in " + path_);
}

Status ReservedLogFile::TakeRoom(std::size_t length) {
  if (!size_grows_with_room_) {
    const int err = Allocate(length);
    if (err == 0) return Status::Ok();
    // Many file systems have no fallocate (ntfs-3g, NFSv3, most FUSE ones); they still take a log.
    if (err != EOPNOTSUPP && err != ENOSYS)
      return Status::FromErrno("cannot set aside room in " + path_, err);
    size_grows_with_room_ = true;
  }
  // Without fallocate the room is held by writing it: the file grows, and Close cuts it back.
  return WriteAt(set_aside_end_, std::string(length, '\0'));
}

int ReservedLogFile::Allocate(std::size_t length) {
  for (;;) {
    std::size_t asked = length;
    int err = io_faults::Before(io_faults::Call::kAllocate, path_, asked);
#ifdef FALLOC_FL_KEEP_SIZE
    if (err == 0) {
      if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(set_aside_end_),
                      static_cast<off_t>(length)) == 0)
        return 0;
      err = errno;
    }
#else
    if (err == 0) err = EOPNOTSUPP;
#endif
    if (err != EINTR) return err;
  }
}

Status ReservedLogFile::WriteAt(std::uint64_t offset, std::string_view text) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    return Status::FromErrno("cannot write " + path_, errno);
  return WriteAll(fd_, text, path_);
}

Status ReservedLogFile::Append(std::string_view text) {
  if (fd_ < 0) return Status::Fail("cannot write " + path_ + ": the file is not open");
  if (Status room = SetAsideUpTo(length_ + text.size() + (reserve_ - reserve_used_)); !room) return room;
  if (Status written = WriteAt(length_, text); !written) return written;
  length_ += text.size();
  return Status::Ok();
}

std::size_t ReservedLogFile::ReserveLeft() const {
  return reserve_ - reserve_used_;
}

Status ReservedLogFile::AppendFromReserve(std::string_view text) {
  if (fd_ < 0) return Status::Fail("cannot write " + path_ + ": the file is not open");
  if (text.size() > ReserveLeft())
    return Status::Fail("cannot write " + path_ + ": the ending is longer than the room set aside for it");
  if (Status written = WriteAt(length_, text); !written) return written;
  length_ += text.size();
  reserve_used_ += text.size();
  return Status::Ok();
}

Status ReservedLogFile::Close() {
  if (fd_ < 0) return Status::Ok();
  Status result;
  // Cutting the file also drops whatever part of a failed piece reached the disk.
  if (const int err = io_faults::Before(io_faults::Call::kTruncate, path_); err != 0)
    result = Status::FromErrno("cannot trim " + path_ + " to its length", err);
  else if (::ftruncate(fd_, static_cast<off_t>(length_)) != 0)
    result = Status::FromErrno("cannot trim " + path_ + " to its length", errno);
  if (Status synced = SyncFile(fd_, path_); !synced && result) result = synced;
  if (::close(std::exchange(fd_, -1)) != 0 && result)
    result = Status::FromErrno("cannot close " + path_, errno);
  return result;
}

}  // namespace platform
