// The message that says why a run folder could not be made, in words an examiner can act on.
#pragma once

#include <string>

#include "platform/folder_item.h"
#include "platform/status.h"

namespace scanner {

// "No scan was started: the run folder "<name>" cannot be made in the destination <path>: <what
// that means> (<the OS's reason>)." The OS's reason alone ("No such file or directory") would not
// tell whether the name, the drive or the destination is at fault.
std::string RunFolderRefusal(const std::string& name, const platform::FolderItem& destination,
                             const platform::Status& why);

}  // namespace scanner
