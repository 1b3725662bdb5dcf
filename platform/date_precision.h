// How closely a drive keeps a file's modification date, so that a date it rounds is not taken for one it
// lost.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_version.h"

namespace platform {

// The step, in nanoseconds, in which the drive of the open file fd keeps modification dates: 2 s on
// FAT and exFAT, 100 ns on NTFS, 1 ns elsewhere. A drive behind FUSE (exfat-fuse, fusefat, ntfs-3g)
// does not say which file system it serves, so it is given the coarsest of them, 2 s.
std::int64_t ModificationDatePrecision(int fd);

// True when the drive, asked to keep wanted, reports kept: the two lie less than one precision step
// apart. A report without a fraction of a second, for a date that had one, is a drive that keeps
// whole seconds, and is allowed a second.
bool DateHeld(const FileTime& wanted, const FileTime& kept, std::int64_t precision_ns);

// "2009-02-13 23:31:30.987654321 UTC": a date to the nanosecond, whatever the local settings.
std::string FileTimeText(const FileTime& time);

}  // namespace platform
