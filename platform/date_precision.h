// What a drive keeps of a file's dates, so that a date it rounds is not taken for one it lost, and a
// date it cannot hold is never taken for one it kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_version.h"
#include "platform/io_faults.h"

namespace platform {

struct DriveDates {
  // The drive as a reason names it ("an exFAT drive"); empty when nothing is known of it.
  std::string kind;
  // The step, in nanoseconds, in which it keeps modification dates.
  std::int64_t precision_ns = 1;
  // It keeps dates from 1980 to 2107 only, as FAT and exFAT do.
  bool fat_years = false;
  // A date after 2107 is kept as the last one it can hold. A driver behind FUSE (exfat-fuse) may
  // wrap it round to a year in the 1980s instead.
  bool keeps_the_last_date = true;
  // A FUSE drive whose file system could not be learned: it is judged as FAT, the strictest of them,
  // and a reason says it may be one.
  bool guessed = false;
};

// The dates a drive keeps, from its mount's type and source as the mount table gives them. A FUSE
// type names its driver after a point ("fuseblk.exfat"); without one, the driver is learned from a
// source of the form "driver#device", or, for a drive on a block device (fuseblk), from what that
// device holds.
DriveDates DriveDatesFor(std::string_view type, std::string_view source);

// The same for the drive of the open file fd. statfs tells the file systems that the kernel serves;
// for one behind FUSE, which statfs cannot tell apart, the mount table says which driver serves it.
// path names the file in the fault seam, which may have the drive seen as another.
DriveDates DriveDatesOf(int fd, const std::string& path);

// The last mount of device major:minor in a mount table written as /proc/self/mountinfo is.
std::optional<io_faults::Mount> MountOf(std::string_view mountinfo, unsigned major, unsigned minor);

// The file system whose boot sector begins with sector ("exfat", "ntfs", "vfat"); empty when it is
// none of them.
std::string FileSystemOfBootSector(std::string_view sector);

// True when the drive, asked to keep wanted, reports kept: the two lie less than one precision step
// apart. A report without a fraction of a second, for a date that had one, is a drive that keeps
// whole seconds, and is allowed a second.
bool DateHeld(const FileTime& wanted, const FileTime& kept, std::int64_t precision_ns);

// Why the drive does not keep wanted as the `which` date ("modification") of the file called name,
// or none when it does. A date outside the years the drive can hold is not kept whatever the drive
// reports, since a driver's cache may answer with the date it was given; otherwise read_back, when
// given, is what the drive reports it keeps.
std::optional<std::string> DateNotKept(std::string_view which, const std::string& name,
                                       const FileTime& wanted, const std::optional<FileTime>& read_back,
                                       const DriveDates& drive);

// "2009-02-13 23:31:30.987654321 UTC": a date to the nanosecond, whatever the local settings.
std::string FileTimeText(const FileTime& time);

}  // namespace platform
