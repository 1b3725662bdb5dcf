// Names and paths of gKestraneGlobals1.
#include "common/file_helpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "common/language_strings.h"
#include "common/log_module.h"
#include "common/str_helpers.h"
#include "platform/utf8.h"

namespace gKestraneGlobals1 {
namespace {

// Any entry counts, a dangling link included: a name it holds cannot be made anew.
bool Taken(const platform::FolderItem& folder, const std::string& name) {
  const std::optional<platform::FolderItem> entry = folder.Child(name);
  struct stat st {};
  return entry.has_value() && ::lstat(entry->AbsolutePath().c_str(), &st) == 0;
}

// Bytes that exFAT, FAT32 or NTFS refuse in a name (Windows and macOS read all three), besides the
// "/" and NUL that no name on this system may hold.
bool RefusedInAName(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) return true;  // control characters, NUL and DEL included
  switch (c) {
    case '/':
    case '\\':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

// ":" is left out rather than replaced, so a short time such as 16:49 reads 1649. Those drives keep
// names as UTF-16 and refuse bytes that are not UTF-8, so each such byte becomes "_", and so does
// each C1 control character (U+0080-U+009F), which no file manager shows.
std::string Cleaned(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const platform::Utf8Character c = platform::Utf8At(text, i);
    if (c.length == 0 || (c.code_point >= 0x80 && c.code_point <= 0x9F)) {
      cleaned.push_back('_');
      i += std::max<std::size_t>(c.length, 1);
      continue;
    }
    if (c.length == 1) {
      if (text[i] != ':') cleaned.push_back(RefusedInAName(text[i]) ? '_' : text[i]);
    } else {
      cleaned.append(text.substr(i, c.length));
    }
    i += c.length;
  }
  return cleaned;
}

// Windows drops a final space or point from a name, so a name ending in one cannot be opened there.
void TrimEnd(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
}

// The longest start of text within max_bytes that cuts no UTF-8 character in two.
void CutTo(std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

std::string FS_NameEveryDriveTakes(std::string_view base, std::string_view extension,
                                   std::string_view suffix) {
  std::string stem = Cleaned(base);
  std::string ext = Cleaned(extension);
  TrimEnd(ext);
  // The extension gives way first: the base holds what tells names apart (a copy's label and
  // number, a run folder's user, date and time).
  const std::size_t before_ext = stem.size() + suffix.size() + 1;
  CutTo(ext, kMaxNameBytes - std::min(kMaxNameBytes, before_ext));
  TrimEnd(ext);
  const std::size_t after_stem = suffix.size() + (ext.empty() ? 0 : ext.size() + 1);
  CutTo(stem, kMaxNameBytes - std::min(kMaxNameBytes, after_stem));
  if (ext.empty() && suffix.empty()) TrimEnd(stem);
  std::string name = stem;
  name += suffix;
  // A name that cleans away to nothing (":", "..") still needs one that can be seen and made.
  if (name.empty()) name = kEmptyNameStandIn;
  return ext.empty() ? name : gKestraneLanguageStrings::concatenate(name, ".", ext);
}

std::string FS_GetExtension(const platform::FolderItem& item) {
  const std::string name = item.Name();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FS_GetExtension(const std::optional<platform::FolderItem>& item) {
  return item.has_value() ? FS_GetExtension(*item) : std::string();
}

std::string FS_GetUniqueFileName(std::string_view name, const platform::FolderItem& folder,
                                 UniqueNameFor kind) {
  LogModule1::Application_Log(
      gKestraneLanguageStrings::concatenate("FS_GetUniqueFileName ", name, " " + folder.AbsolutePath()));

  // A folder's name has no extension: a point in it belongs to a date or a user name, and the
  // number goes after the whole of it.
  const std::size_t dot = kind == UniqueNameFor::kFolder ? std::string_view::npos : name.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  std::string base(dot == std::string_view::npos ? name : name.substr(0, dot));

  std::string candidate = FS_NameEveryDriveTakes(base, extension);
  // Numbered from the name as cleaned, so that "a." taken gives "a 1", not "a. 1".
  if (extension.empty()) base = candidate;
  if (!folder.Exists() || !Taken(folder, candidate)) return candidate;
  for (std::int64_t counter = 1; Taken(folder, candidate); ++counter) {
    candidate = FS_NameEveryDriveTakes(base, extension, " " + std::to_string(counter));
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
