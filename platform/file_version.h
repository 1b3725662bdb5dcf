// What a file's state says about its bytes: its times, and the version that moves whenever they do.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

struct stat;

namespace platform {

// A file time at the filesystem's full precision.
struct FileTime {
  std::int64_t seconds = 0;      // since the Unix epoch
  std::int64_t nanoseconds = 0;  // 0 to 999,999,999
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

struct FileDates {
  FileTime modification;
  std::optional<FileTime> creation;  // none where the filesystem keeps no birth time
  // The last access, set on a copy beside the modification time as cp -p does: some drivers (the
  // FUSE ones for exFAT and FAT) ignore a modification time set alone. None leaves the file's own.
  std::optional<FileTime> access;
};

// What moves whenever a file's bytes do, and which file it is. The change time moves even when a
// writer puts the old modification time back, and no one can set it; a file put in another's
// place by rename has another device or inode.
//
// None of it is the bytes themselves: a rewrite of the same length within the same tick of the
// file system's clock (a second on ext3, two on FAT) leaves every field as it was.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t length = 0;
  FileTime modification;
  FileTime change;
  std::uint64_t links = 0;  // names the file has in its file system
  friend bool operator==(const FileVersion&, const FileVersion&) = default;

  // Whether now may hold other bytes than this version held. The change time also moves when a
  // name of the file is added or removed, as when a browser renames a new preview over it; that
  // move alone says nothing of the bytes, so a change time that moved with the number of names is
  // not taken for a write.
  bool SameBytes(const FileVersion& now) const {
    return device == now.device && inode == now.inode && length == now.length && modification == now.modification &&
           (change == now.change || links != now.links);
  }
};

FileTime ModificationTime(const struct stat& st);
FileVersion VersionOf(const struct stat& st);
// The dates of the file open as fd, whose state st holds: its modification and access dates, and its
// creation date where the file system keeps one. Nothing is read from the file itself.
FileDates DatesOf(int fd, const struct stat& st);

}  // namespace platform
