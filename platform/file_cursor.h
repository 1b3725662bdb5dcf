// The bytes of a picture's file from any position on, read a window at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/picture_file.h"

namespace platform {

// Walking many small blocks, or searching a long run of data, costs few reads. A byte past the end of
// the file, or after a failed read, is absent; a position past the end, however far a header points,
// is never read. A failed read is the file's own to tell (PictureFile::ReadError, Stopped).
class FileCursor {
 public:
  explicit FileCursor(PictureFile& file)
      : file_(file), size_(static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.Size()))) {}

  bool Has(std::uint64_t at, std::size_t size) {
    if (Holds(at, size)) return true;
    if (at >= size_) return false;
    window_.resize(std::max<std::size_t>(size, kWindow));
    const std::int64_t got = file_.ReadAt(at, window_.data(), window_.size());
    window_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    window_at_ = at;
    return Holds(at, size);
  }
  // Little- or big-endian; the bytes must be had first.
  std::uint64_t Number(std::uint64_t at, int size, bool little) const {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t byte =
          window_[static_cast<std::size_t>(at - window_at_) + static_cast<std::size_t>(i)];
      value |= byte << (8 * (little ? i : size - 1 - i));
    }
    return value;
  }
  std::uint8_t Byte(std::uint64_t at) const { return window_[static_cast<std::size_t>(at - window_at_)]; }
  // Where the first `byte` at or after `at` is; the first position that cannot be had when there is none.
  std::uint64_t Find(std::uint8_t byte, std::uint64_t at) {
    while (Has(at, 1)) {
      const std::uint8_t* from = window_.data() + (at - window_at_);
      const auto left = static_cast<std::size_t>(window_.size() - (at - window_at_));
      if (const void* found = std::memchr(from, byte, left))
        return at + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - from);
      at += left;
    }
    return at;
  }

 private:
  bool Holds(std::uint64_t at, std::size_t size) const {
    return at >= window_at_ && at - window_at_ <= window_.size() &&
           size <= window_.size() - (at - window_at_);
  }

  static constexpr std::size_t kWindow = 1 << 16;
  PictureFile& file_;
  std::uint64_t size_;
  std::vector<std::uint8_t> window_;
  std::uint64_t window_at_ = 0;
};

}  // namespace platform
