// FolderLiesWithin: folders inside another however their paths are spelt.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/folder_within.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FolderItem;

// Links are resolved before judging, so a link to src/sub lies within src, while src/way out, a
// link that leads to other, does not. A folder not made yet under src/sub still counts as within
// src, and an outer folder that does not exist holds nothing.
TEST(FolderLiesWithin, JudgesByTheFoldersThemselvesNotByTheirPaths) {
  tmtest::TempFolder tmp;
  for (const char* folder : {"src", "src/sub", "src/sub/deeper", "other"})
    ASSERT_EQ(::mkdir((tmp / folder).c_str(), 0755), 0) << folder;
  ASSERT_EQ(::symlink((tmp / "src/sub").c_str(), (tmp / "link to sub").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "src").c_str(), (tmp / "link to src").c_str()), 0);
  // The relative target is resolved from the link's own folder, src, so it points at the sibling
  // folder other.
  ASSERT_EQ(::symlink("../other", (tmp / "src/way out").c_str()), 0);
  const struct {
    const char* folder;
    const char* outer;
    bool within;
  } cases[] = {
      {"src", "src", true},
      {"src/sub", "src", true},
      {"src/sub/deeper", "src", true},
      {"src/sub/not made yet", "src", true},
      {"link to sub", "src", true},
      {"link to sub/deeper", "src", true},
      {"src/sub", "link to src", true},
      {"src/sub/../sub", "src", true},
      {"other", "src", false},
      {".", "src", false},            // the folder that holds the source
      {"src/way out", "src", false},  // a link inside that leads out: writing there leaves src alone
      {"src", "src/sub", false},
      {"src", "missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " within " + c.outer);
    EXPECT_EQ(platform::FolderLiesWithin(FolderItem(tmp / c.folder), FolderItem(tmp / c.outer)), c.within);
  }
}

}  // namespace
