// FaultyDisk: a byte budget and per-call failures for one folder's files.
#include "tests/support/faulty_disk.h"

#include <cerrno>

namespace tmtest {

FaultyDisk::FaultyDisk(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  platform::io_faults::Install(this);
}

FaultyDisk::~FaultyDisk() { platform::io_faults::Install(nullptr); }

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
  if (bytes_left_ && (call == Call::kWrite || call == Call::kAllocate)) {
    if (*bytes_left_ == 0 && length > 0) return ENOSPC;
    if (length > *bytes_left_) {
      if (call == Call::kAllocate) return ENOSPC;  // a reservation is all or nothing
      length = static_cast<std::size_t>(*bytes_left_);
    }
    *bytes_left_ -= length;
  }
  return 0;
}

}  // namespace tmtest
