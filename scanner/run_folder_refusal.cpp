// Why a run folder could not be made, from the OS's reason and the destination's state.
#include "scanner/run_folder_refusal.h"

#include <cerrno>
#include <cstring>

namespace scanner {
namespace {

std::string InWords(int err, const platform::FolderItem& destination) {
  switch (err) {
    // ENOENT alone has two meanings here, so it is the only case that looks at the destination,
    // and it does so when the message is built, after the failure.
    case ENOENT:
      // With the destination there, the drive has turned the name down, as exFAT does a ":".
      return destination.Directory()
                 ? "the destination's drive does not accept this name"
                 : "the destination no longer exists (a drive taken out, or a folder removed)";
    case ENOTDIR:
      return "the destination is not a folder";
    case EINVAL:
    case EILSEQ:
      return "the destination's drive does not accept this name";
    case ENAMETOOLONG:
      return "the name is too long for the destination's drive";
    case EACCES:
      return "this user may not make folders in the destination";
    case EPERM:
      return "the destination's drive does not permit making this folder";
    case EROFS:
      return "the destination's drive is read-only";
    case ENOSPC:
    case EDQUOT:
      return "the destination's drive is full";
    case EEXIST:
      return "something of that name appeared in the destination meanwhile";
    case EIO:
      return "the destination's drive failed";
    // Any other code gets general words; the strerror text that RunFolderRefusal adds still names
    // it.
    default:
      return "the system refused it";
  }
}

}  // namespace

std::string RunFolderRefusal(const std::string& name, const platform::FolderItem& destination,
                             const platform::Status& why) {
  std::string reason;
  // A status without an OS code has nothing to translate, so the name itself is given as the
  // cause.
  if (why.os_error() != 0)
    reason = InWords(why.os_error(), destination) + " (" + std::strerror(why.os_error()) + ")";
  else
    reason = "no folder can have this name";
  // With ENOSPC, for instance, the reason reads "the destination's drive is full (<strerror
  // text>)" and follows the destination's absolute path and a colon.
  return "No scan was started: the run folder \"" + name + "\" cannot be made in the destination " +
         destination.AbsolutePath() + ": " + reason + ".";
}

}  // namespace scanner
