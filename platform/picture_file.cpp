// PictureFile over pread on a SourceFile's descriptor, with one reusable chunk buffer.
#include "platform/picture_file.h"

#include "platform/io_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Fill sizes buffer_ to this each time it refills, so NextChunk never hands out more than 64 KiB,
// and a short pread gives less.
constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

std::unique_ptr<PictureFile> PictureFile::Over(std::shared_ptr<const SourceFile> file, StopSignal stop) {
  return std::unique_ptr<PictureFile>(new PictureFile(std::move(file), std::move(stop)));
}

// A failed read is reported ahead of a stop, and only when neither came are the bytes themselves
// blamed.
NoPicture PictureFile::WhyNoPicture() const {
  if (read_error_ != 0) return NoPicture::Unreadable(std::strerror(read_error_));
  if (stopped_) return NoPicture::Stopped();
  return NoPicture::NotAPicture();
}

PictureFile::~PictureFile() = default;

// Once a stop is seen it sticks and the signal is not asked again; an empty stop_ never stops.
bool PictureFile::StopRequested() {
  if (!stopped_ && stop_ && stop_()) stopped_ = true;
  return stopped_;
}

bool PictureFile::Fill() {
  if (failed_ || StopRequested()) return false;
  // Callers refill only once every buffered byte is used, so the buffer's end is the next file
  // position: 65536 bytes read at offset 0 put the next read at 65536.
  offset_ += end_;
  begin_ = end_ = 0;
  buffer_.resize(kChunkSize);
  for (;;) {
    const ssize_t n = Pread(buffer_.data(), buffer_.size(), offset_);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end of the file leaves failed_ clear, so a later Fill tries pread again at the same
    // offset.
    failed_ = n < 0;  // a read error ends the file just as its end does
    return false;
  }
}

std::span<const std::uint8_t> PictureFile::NextChunk() {
  if (begin_ == end_ && !Fill()) return {};
  std::span<const std::uint8_t> chunk(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  return chunk;
}

bool PictureFile::ReadExact(std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    if (begin_ == end_ && !Fill()) return false;
    const std::size_t n = std::min(size, end_ - begin_);
    std::copy_n(buffer_.data() + begin_, n, out);
    begin_ += n;
    out += n;
    size -= n;
  }
  return true;
}

void PictureFile::Skip(std::uint64_t count) {
  const std::uint64_t in_buffer = end_ - begin_;
  if (count <= in_buffer) {
    begin_ += static_cast<std::size_t>(count);
    return;
  }
  // Example: offset_ 0, end_ 100, begin_ 40 and count 200 leave 60 in the buffer, so offset_
  // becomes 0 + 100 + 140 = 240, which is 40 + 200.
  offset_ += end_ + (count - in_buffer);
  begin_ = end_ = 0;
}

void PictureFile::Rewind() {
  offset_ = 0;
  begin_ = end_ = 0;
  failed_ = false;
}

// Leaves the buffer, offset_ and failed_ alone; only EINTR is retried, and a short read is
// returned as it is.
std::int64_t PictureFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  if (StopRequested()) return -1;
  for (;;) {
    const ssize_t n = Pread(out, size, offset);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

ssize_t PictureFile::Pread(void* out, std::size_t size, std::uint64_t offset) {
  std::size_t length = size;
  const int injected = io_faults::Before(io_faults::Call::kRead, file_->path(), length);
  const ssize_t n = injected != 0 ? -1 : ::pread(file_->fd(), out, length, static_cast<off_t>(offset));
  if (injected != 0) errno = injected;
  // Only the first real failure is kept; EINTR is never recorded.
  if (n < 0 && errno != EINTR && read_error_ == 0) read_error_ = errno;
  return n;
}

std::int64_t PictureFile::Size() const {
  struct stat st {};
  if (::fstat(file_->fd(), &st) != 0) return -1;
  return st.st_size;
}

std::vector<std::uint8_t> PictureFile::Peek(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t got = 0;
  while (got < size) {
    // Reads at absolute offsets from 0, so the chunk reader's position is untouched; the result is
    // shorter at the end of the file or after an error.
    const ssize_t n = Pread(bytes.data() + got, size - got, got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace platform
