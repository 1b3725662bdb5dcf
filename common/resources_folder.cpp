// Locating the Resources folder from the executable.
#include "common/resources_folder.h"

#include "platform/application.h"

namespace gKestraneGlobals1 {

platform::FolderItem FS_GetResourcesFolder() {
  const platform::FolderItem exe = platform::ExecutableFile();
  const platform::FolderItem bin = exe.Parent().value_or(exe);
  const platform::FolderItem top = bin.Parent().value_or(bin);
  return top.Child("Resources").value_or(top);
}

}  // namespace gKestraneGlobals1
