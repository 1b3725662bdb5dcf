// FS_CopyFile when the copy that failed cannot be removed either: the first failure's errno survives,
// and what is said of the copy that remains is true.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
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

// Fails the calls that a predicate picks, and lets every other call through.
class PickedFailures : public platform::io_faults::Hook {
 public:
  using Call = platform::io_faults::Call;
  explicit PickedFailures(std::function<int(Call, const std::string&)> fail) : fail_(std::move(fail)) {
    replaced_ = platform::io_faults::Install(this);
  }
  ~PickedFailures() override { platform::io_faults::Install(replaced_); }
  int Before(Call call, const std::string& path, std::size_t&) override { return fail_(call, path); }

 private:
  std::function<int(Call, const std::string&)> fail_;
  platform::io_faults::Hook* replaced_ = nullptr;
};

// A destination unmounted under the copy fails its last flush and its removal alike. A copy whose
// bytes were all written is then not called incomplete: it may well be whole, and only the disk
// can tell.
TEST(CopyFileRemoval, ACopyThatRemainsIsCalledIncompleteOnlyWhenItIs) {
  using Call = platform::io_faults::Call;
  tmtest::TempFolder tmp;
  const std::string bytes(5000, 'x');
  const std::string source = tmp.WriteFile("in", bytes);
  const struct {
    const char* what;
    Call fails;  // on the copy, or on its folder for kSync
    bool whole;  // every byte is in the copy that remains
    const char* said;
  } cases[] = {
      {"a write fails", Call::kWrite, false, "the incomplete copy remains"},
      {"the folder's flush fails", Call::kSync, true,
       "every byte written, but whether it is whole on the disk cannot be known"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy = tmp / (std::string("out ") + c.what);
    const std::string partial = gKestraneGlobals1::CopyInProgress(FolderItem(copy)).AbsolutePath();
    std::string md5, sha1, sha256;
    gKestraneGlobals1::CopyResult result;
    {
      PickedFailures disk([&](Call call, const std::string& path) {
        if (call == Call::kRemove) return EBUSY;
        if (call != c.fails) return 0;
        return path == (c.fails == Call::kSync ? tmp.path() : partial) ? EIO : 0;
      });
      result = gKestraneGlobals1::FS_CopyFile(FolderItem(source), FolderItem(copy), true, md5, sha1, sha256);
    }
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status.os_error(), EIO) << result.status.message();
    EXPECT_THAT(result.status.message(), testing::HasSubstr(c.said));
    // A whole copy stands under its own name; a part of one only ever under the name it was written under.
    EXPECT_EQ(FolderItem(copy).Exists(), c.whole);
    EXPECT_EQ(tmtest::ReadFile(c.whole ? copy : partial) == bytes, c.whole);
  }
}

}  // namespace
