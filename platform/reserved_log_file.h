// A text file appended to in whole pieces, with room set aside past its end for its last lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// A full disk must never cut a piece in half or take away the room for the file's ending. Every
// Append first makes sure that the disk has set aside room for the piece and for the reserve after
// it, so a piece either lands whole or not at all, and the reserve is always there for the ending.
// The room is reserved without growing the file, so a reader sees only what was appended.
class ReservedLogFile {
 public:
  ReservedLogFile() = default;
  ~ReservedLogFile();  // closes without flushing or reporting; call Close for that
  ReservedLogFile(ReservedLogFile&& other) noexcept;
  ReservedLogFile& operator=(ReservedLogFile&& other) noexcept;
  ReservedLogFile(const ReservedLogFile&) = delete;
  ReservedLogFile& operator=(const ReservedLogFile&) = delete;

  // Creates a new file (never over an existing entry) and sets aside reserve bytes. When the room
  // cannot be had, the empty file is removed again and status() says why.
  static ReservedLogFile CreateNew(const std::string& path, std::size_t reserve);

  bool IsOpen() const { return fd_ >= 0; }
  const Status& status() const { return status_; }
  const std::string& path() const { return path_; }
  // Bytes appended so far.
  std::uint64_t length() const { return length_; }

  // Appends text whole and keeps the reserve after it. On failure nothing of text counts as
  // written: the reserve is still there, and the next append or the close overwrites or cuts off
  // whatever part of it reached the disk.
  Status Append(std::string_view text);
  // Appends text out of the reserve itself, for the file's ending; text must not be longer than
  // what is left of the reserve. It needs no new room, so a full disk cannot refuse it.
  Status AppendFromReserve(std::string_view text);
  // Bytes of the reserve not yet used by AppendFromReserve.
  std::size_t ReserveLeft() const;

  // Cuts the file to what was appended, giving back the unused reserve, puts it on stable storage
  // and closes it. The first failure is the one reported.
  Status Close();

 private:
  Status WriteAt(std::uint64_t offset, std::string_view text);
  Status SetAsideUpTo(std::uint64_t end);
  // length more bytes of room after set_aside_end_, by fallocate where the file system has it.
  Status TakeRoom(std::size_t length);
  // fallocate of length bytes after set_aside_end_, retried when a signal cuts it short: 0 or an errno.
  int Allocate(std::size_t length);

  int fd_ = -1;
  std::string path_;
  Status status_;
  std::uint64_t length_ = 0;         // bytes appended
  std::uint64_t set_aside_end_ = 0;  // the disk holds room for the file up to here
  std::size_t reserve_ = 0;
  std::size_t reserve_used_ = 0;       // taken by AppendFromReserve
  bool size_grows_with_room_ = false;  // no fallocate here: the room is zeros written past the end
};

}  // namespace platform
