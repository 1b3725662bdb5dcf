// A picture file read in chunks through the descriptor of its SourceFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_version.h"
#include "platform/opened.h"
#include "platform/source_file.h"
#include "platform/stop_signal.h"

namespace platform {

class PictureFile {
 public:
  // Reads file through its descriptor, from its first byte, never through its path. Once stop is
  // raised, every read fails, as at the end of the file, so whatever decodes the file ends soon after.
  static std::unique_ptr<PictureFile> Over(std::shared_ptr<const SourceFile> file, StopSignal stop = {});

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

  // Up to size bytes from offset, apart from the reading position; -1 after a read error or a stop.
  std::int64_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size);
  // The file's size now; -1 when it cannot be had.
  std::int64_t Size() const;

  // Up to size bytes from the start of the file, without moving the reading position.
  std::vector<std::uint8_t> Peek(std::size_t size);

  // Asks the stop signal, for a decoder between two pieces of work; true from the first time it
  // was raised on.
  bool StopRequested();
  // True once a stop was seen; no call asks the signal again.
  bool Stopped() const { return stopped_; }
  // The errno of the first read that failed, or 0: such a file was not read to its end.
  int ReadError() const { return read_error_; }
  // Why a decoder that gave up on this file has no picture: a failed read or a stop, when one
  // came, else the contents.
  NoPicture WhyNoPicture() const;
  // The file as it was opened, before any byte was read: which file, its length and its times.
  const FileVersion& Version() const { return file_->version(); }

 private:
  PictureFile(std::shared_ptr<const SourceFile> file, StopSignal stop)
      : file_(std::move(file)), stop_(std::move(stop)) {}
  bool Fill();

  std::shared_ptr<const SourceFile> file_;
  StopSignal stop_;
  bool stopped_ = false;
  std::uint64_t offset_ = 0;  // file position of buffer_[0]
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool failed_ = false;
  int read_error_ = 0;
  // pread through the fault seam; -1 with errno set on failure.
  ssize_t Pread(void* out, std::size_t size, std::uint64_t offset);
};

}  // namespace platform
