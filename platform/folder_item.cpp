// FolderItem over POSIX calls; paths are the OS's bytes, unconverted.
#include "platform/folder_item.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <QDir>

#include "platform/desktop.h"
#include "platform/io_faults.h"
#include "platform/open_keeping_access_date.h"

namespace platform {
namespace {

std::string Normalise(std::string path) {
  std::filesystem::path p(path);
  if (p.is_relative()) {
    std::error_code ec;
    p = std::filesystem::current_path(ec) / p;
  }
  // lexically_normal drops "." and folds ".." by text alone, without following links, and the loop
  // then cuts trailing slashes while keeping "/" itself: "/a/./b/" and "/a/c/../b" both become
  // "/a/b".
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

FolderItem::FolderItem(std::string path) : path_(Normalise(std::move(path))) {}

FolderItem FolderItem::UserHome() {
  // HOME wins when it is set and non-empty; otherwise Qt's idea of the home folder is used.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return FolderItem(home);
  return FolderItem(QDir::homePath().toStdString());
}

std::optional<FolderItem> FolderItem::FromPosixPath(std::string_view path) {
  // A NUL byte is refused because the path is later handed to C calls that would stop reading at
  // it.
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  return FolderItem(std::string(path));
}

std::optional<FolderItem> FolderItem::Child(std::string_view name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::string child = path_;
  // The root already ends in a slash, so the root and "x" give "/x", not "//x".
  if (child != "/") child.push_back('/');
  child.append(name);
  FolderItem item("/");
  item.path_ = std::move(child);  // already normal: one plain name added to a normal path
  return item;
}

std::optional<FolderItem> FolderItem::Parent() const {
  if (path_ == "/") return std::nullopt;
  // path_ is absolute and normal, so it holds a slash; one at position 0 means a top-level item
  // such as "/etc", whose parent is "/".
  const std::size_t slash = path_.rfind('/');
  return FolderItem(slash == 0 ? std::string("/") : path_.substr(0, slash));
}

std::vector<std::string> FolderItem::EntryNames() const {
  std::vector<std::string> names;
  // The default source folder is counted when the main window opens: that too is a read of it.
  const int fd = OpenKeepingAccessDate(path_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A file, a missing folder or an unreadable one gives an empty list, which is why Count is 0 for
  // each of them.
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);  // takes the descriptor over
  // When fdopendir fails the descriptor is still this function's to close; after it succeeds,
  // closedir closes it.
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

std::int32_t FolderItem::Count() const {
  const std::size_t n = EntryNames().size();
  // Every call reads the whole folder again; a count beyond the int32 range is capped at its
  // largest value.
  return n > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(n);
}

std::optional<FolderItem> FolderItem::Item(std::int32_t position) const {
  if (position < 1) return std::nullopt;
  // The folder is listed afresh on each call, so walking positions 1 to Count reads it Count + 1
  // times, and an entry added or removed in between can shift the positions.
  const std::vector<std::string> names = EntryNames();
  if (static_cast<std::size_t>(position) > names.size()) return std::nullopt;
  return Child(names[static_cast<std::size_t>(position) - 1]);
}

bool FolderItem::Exists() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0;
}

bool FolderItem::Directory() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderItem::Name() const {
  if (path_ == "/") return std::string();
  // The text after the last slash; the root has no name and gives an empty string.
  return path_.substr(path_.rfind('/') + 1);
}

std::optional<Date> FolderItem::CreationDate() const {
  struct statx stx {};
  // Flags 0 make statx follow a symbolic link to its target; a filesystem without birth times
  // leaves STATX_BTIME out of the mask.
  if (::statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME, &stx) != 0) return std::nullopt;
  if ((stx.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return Date::FromUnixTime(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
}

std::optional<Date> FolderItem::ModificationDate() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  return Date::FromUnixTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

Status FolderItem::CreateAsFolder() const {
  // 0755 is narrowed further by the process umask; an item that already has the name makes mkdir
  // fail with EEXIST.
  if (::mkdir(path_.c_str(), 0755) != 0) return Status::FromErrno("cannot create folder " + path_, errno);
  return Status::Ok();
}

Status FolderItem::Delete() const {
  struct stat st {};
  // lstat, not stat, so a symbolic link is removed itself and its target is left alone; its mode
  // also picks rmdir or unlink below.
  if (::lstat(path_.c_str(), &st) != 0) return Status::FromErrno("cannot delete " + path_, errno);
  // The injected fault comes after lstat, so a missing item still reports the real error first.
  if (const int err = io_faults::Before(io_faults::Call::kRemove, path_); err != 0)
    return Status::FromErrno("cannot delete " + path_, err);
  const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str());
  if (rc != 0) return Status::FromErrno("cannot delete " + path_, errno);
  return Status::Ok();
}

TextOutputStream FolderItem::CreateTextFile() const {
  return TextOutputStream::Open(path_, TextOutputStream::Mode::kCreate);
}

TextOutputStream FolderItem::AppendToTextFile() const {
  return TextOutputStream::Open(path_, TextOutputStream::Mode::kAppend);
}

void FolderItem::Launch(OnRefused on_refused) const {
  desktop().Launch(path_, std::move(on_refused));
}

}  // namespace platform
