// Finding and opening the help document.
#include "common/file_helpers_help.h"

#include <string_view>

#include "common/open_on_desktop.h"
#include "common/resources_folder.h"
#include "platform/application.h"
#include "platform/text_compare.h"

namespace gKestraneGlobals1 {
namespace {

constexpr std::string_view kWhat = "The help document";

// Opens folder's entry called name when both exist; true when it was there to open, whether the
// desktop could open it or not (then the user is told where it is).
bool LaunchFrom(const std::optional<platform::FolderItem>& folder, std::string_view name) {
  if (!folder.has_value() || !folder->Exists()) return false;
  const std::optional<platform::FolderItem> document = folder->Child(name);
  if (!document.has_value() || !document->Exists()) return false;
  FS_LaunchOrTell(*document, kWhat);
  return true;
}

}  // namespace

std::optional<platform::FolderItem> FS_GetSharedResourcesBeside(
    const std::optional<platform::FolderItem>& app_folder) {
  if (!app_folder.has_value() || !app_folder->Exists()) return std::nullopt;
  const std::optional<platform::FolderItem> parent = app_folder->Parent();
  if (!parent.has_value() || !parent->Exists()) return std::nullopt;
  std::optional<platform::FolderItem> shared = parent->Child("Shared Resources");
  if (shared.has_value() && !shared->Exists()) shared->CreateAsFolder();  // given back either way
  return shared;
}

std::optional<platform::FolderItem> FS_GetSharedResources() {
  return FS_GetSharedResourcesBeside(platform::ExecutableFile().Parent());
}

void FS_ShowHelpFrom(std::string_view name, const platform::FolderItem& resources,
                     const std::optional<platform::FolderItem>& app_folder) {
  if (platform::EqualsIgnoreCase(name.substr(0, 7), "http://")) {
    FS_ShowURLOrTell(name, kWhat);
    return;
  }
  if (LaunchFrom(resources, name)) return;
  LaunchFrom(FS_GetSharedResourcesBeside(app_folder), name);
}

void FS_ShowHelp(std::string_view name) {
  FS_ShowHelpFrom(name, FS_GetResourcesFolder(), platform::ExecutableFile().Parent());
}

}  // namespace gKestraneGlobals1
