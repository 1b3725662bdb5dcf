// SyncFile and SyncFolder over fsync.
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/io_faults.h"

namespace platform {
namespace {
// Nanoseconds summed over every fsync made through SyncFile in this process; it is atomic so that
// flushes on several threads can add to it at once without a lock.
std::atomic<std::int64_t> g_syncing_ns{0};
}  // namespace

Status SyncFile(int fd, const std::string& path) {
  // A fault injected through io_faults fails the call before fsync runs, so no time is added for
  // it.
  if (const int err = io_faults::Before(io_faults::Call::kSync, path); err != 0)
    return Status::FromErrno("cannot flush " + path + " to the disk", err);
  const auto start = std::chrono::steady_clock::now();
  int result = 0;
  // A flush interrupted by a signal (EINTR) is retried; any other failure ends the loop with
  // result nonzero.
  while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  const int err = errno;
  // The wait is counted whether the flush succeeded or failed.
  g_syncing_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  if (result != 0) return Status::FromErrno("cannot flush " + path + " to the disk", err);
  return Status::Ok();
}

std::chrono::nanoseconds TimeSpentSyncing() { return std::chrono::nanoseconds(g_syncing_ns.load()); }

// The descriptor is closed whatever SyncFile reports, and the flush's time is counted there.
Status SyncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno("cannot flush the folder " + path + " to the disk", errno);
  Status synced = SyncFile(fd, path);
  ::close(fd);
  return synced;
}

}  // namespace platform
