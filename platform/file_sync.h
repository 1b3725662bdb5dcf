// Puts a file's bytes, or a folder's entries, on stable storage, and says when that failed.
#pragma once

#include <chrono>
#include <string>

#include "platform/status.h"

namespace platform {

// fsync of an open file: its bytes and its dates. A failure here means some written bytes may never
// reach the disk, whatever the earlier writes said.
Status SyncFile(int fd, const std::string& path);
// fsync of a folder, so that the entries made in it (a new file, a new sub-folder) survive a crash.
Status SyncFolder(const std::string& path);

// Wall-clock time this process has spent waiting in SyncFile and SyncFolder, for benchmarks that
// show what the flushes cost.
std::chrono::nanoseconds TimeSpentSyncing();

}  // namespace platform
