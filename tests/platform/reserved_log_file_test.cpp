// ReservedLogFile on file systems whose fallocate is missing or interrupted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/folder_item.h"
#include "platform/io_faults.h"
#include "platform/reserved_log_file.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::ReservedLogFile;
using Call = platform::io_faults::Call;

constexpr std::size_t kReserve = 3000;

// The first few reservations are cut short by a signal, as on a tmpfs under signals.
class InterruptedAllocations : public platform::io_faults::Hook {
 public:
  explicit InterruptedAllocations(int times) : left_(times) {
    replaced_ = platform::io_faults::Install(this);
  }
  ~InterruptedAllocations() override { platform::io_faults::Install(replaced_); }
  int Before(Call call, const std::string& path, std::size_t& length) override {
    if (call == Call::kAllocate && left_.fetch_sub(1) > 0) return EINTR;
    return replaced_ != nullptr ? replaced_->Before(call, path, length) : 0;
  }

 private:
  platform::io_faults::Hook* replaced_ = nullptr;
  std::atomic<int> left_;
};

// How the reserve must show while the file is open.
enum class Room {
  kZerosPastTheEnd,  // no fallocate: the file itself is longer by at least the reserve
  kEitherWay,        // fallocate where the file system has it (blocks past the end), zeros where not
};

// "" when the open file holds room for its reserve after what was appended, else what is missing.
std::string ReserveHeld(const std::string& path, const ReservedLogFile& file, Room room) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "stat: " + std::string(std::strerror(errno));
  const auto needed = static_cast<off_t>(file.length() + file.ReserveLeft());
  const bool zeros = st.st_size >= needed;
  const bool blocks = st.st_size == static_cast<off_t>(file.length()) && st.st_blocks * 512 >= needed;
  if (zeros || (room == Room::kEitherWay && blocks)) return "";
  return "size " + std::to_string(st.st_size) + " and " + std::to_string(st.st_blocks * 512) +
         " bytes allocated hold no room for " + std::to_string(needed) + " bytes";
}

// Appends pieces past several steps of room, then the ending from the reserve, and closes; gives
// the failure, if any, with the room seen while the file was open.
std::string WriteLog(const std::string& path, std::string& expected, Room room) {
  ReservedLogFile file = ReservedLogFile::CreateNew(path, kReserve);
  if (!file.IsOpen()) return "not created: " + file.status().message();
  if (std::string held = ReserveHeld(path, file, room); !held.empty()) return "when created: " + held;
  for (int i = 0; i < 40; ++i) {
    const std::string piece = "line " + std::to_string(i) + " " + std::string(250, 'a' + i % 26) + "\n";
    if (platform::Status s = file.Append(piece); !s) return "append: " + s.message();
    expected += piece;
    if (std::string held = ReserveHeld(path, file, room); !held.empty())
      return "after piece " + std::to_string(i) + ": " + held;
  }
  const std::string ending = "the ending\n";
  if (platform::Status s = file.AppendFromReserve(ending); !s) return "ending: " + s.message();
  expected += ending;
  if (platform::Status s = file.Close(); !s) return "close: " + s.message();
  return "";
}

TEST(ReservedLogFile, WorksWhereFallocateIsMissingOrInterrupted) {
  const struct {
    const char* what;
    int err;           // what the allocation call gives
    bool interrupted;  // only a few times, then it succeeds
  } cases[] = {
      {"fallocate unsupported by the file system", EOPNOTSUPP, false},
      {"no fallocate system call", ENOSYS, false},
      {"fallocate interrupted by signals", EINTR, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmtest::TempFolder tmp;
    const std::string path = tmp / "Log.txt";
    std::string expected;
    if (c.interrupted) {
      InterruptedAllocations interruptions(3);
      EXPECT_EQ(WriteLog(path, expected, Room::kEitherWay), "");
    } else {
      tmtest::FaultyDisk disk(tmp.path());
      disk.FailCall(Call::kAllocate, c.err);
      EXPECT_EQ(WriteLog(path, expected, Room::kZerosPastTheEnd), "");
      EXPECT_EQ(disk.Calls(Call::kAllocate), 1) << "a disk without fallocate is not asked again";
    }
    EXPECT_TRUE(tmtest::ReadFile(path) == expected) << "the closed file holds exactly what was appended";
  }
}

// Errors other than "unsupported" still refuse the log, and leave no file behind.
TEST(ReservedLogFile, AnAllocationThatFailsForRealRefusesTheLog) {
  for (const int err : {ENOSPC, EIO}) {
    SCOPED_TRACE(std::strerror(err));
    tmtest::TempFolder tmp;
    tmtest::FaultyDisk disk(tmp.path());
    disk.FailCall(Call::kAllocate, err);
    const ReservedLogFile file = ReservedLogFile::CreateNew(tmp / "Log.txt", kReserve);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.status().os_error(), err);
    EXPECT_FALSE(platform::FolderItem(tmp / "Log.txt").Exists());
  }
}

}  // namespace
