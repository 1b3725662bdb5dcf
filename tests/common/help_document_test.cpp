// The build lays the help document out in the Resources folder, where Show Help looks for it.
#include <gtest/gtest.h>

#include <string>

#include "common/resources_folder.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(HelpDocument, IsAPdfInTheResourcesFolder) {
  const std::optional<platform::FolderItem> help =
      gKestraneGlobals1::FS_GetResourcesFolder().Child("Help File.pdf");
  ASSERT_TRUE(help.has_value());
  ASSERT_TRUE(help->Exists());
  const std::string bytes = tmtest::ReadFile(help->AbsolutePath());
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);  // the writer finished the file
}

}  // namespace
