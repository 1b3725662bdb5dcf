// FaultyDisk: a byte budget and per-call failures for one folder's files.
#include "tests/support/faulty_disk.h"

#include <algorithm>
#include <cerrno>

namespace tmtest {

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

int FaultyDisk::Before(Call call, const std::string& path, std::size_t& length) {
  // The folder itself (a sync of it) counts as under it.
  if (path.compare(0, folder_.size(), folder_) != 0 && path + "/" != folder_) return 0;
  std::lock_guard lock(mutex_);
  const int seen = calls_[call]++;
  if (const auto it = failures_.find(call); it != failures_.end() && seen >= it->second.after)
    return it->second.err;
  if (call == Call::kTruncate) {
    if (bytes_left_) *bytes_left_ += reserved_[path];  // the unused room goes back to the disk
    reserved_.erase(path);
  }
  if (call != Call::kWrite && call != Call::kAllocate) return 0;
  std::uint64_t from_reserve = 0;
  if (call == Call::kWrite) {
    std::uint64_t& reserved = reserved_[path];
    from_reserve = std::min<std::uint64_t>(reserved, length);
    reserved -= from_reserve;
  }
  std::uint64_t needed = length - from_reserve;
  if (bytes_left_) {
    if (needed > *bytes_left_) {
      if (call == Call::kAllocate) return ENOSPC;  // a reservation is all or nothing
      needed = *bytes_left_;
      if (from_reserve + needed == 0) return ENOSPC;
      length = static_cast<std::size_t>(from_reserve + needed);
    }
    *bytes_left_ -= needed;
  }
  if (call == Call::kAllocate) reserved_[path] += length;
  return 0;
}

}  // namespace tmtest
