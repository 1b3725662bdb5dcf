// SourceListing: readdir through the folder held open, with a change check by fstat on it.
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

SourceListing::~SourceListing() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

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

platform::Status SourceListing::SameFolder() const {
  if (!identity_) return platform::Status::Ok();
  struct stat st {};
  // A path that leads nowhere now names none of the entries the run goes on to read.
  if (::stat(folder_.AbsolutePath().c_str(), &st) != 0)
    return platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), errno);
  if (identity_->first == static_cast<std::uint64_t>(st.st_dev) && identity_->second == static_cast<std::uint64_t>(st.st_ino))
    return platform::Status::Ok();
  return Replaced();
}

platform::Status SourceListing::Replaced() const {
  return platform::Status::Fail("the source folder " + folder_.AbsolutePath() + " was replaced by another folder during the run");
}

void SourceListing::List(bool even_if_unchanged) {
  // Nothing of a listing that failed is trusted: the next call lists the folder again.
  const auto failed = [this](platform::Status why) {
    status_ = std::move(why);
    names_.clear();
    cursor_ = 0;
    stamp_.reset();
  };
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (folder_fd_ < 0) {
    folder_fd_ = platform::OpenKeepingAccessDate(folder_.AbsolutePath(), kFlags);
    if (folder_fd_ < 0)
      return failed(platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), errno));
  }
  // The path is looked at only to learn whether it still leads to the folder held open.
  if (const platform::Status same = SameFolder(); !same) return failed(same);
  struct stat st {};
  if (::fstat(folder_fd_, &st) != 0)
    return failed(platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), errno));
  const Stamp stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  if (!identity_) identity_.emplace(stamp.device, stamp.inode);
  if (!even_if_unchanged && stamp_ && *stamp_ == stamp) return;
  // A listing of its own each time, from the start of the folder held open.
  const int fd = platform::OpenAtKeepingAccessDate(folder_fd_, ".", kFlags);
  if (fd < 0)
    return failed(platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), errno));
  DIR* dir = ::fdopendir(fd);  // takes the descriptor over
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return failed(platform::Status::FromErrno("cannot read the source folder " + folder_.AbsolutePath(), err));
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
