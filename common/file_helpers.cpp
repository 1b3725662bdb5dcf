// Names and paths of gKestraneGlobals1.
#include "common/file_helpers.h"

#include <sys/stat.h>

#include <cstdint>

#include "common/language_strings.h"
#include "common/log_module.h"
#include "common/str_helpers.h"

namespace gKestraneGlobals1 {
namespace {

// Any entry counts, a dangling link included: a name it holds cannot be made anew.
bool Taken(const platform::FolderItem& folder, const std::string& name) {
  const std::optional<platform::FolderItem> entry = folder.Child(name);
  struct stat st {};
  return entry.has_value() && ::lstat(entry->AbsolutePath().c_str(), &st) == 0;
}

// "/" and NUL are the two bytes that no file name on this system may hold.
bool RefusedInAName(char c) {
  return c == '/' || c == '\0';
}

std::string CleanedBase(std::string_view base) {
  std::string cleaned;
  cleaned.reserve(base.size());
  for (const char c : base) {
    if (c == ':') continue;
    cleaned.push_back(RefusedInAName(c) || c == '\\' ? '_' : c);
  }
  return cleaned;
}

// The extension keeps what it holds, but for the bytes the file system would refuse: a dotted user
// name followed by a date such as 12/14/26 puts the date in the extension.
std::string CleanedExtension(std::string_view extension) {
  std::string cleaned(extension);
  for (char& c : cleaned)
    if (RefusedInAName(c)) c = '_';
  return cleaned;
}

}  // namespace

std::string FS_GetExtension(const platform::FolderItem& item) {
  const std::string name = item.Name();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FS_GetExtension(const std::optional<platform::FolderItem>& item) {
  return item.has_value() ? FS_GetExtension(*item) : std::string();
}

std::string FS_GetUniqueFileName(std::string_view name, const platform::FolderItem& folder) {
  LogModule1::Application_Log(
      gKestraneLanguageStrings::concatenate("FS_GetUniqueFileName ", name, " " + folder.AbsolutePath()));

  const std::size_t dot = name.rfind('.');
  const std::string extension =
      dot == std::string_view::npos ? std::string() : CleanedExtension(name.substr(dot + 1));
  const std::string base = CleanedBase(dot == std::string_view::npos ? name : name.substr(0, dot));

  auto candidate_for = [&](const std::string& stem) {
    return extension.empty() ? stem : gKestraneLanguageStrings::concatenate(stem, ".", extension);
  };
  std::string candidate = candidate_for(base);
  if (!folder.Exists() || !Taken(folder, candidate)) return candidate;
  for (std::int64_t counter = 1; Taken(folder, candidate); ++counter) {
    candidate = candidate_for(gKestraneLanguageStrings::concatenate(base, " ", std::to_string(counter)));
    LogModule1::Application_Log("FS_GetUniqueFileName(loop)_" + candidate);
  }
  return candidate;
}

std::optional<platform::FolderItem> FS_FileFromUnixPath(std::string_view path) {
  std::optional<platform::FolderItem> item = platform::FolderItem::FromPosixPath(path);
  if (!item || item->Exists()) return item;
  // A path copied from a shell comes escaped ("a\ b"); what it names lies at the path without its
  // backslashes.
  std::string unescaped;
  for (const char c : path)
    if (c != '\\') unescaped.push_back(c);
  if (std::optional<platform::FolderItem> real = platform::FolderItem::FromPosixPath(unescaped);
      real && real->Exists())
    return real;
  return item;
}

std::string FS_FolderItemToEscapedUnixPath(const std::optional<platform::FolderItem>& item) {
  if (!item.has_value()) return std::string();
  std::string word = Str_EscapeChars(item->AbsolutePath());
  if (item->Directory()) word.push_back('/');
  return word;
}

}  // namespace gKestraneGlobals1
