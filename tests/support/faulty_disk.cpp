// FaultyDisk: a byte budget and per-call failures for one folder's files.
#include "tests/support/faulty_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tmtest {
namespace {

// Where a write is about to land in a file, and where the file ends.
struct WriteSpot {
  std::uint64_t offset = 0;
  std::uint64_t end = 0;
};

// The spot of the coming write() to path, from the one descriptor of this process open for writing
// on it; none when there is none or more than one, and the write is then taken as one past the end.
// Without fallocate a file holds its room as zeros written past its end and later written over, and
// bytes written over take no more room on a real disk.
std::optional<WriteSpot> FindWriteSpot(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return std::nullopt;
  std::optional<WriteSpot> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != target.st_dev || st.st_ino != target.st_ino) continue;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
    if (found) return std::nullopt;
    const off_t offset = (flags & O_APPEND) != 0 ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0) return std::nullopt;
    found = WriteSpot{static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(st.st_size)};
  }
  return found;
}

}  // namespace

FaultyDisk::FaultyDisk(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  replaced_ = platform::io_faults::Install(this);
}

FaultyDisk::~FaultyDisk() {
  platform::io_faults::Install(replaced_);
}

void FaultyDisk::SetBytesLeft(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  bytes_left_ = bytes;
}

void FaultyDisk::FailCall(Call call, int err, int after) {
  std::lock_guard lock(mutex_);
  failures_[call] = Failure{err, after};
}

int FaultyDisk::Calls(Call call) const {
  std::lock_guard lock(mutex_);
  const auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second;
}

int FaultyDisk::PassOn(Call call, const std::string& path, std::size_t& length) const {
  return replaced_ != nullptr ? replaced_->Before(call, path, length) : 0;
}

void FaultyDisk::SeeAs(platform::io_faults::Mount mount) {
  std::lock_guard lock(mutex_);
  seen_as_ = std::move(mount);
}

bool FaultyDisk::Holds(const std::string& path) const {
  // The folder itself (a sync of it) counts as under it.
  return path.compare(0, folder_.size(), folder_) == 0 || path + "/" == folder_;
}

std::optional<platform::io_faults::Mount> FaultyDisk::MountedAs(const std::string& path) {
  if (Holds(path)) {
    std::lock_guard lock(mutex_);
    if (seen_as_) return seen_as_;
  }
  return replaced_ != nullptr ? replaced_->MountedAs(path) : std::nullopt;
}

int FaultyDisk::Before(Call call, const std::string& path, std::size_t& length) {
  if (!Holds(path)) return PassOn(call, path, length);
  std::lock_guard lock(mutex_);
  const int seen = calls_[call]++;
  if (const auto it = failures_.find(call); it != failures_.end() && seen >= it->second.after)
    return it->second.err;
  // The disk underneath answers before this one counts room: a reservation it refuses (no fallocate
  // there) takes nothing, and a write it cuts short takes only what it let through.
  if (const int err = PassOn(call, path, length); err != 0) return err;
  if (call == Call::kTruncate) {
    if (bytes_left_) *bytes_left_ += reserved_[path];  // the unused room goes back to the disk
    reserved_.erase(path);
  }
  if (call != Call::kWrite && call != Call::kAllocate) return 0;
  std::uint64_t in_place = 0;  // over the file's own bytes, which hold their room already
  std::uint64_t from_reserve = 0;
  if (call == Call::kWrite) {
    const std::optional<WriteSpot> spot = bytes_left_ ? FindWriteSpot(path) : std::nullopt;
    if (spot && spot->offset < spot->end)
      in_place = std::min<std::uint64_t>(length, spot->end - spot->offset);
    std::uint64_t& reserved = reserved_[path];
    from_reserve = std::min<std::uint64_t>(reserved, length - in_place);
    reserved -= from_reserve;
  }
  std::uint64_t needed = length - in_place - from_reserve;
  if (bytes_left_) {
    if (needed > *bytes_left_) {
      if (call == Call::kAllocate) return ENOSPC;  // a reservation is all or nothing
      needed = *bytes_left_;
      if (in_place + from_reserve + needed == 0) return ENOSPC;
      length = static_cast<std::size_t>(in_place + from_reserve + needed);
    }
    *bytes_left_ -= needed;
  }
  if (call == Call::kAllocate) reserved_[path] += length;
  return 0;
}

}  // namespace tmtest
