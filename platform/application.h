// Facts about the running program itself.
#pragma once

#include "platform/folder_item.h"

namespace platform {

// The program's executable file: Qt's answer once an application object exists, else /proc/self/exe.
FolderItem ExecutableFile();

}  // namespace platform
