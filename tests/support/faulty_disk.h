// A disk that fills, fails or refuses for the files under one folder, through the platform's fault seam.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/io_faults.h"

namespace tmtest {

// Installs itself for its lifetime, then puts back the hook it replaced. Every call also goes on to
// that hook, so a disk set up for one test lies over the one the whole run has (a destination
// without fallocate) instead of hiding it. Only paths under its folder meet this disk's own faults;
// everything else goes to the disk underneath as usual, so a source folder elsewhere stays healthy.
class FaultyDisk : public platform::io_faults::Hook {
 public:
  using Call = platform::io_faults::Call;

  explicit FaultyDisk(std::string folder);
  ~FaultyDisk() override;
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  // Room left on the disk: writes and reservations take from it. A write that crosses it is cut
  // short to what fits, and every call after that fails with ENOSPC, as a real full disk does.
  // Room reserved for a file is used up by its next writes before the disk is, as with fallocate;
  // this holds for files written from front to back, which is all that reserve room. Bytes written
  // over a file's own bytes take no room, as when a file without fallocate has held its room as
  // zeros and then writes its lines over them.
  void SetBytesLeft(std::uint64_t bytes);
  // Calls of this kind succeed `after` times, then each one fails with err (EIO, EROFS, ...).
  void FailCall(Call call, int err, int after = 0);
  // How many calls of this kind have been asked about under the folder.
  int Calls(Call call) const;
  // The files under the folder are seen on a drive of this mount, as the mount table would give it
  // ("fuseblk.exfat", "/dev/sdb1"): a disk of any kind then keeps dates as that drive is known to.
  void SeeAs(platform::io_faults::Mount mount);

  int Before(Call call, const std::string& path, std::size_t& length) override;
  std::optional<platform::io_faults::Mount> MountedAs(const std::string& path) override;

 private:
  // What the hook this one replaced says of the call: 0 when there was none.
  int PassOn(Call call, const std::string& path, std::size_t& length) const;
  bool Holds(const std::string& path) const;

  struct Failure {
    int err = 0;
    int after = 0;
  };
  std::string folder_;
  platform::io_faults::Hook* replaced_ = nullptr;
  mutable std::mutex mutex_;
  std::optional<std::uint64_t> bytes_left_;
  std::map<Call, Failure> failures_;
  std::map<Call, int> calls_;
  std::map<std::string, std::uint64_t> reserved_;  // reserved and not yet written, per file
  std::optional<platform::io_faults::Mount> seen_as_;
};

}  // namespace tmtest
