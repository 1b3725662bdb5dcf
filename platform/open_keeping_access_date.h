// Opens a file or folder of the source for reading without moving its access date where the OS allows.
#pragma once

#include <string>

namespace platform {

// open(path, flags) with O_NOATIME added, so that examining evidence does not stamp it with the
// scan's time. The kernel grants O_NOATIME only to the file's owner or to root (else EPERM); then
// the file is opened without it, and reading may move the access date as any read does.
// Gives the descriptor, or -1 with errno set, as open does.
int OpenKeepingAccessDate(const std::string& path, int flags);
// The same as openat(folder_fd, path, flags): a relative path is taken from that open folder.
int OpenAtKeepingAccessDate(int folder_fd, const std::string& path, int flags);

}  // namespace platform
