// FS_CopyFile when the copy that failed cannot be removed either: the first failure's errno survives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/copy_file.h"
#include "platform/io_faults.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FolderItem;

// At the copy's first write the disk is full; by then its path names a folder that is not empty, so
// that removing the incomplete copy fails too, as any user (root included).
class FullDiskWithAStuckCopy : public platform::io_faults::Hook {
 public:
  using Call = platform::io_faults::Call;

  explicit FullDiskWithAStuckCopy(std::string copy) : copy_(std::move(copy)) {
    replaced_ = platform::io_faults::Install(this);
  }
  ~FullDiskWithAStuckCopy() override { platform::io_faults::Install(replaced_); }
  int Before(Call call, const std::string& path, std::size_t&) override {
    if (call != Call::kWrite || path != copy_) return 0;
    if (!stuck_) {
      stuck_ = ::rename(copy_.c_str(), (copy_ + ".moved").c_str()) == 0 &&
               ::mkdir(copy_.c_str(), 0755) == 0 && ::mkdir((copy_ + "/inside").c_str(), 0755) == 0;
    }
    return ENOSPC;
  }
  bool stuck() const { return stuck_; }

 private:
  platform::io_faults::Hook* replaced_ = nullptr;
  std::string copy_;
  bool stuck_ = false;
};

// A caller that tells a full disk from other failures by its errno must still see it when the
// reason has grown to say that the copy remains.
TEST(CopyFileRemoval, ACopyThatCannotBeRemovedStillReportsWhyItFailed) {
  tmtest::TempFolder tmp;
  const std::string source = tmp.WriteFile("in", std::string(5000, 'x'));
  const std::string copy = tmp / "out";
  std::string md5 = "before", sha1 = "before", sha256 = "before";
  gKestraneGlobals1::CopyResult result;
  bool stuck = false;
  {
    FullDiskWithAStuckCopy disk(gKestraneGlobals1::CopyInProgress(FolderItem(copy)).AbsolutePath());
    result = gKestraneGlobals1::FS_CopyFile(FolderItem(source), FolderItem(copy), true, md5, sha1, sha256);
    stuck = disk.stuck();
  }
  ASSERT_TRUE(stuck);
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.destination_failed);
  EXPECT_EQ(result.status.os_error(), ENOSPC) << result.status.message();
  EXPECT_THAT(result.status.message(), testing::HasSubstr("No space left on device"));
  EXPECT_THAT(result.status.message(), testing::HasSubstr("the incomplete copy remains"));
  EXPECT_EQ(md5, "before");
}

}  // namespace
