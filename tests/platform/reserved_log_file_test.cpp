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
  int Before(Call call, const std::string&, std::size_t&) override {
    return call == Call::kAllocate && left_.fetch_sub(1) > 0 ? EINTR : 0;
  }

 private:
  platform::io_faults::Hook* replaced_ = nullptr;
  std::atomic<int> left_;
};

// Appends pieces past several steps of room, then the ending from the reserve, and closes; gives
// the failure, if any, with the file's size seen while it was open.
std::string WriteLog(const std::string& path, std::string& expected) {
  ReservedLogFile file = ReservedLogFile::CreateNew(path, kReserve);
  if (!file.IsOpen()) return "not created: " + file.status().message();
  for (int i = 0; i < 40; ++i) {
    const std::string piece = "line " + std::to_string(i) + " " + std::string(250, 'a' + i % 26) + "\n";
    if (platform::Status s = file.Append(piece); !s) return "append: " + s.message();
    expected += piece;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "stat: " + std::string(std::strerror(errno));
    // Either the disk holds the room (fallocate) or the file does (zeros past its end).
    if (st.st_size != static_cast<off_t>(file.length()) &&
        st.st_size < static_cast<off_t>(file.length() + file.ReserveLeft()))
      return "the reserve is not held after piece " + std::to_string(i);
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
      EXPECT_EQ(WriteLog(path, expected), "");
    } else {
      tmtest::FaultyDisk disk(tmp.path());
      disk.FailCall(Call::kAllocate, c.err);
      EXPECT_EQ(WriteLog(path, expected), "");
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
