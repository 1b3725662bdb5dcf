// The entries of the scan's source folder, listed again only when the folder changes, reached through the folder held open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/folder_item.h"
#include "platform/status.h"

namespace scanner {

// The scan reads the folder's count at every pass and takes its entries in the folder's own order.
// The folder is a live cache that changes while it is scanned, so entries are handed out by name,
// each at most once: after a change the scan goes on with the entries it has not had yet, entries
// added meanwhile included. Listing the folder at every pass would make a scan quadratic in the
// folder's size, so it is listed again only when its identity or change times differ from those
// seen at the last listing.
//
// The folder is opened once, at the first listing, and held open for the whole run: every listing
// and every entry is reached through that descriptor, so a folder renamed away, or swapped for
// another and swapped back, can never hand over another folder's entries.
class SourceListing {
 public:
  explicit SourceListing(platform::FolderItem folder);
  ~SourceListing();
  SourceListing(const SourceListing&) = delete;
  SourceListing& operator=(const SourceListing&) = delete;

  // The number of entries, refreshed when the folder changed. 0 when the folder cannot be read.
  std::int32_t Count();
  // The number of entries as of the last listing, without looking at the folder again.
  std::int32_t Size() const { return static_cast<std::int32_t>(names_.size()); }
  // The first entry of the last listing, in the folder's order, that was not handed out before;
  // from now on it counts as handed out. When none is left, the folder is listed once more
  // whatever its change times say, since an entry added within the same tick of the clock as the
  // last listing leaves them unchanged; none when that finds nothing new either.
  std::optional<platform::FolderItem> Next();
  // Ok while the folder's path still leads to the folder first listed; why not otherwise. The
  // entries are read from that folder whatever its path leads to, but the run log names them by
  // that path, so a path that leads elsewhere would make the log's names untrue.
  platform::Status SameFolder() const;
  // The folder, open since the first listing, to reach its entries from; -1 until it could be opened.
  int FolderFd() const { return folder_fd_; }
  // Entries handed out so far.
  std::int32_t HandedOut() const { return static_cast<std::int32_t>(handed_out_.size()); }
  // Why the folder could not be listed at the last listing; ok when it could. A folder put in the
  // first one's place (renamed over it) is never listed: its entries would be taken for the first
  // folder's, and what the first folder still held would be lost without a word.
  const platform::Status& status() const { return status_; }

 private:
  struct Stamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };

  void List(bool even_if_unchanged);
  platform::Status Replaced() const;

  platform::FolderItem folder_;
  int folder_fd_ = -1;
  std::vector<std::string> names_;
  std::optional<Stamp> stamp_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> identity_;  // device and inode first listed
  platform::Status status_;
  std::unordered_set<std::string> handed_out_;
  std::size_t cursor_ = 0;  // every name before it in names_ has been handed out
};

}  // namespace scanner
