// SourceListing: opendir/readdir with a change check by fstat on the open folder.
#include "scanner/source_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/open_keeping_access_date.h"

namespace scanner {

SourceListing::SourceListing(platform::FolderItem folder) : folder_(std::move(folder)) {}

std::int32_t SourceListing::Count() {
  List(false);
  return Size();
}

std::optional<platform::FolderItem> SourceListing::Next() {
  for (bool listed_again = false;; listed_again = true) {
    while (cursor_ < names_.size()) {
      const std::string& name = names_[cursor_++];
      if (!handed_out_.insert(name).second) continue;
      if (std::optional<platform::FolderItem> entry = folder_.Child(name)) return entry;
    }
    if (listed_again || !status_.ok()) return std::nullopt;
    List(true);
  }
}

void SourceListing::List(bool even_if_unchanged) {
  const int fd = platform::OpenKeepingAccessDate(folder_.AbsolutePath(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    status_ = platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), errno);
    names_.clear();
    cursor_ = 0;
    stamp_.reset();
    return;
  }
  struct stat st {};
  Stamp stamp;
  if (::fstat(fd, &st) == 0) {
    stamp = Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  }
  if (!even_if_unchanged && stamp_ && *stamp_ == stamp) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);  // takes the descriptor over
  if (dir == nullptr) {
    status_ = platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), errno);
    ::close(fd);
    names_.clear();
    cursor_ = 0;
    stamp_.reset();
    return;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) {
    status_ = platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), read_error);
    stamp_.reset();  // list again next time rather than trust a partial listing
  } else {
    status_ = platform::Status::Ok();
    stamp_ = stamp;
  }
  names_ = std::move(names);
  if (names_.size() > 0x7fffffff) names_.resize(0x7fffffff);
  cursor_ = 0;  // the order may have changed: look through it again for names not yet handed out
}

}  // namespace scanner
