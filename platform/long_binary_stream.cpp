// LongBinaryStream over POSIX file descriptors.
#include "platform/long_binary_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __APPLE__
#include <sys/attr.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/date_precision.h"
#include "platform/file_sync.h"
#include "platform/io_faults.h"
#include "platform/open_keeping_access_date.h"
#include "platform/write_all.h"

namespace platform {
namespace {

// How many bytes are written between two flushes. One flush of a whole large file at its end overlaps
// nothing and can cost as much again as reading and hashing it; small steady ones overlap them.
constexpr std::uint64_t kFlushInterval = 8 << 20;
// How far writing may run ahead of the flushes before it waits for them, so that memory still waiting
// for the disk stays a few dozen MiB on a disk slower than the writer.
constexpr std::uint64_t kFlushBacklog = 4 * kFlushInterval;

}  // namespace

// Flushes one file on a thread of its own, each time the writer asks, while the writer goes on.
class LongBinaryStream::BackgroundFlush {
 public:
  // None when the system gives no thread.
  static std::unique_ptr<BackgroundFlush> Start(int fd, const std::string& path) {
    auto flush = std::unique_ptr<BackgroundFlush>(new BackgroundFlush(fd, path));
    try {
      flush->thread_ = std::thread([f = flush.get()] { f->Run(); });
    } catch (const std::system_error&) {
      return nullptr;
    }
    return flush;
  }
  ~BackgroundFlush() { Stop(); }

  // Asks for a flush of the first `written` bytes, and waits while the flushes lag too far behind.
  // Gives the first failure of any flush so far.
  Status Ask(std::uint64_t written) {
    std::unique_lock lock(mutex_);
    asked_ = written;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !failure_.ok() || written - flushed_ <= kFlushBacklog; });
    return failure_;
  }

  // Lets a flush under way finish, starts no other, and ends the thread. Gives the first failure.
  Status Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  BackgroundFlush(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || asked_ > flushed_; });
      if (stopping_) return;
      const std::uint64_t upto = asked_;
      lock.unlock();
      const Status flushed = SyncFile(fd_, path_);
      lock.lock();
      if (!flushed && failure_.ok()) failure_ = flushed;
      flushed_ = upto;
      changed_.notify_all();
    }
  }

  const int fd_;
  const std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t asked_ = 0;    // bytes the writer wants flushed
  std::uint64_t flushed_ = 0;  // bytes the last flush covered
  bool stopping_ = false;
  Status failure_;
  std::thread thread_;
};

LongBinaryStream::LongBinaryStream() = default;

LongBinaryStream::~LongBinaryStream() {
  StopBackgroundFlush();  // before the descriptor goes: a flush must never reach a closed or reused one
  if (fd_ >= 0) ::close(fd_);
}

LongBinaryStream::LongBinaryStream(LongBinaryStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      length_(other.length_),
      status_(std::move(other.status_)),
      read_(other.read_),
      written_(other.written_),
      flush_asked_(other.flush_asked_),
      early_write_back_(other.early_write_back_),
      flusher_(std::move(other.flusher_)) {}

LongBinaryStream& LongBinaryStream::operator=(LongBinaryStream&& other) noexcept {
  if (this != &other) {
    StopBackgroundFlush();
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    length_ = other.length_;
    status_ = std::move(other.status_);
    read_ = other.read_;
    written_ = other.written_;
    flush_asked_ = other.flush_asked_;
    early_write_back_ = other.early_write_back_;
    flusher_ = std::move(other.flusher_);
  }
  return *this;
}

Status LongBinaryStream::StopBackgroundFlush() {
  if (!flusher_) return Status::Ok();
  const Status flushed = flusher_->Stop();
  flusher_.reset();
  return flushed;
}

LongBinaryStream LongBinaryStream::OpenForReading(const FolderItem& file) {
  LongBinaryStream stream;
  stream.path_ = file.AbsolutePath();
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; such a file is refused below.
  const int fd = OpenKeepingAccessDate(stream.path_, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
  stream.Adopt(fd, static_cast<std::uint64_t>(st.st_size));
  return stream;
}

LongBinaryStream LongBinaryStream::ReadFrom(const SourceFile& file) {
  LongBinaryStream stream;
  stream.path_ = file.path();
  // Reads go by offset (pread), so sharing the open file with its other readers moves nothing of theirs.
  const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    stream.status_ = Status::FromErrno("cannot read " + stream.path_, errno);
    if (fd >= 0) ::close(fd);
    return stream;
  }
  stream.Adopt(fd, static_cast<std::uint64_t>(st.st_size));
  return stream;
}

void LongBinaryStream::Adopt(int fd, std::uint64_t length) {
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint only: its failure changes nothing
#endif
  fd_ = fd;
  length_ = length;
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
    std::size_t length = buffer.size() - got;
    const int injected = io_faults::Before(io_faults::Call::kRead, path_, length);
    const ssize_t n =
        injected != 0 ? -1 : ::pread(fd_, buffer.data() + got, length, static_cast<off_t>(read_));
    if (n < 0) {
      const int err = injected != 0 ? injected : errno;
      if (err == EINTR) continue;
      return Status::FromErrno("cannot read " + path_, err);
    }
    if (n == 0) break;  // end of file
    got += static_cast<std::size_t>(n);
    read_ += static_cast<std::uint64_t>(n);
  }
  return Status::Ok();
}

Status LongBinaryStream::Write(std::span<const char> data) {
  if (fd_ < 0) return Status::Fail("cannot write " + path_ + ": the file is not open");
  if (Status s = WriteAll(fd_, std::string_view(data.data(), data.size()), path_); !s) return s;
  const std::uint64_t offset = written_;
  written_ += data.size();
  return WriteBack(offset, data.size());
}

Status LongBinaryStream::WriteBack(std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
  if (early_write_back_ && length > 0 &&
      ::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                        SYNC_FILE_RANGE_WRITE) != 0) {
    if (errno != EINVAL && errno != ESPIPE && errno != ENOSYS)
      return Status::FromErrno("cannot write " + path_, errno);
    early_write_back_ = false;  // this file cannot; the flushes below still do it all
  }
#else
  (void)offset;
  (void)length;
#endif
  if (written_ - flush_asked_ < kFlushInterval) return Status::Ok();
  flush_asked_ = written_;
  if (!flusher_) flusher_ = BackgroundFlush::Start(fd_, path_);
  if (flusher_) return flusher_->Ask(written_);
  return SyncFile(fd_, path_);  // no thread to spare: the writer flushes itself
}

Status LongBinaryStream::Sync() {
  if (fd_ < 0) return Status::Fail("cannot flush " + path_ + " to the disk: the file is not open");
  if (Status s = StopBackgroundFlush(); !s) return s;
  return SyncFile(fd_, path_);
}

Status LongBinaryStream::Dates(FileDates& dates) const {
  if (fd_ < 0) return Status::Fail("cannot read the dates of " + path_ + ": the file is not open");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Status::FromErrno("cannot read the dates of " + path_, errno);
  dates = DatesOf(fd_, st);
  return Status::Ok();
}

Status LongBinaryStream::Version(FileVersion& version) const {
  if (fd_ < 0) return Status::Fail("cannot read the state of " + path_ + ": the file is not open");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Status::FromErrno("cannot read the state of " + path_, errno);
  version = VersionOf(st);
  return Status::Ok();
}

Status LongBinaryStream::SetDates(const FileDates& dates, const std::string& named) {
  const std::string& name = named.empty() ? path_ : named;
  if (fd_ < 0) return Status::Fail("cannot set the dates of " + name + ": the file is not open");
  const int fault = io_faults::Before(io_faults::Call::kSetDates, path_);
  if (fault != 0 && fault != io_faults::kLeftUndone)
    return Status::FromErrno("cannot set the dates of " + name, fault);
#ifdef __APPLE__
  if (dates.creation.has_value() && fault == 0) {
    attrlist list{};
    list.bitmapcount = ATTR_BIT_MAP_COUNT;
    list.commonattr = ATTR_CMN_CRTIME;
    timespec created{static_cast<time_t>(dates.creation->seconds),
                     static_cast<long>(dates.creation->nanoseconds)};
    if (::fsetattrlist(fd_, &list, &created, sizeof created, 0) != 0)
      return Status::FromErrno("cannot set the creation date of " + name, errno);
  }
#endif
  const timespec access = dates.access ? timespec{static_cast<time_t>(dates.access->seconds),
                                                  static_cast<long>(dates.access->nanoseconds)}
                                       : timespec{0, UTIME_OMIT};
  const timespec times[2] = {
      access,
      {static_cast<time_t>(dates.modification.seconds), static_cast<long>(dates.modification.nanoseconds)}};
  if (fault == 0 && ::futimens(fd_, times) != 0)
    return Status::FromErrno("cannot set the modification date of " + name, errno);
  // Some drivers report success and keep the time they had; only the date read back tells. Others
  // answer with the date they were given, from a cache, and keep another on the disk: a date outside
  // what the drive can hold is not kept whatever the read-back says.
  struct stat st {};
  if (::fstat(fd_, &st) != 0)
    return Status::FromErrno("cannot read back the modification date of " + name, errno);
  const DriveDates drive = DriveDatesOf(fd_, path_);
  if (const auto why = DateNotKept("modification", name, dates.modification, ModificationTime(st), drive))
    return Status::Fail(*why);
  if (dates.access) {
    if (const auto why = DateNotKept("access", name, *dates.access, std::nullopt, drive))
      return Status::Fail(*why);
  }
  return Status::Ok();
}

Status LongBinaryStream::Close() {
  if (fd_ < 0) return Status::Ok();
  const Status flushed = StopBackgroundFlush();  // before the descriptor goes
  const int fd = std::exchange(fd_, -1);
  // Close's error is the last word on delayed write failures (NFS, quotas); it must not be lost.
  if (::close(fd) != 0) return Status::FromErrno("cannot close " + path_, errno);
  return flushed;
}

}  // namespace platform
