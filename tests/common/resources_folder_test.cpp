// The Resources folder is found beside the executable's folder, as in a bundle.
#include <gtest/gtest.h>

#include "common/resources_folder.h"
#include "platform/application.h"

namespace {

TEST(ResourcesFolder, IsBesideTheExecutablesFolder) {
  const platform::FolderItem exe = platform::ExecutableFile();
  const platform::FolderItem resources = gKestraneGlobals1::FS_GetResourcesFolder();
  EXPECT_EQ(resources.Name(), "Resources");
  EXPECT_EQ(resources.Parent()->AbsolutePath(), exe.Parent()->Parent()->AbsolutePath());
}

}  // namespace
