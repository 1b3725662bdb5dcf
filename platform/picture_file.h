// A picture file opened for reading without blocking, read through its descriptor in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

class PictureFile {
 public:
  // Opens path and accepts it only when the opened descriptor is a regular file, so a FIFO,
  // a device, a socket or a folder is refused before anything is read and nothing can block.
  // All reads go through that descriptor, never through the path again.
  static std::unique_ptr<PictureFile> Open(const std::string& path, Status& status);

  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // The next bytes of the file, at most one chunk; empty at the end of the file or after a read
  // error. The bytes stay valid until the next call.
  std::span<const std::uint8_t> NextChunk();
  // Copies exactly size bytes; false when the file ends first or a read fails.
  bool ReadExact(std::uint8_t* out, std::size_t size);
  // Moves forward by count bytes without reading them.
  void Skip(std::uint64_t count);
  // Back to the first byte, for a decoder that must go through the file again.
  void Rewind();

  // Up to size bytes from the start of the file, without moving the reading position.
  std::vector<std::uint8_t> Peek(std::size_t size);

  int descriptor() const { return fd_; }

 private:
  explicit PictureFile(int fd) : fd_(fd) {}
  bool Fill();

  int fd_ = -1;
  std::uint64_t offset_ = 0;  // file position of buffer_[0]
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool failed_ = false;
};

}  // namespace platform
