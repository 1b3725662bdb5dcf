// A file's bytes read or written a chunk at a time, files of any length, every step checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/file_version.h"
#include "platform/folder_item.h"
#include "platform/source_file.h"
#include "platform/status.h"

namespace platform {

class LongBinaryStream {
 public:
  LongBinaryStream();
  ~LongBinaryStream();  // closes without reporting; call Close to learn whether that worked
  LongBinaryStream(LongBinaryStream&& other) noexcept;
  LongBinaryStream& operator=(LongBinaryStream&& other) noexcept;
  LongBinaryStream(const LongBinaryStream&) = delete;
  LongBinaryStream& operator=(const LongBinaryStream&) = delete;

  // Opens a regular file for reading. Anything else (a folder, a device, a pipe) is refused, since
  // its length says nothing about what a read would give.
  static LongBinaryStream OpenForReading(const FolderItem& file);
  // Reads a file that is already open, from its first byte, through a descriptor of its own on the
  // same open file: the path is never looked up again.
  static LongBinaryStream ReadFrom(const SourceFile& file);
  // Creates a new file for writing. Fails when anything of that name exists, a dangling link
  // included, so nothing existing is ever written through.
  static LongBinaryStream CreateNew(const FolderItem& file);

  bool IsOpen() const { return fd_ >= 0; }
  // Why opening failed, when it did.
  const Status& status() const { return status_; }
  const std::string& path() const { return path_; }

  // The file's length in bytes when it was opened.
  std::uint64_t Length() const { return length_; }

  // Fills buffer from the file; got is the number of bytes read, smaller than the buffer only at the
  // end of the file.
  Status Read(std::span<char> buffer, std::size_t& got);
  // Writes every byte of data, or fails; a write the OS cuts short is continued, never dropped.
  // The bytes start on their way to the disk at once, and a large file is flushed every few MiB on
  // a thread of its own while writing goes on, so that Sync at the end has little left to do. A
  // flush that failed fails the next Write.
  Status Write(std::span<const char> data);
  // Puts every byte written, and the dates set, on stable storage. Until it succeeds a crash or a
  // failing disk can still take them away, whatever Write and Close said.
  Status Sync();

  // The open file's own dates, read through the stream so they belong to the bytes being read.
  Status Dates(FileDates& dates) const;
  // The open file's length and times now; comparing two tells whether its bytes changed between.
  Status Version(FileVersion& version) const;
  // Sets the access and modification dates, and the creation date where the platform can set one
  // (macOS can, Linux cannot), then reads the modification date back: one that did not hold, within
  // the drive's precision, fails even where the OS reported success, and so does a date outside the
  // years the drive can hold (DriveDatesOf), whatever the drive reports.
  // Call it after the last Write: writing afterwards would move the modification date. named, when
  // given, names the file in the reasons: the name it is to have, for a file written under another.
  Status SetDates(const FileDates& dates, const std::string& named = {});

  Status Close();

 private:
  class BackgroundFlush;

  void Adopt(int fd, std::uint64_t length);  // a descriptor open for reading on a regular file
  Status WriteBack(std::uint64_t offset, std::uint64_t length);
  Status StopBackgroundFlush();

  int fd_ = -1;
  std::string path_;
  std::uint64_t length_ = 0;
  Status status_;
  std::uint64_t read_ = 0;         // bytes read so far: the next read starts there
  std::uint64_t written_ = 0;      // bytes written so far
  std::uint64_t flush_asked_ = 0;  // bytes a flush has been asked for
  bool early_write_back_ = true;   // false once the file turned out not to support starting it early
  std::unique_ptr<BackgroundFlush> flusher_;  // from the first flush of a large file until Sync or Close
};

}  // namespace platform
