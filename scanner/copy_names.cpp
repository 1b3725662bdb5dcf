// Copy and label-folder names of a run folder.
#include "scanner/copy_names.h"

#include <cerrno>

#include "common/file_helpers.h"
#include "common/str_helpers.h"

namespace scanner {

// The count is formatted through a double with the pattern "000", joined to the label by
// Str_Hyphenate, and only then passed with the extension to FS_NameEveryDriveTakes, which decides
// the final form of the whole name.
std::string CopyName(std::string_view label, std::int32_t foundcount, std::string_view extension) {
  const std::string numbered = gKestraneGlobals1::Str_Hyphenate(
      label, gKestraneGlobals1::Str_Format(static_cast<double>(foundcount), "000"));
  return gKestraneGlobals1::FS_NameEveryDriveTakes(numbered, extension);
}

std::string LabelFolderName(std::string_view label) {
  return std::string(label);
}

LabelFolder MakeLabelFolder(const platform::FolderItem& run_folder, std::string_view label) {
  LabelFolder result;
  result.folder = run_folder.Child(LabelFolderName(label));
  if (!result.folder) {
    result.status = platform::Status::Fail("no folder can be named \"" + std::string(label) + "\" in " +
                                           run_folder.AbsolutePath());
    return result;
  }
  // An entry already there is returned untouched, folder or not, with an ok status and made left
  // false.
  if (!result.folder->Exists()) {
    result.status = result.folder->CreateAsFolder();
    // made is true only when this call's CreateAsFolder succeeded.
    result.made = result.status.ok();
    // Something else may have made it in the meantime; that folder serves as well.
    if (!result.status.ok() && result.status.os_error() == EEXIST && result.folder->Directory())
      result.status = platform::Status::Ok();
  }
  return result;
}

}  // namespace scanner
