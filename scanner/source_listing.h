// The entries of the scan's source folder, read by position, listed again only when the folder changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_item.h"
#include "platform/status.h"

namespace scanner {

// The scan asks for the count and for one entry by position at every pass. Listing the folder each
// time would make a scan quadratic in the folder's size, so the names are kept and listed again only
// when the folder's identity or change times differ from those seen at the last listing.
class SourceListing {
 public:
  explicit SourceListing(platform::FolderItem folder);

  // The number of entries, refreshed when the folder changed. 0 when the folder cannot be read.
  std::int32_t Count();
  // The entry at position 1..Count() in the folder's own order, as of the last Count().
  std::optional<platform::FolderItem> Item(std::int32_t position) const;
  // Why the folder could not be listed at the last Count(); ok when it could.
  const platform::Status& status() const { return status_; }

 private:
  struct Stamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };

  platform::FolderItem folder_;
  std::vector<std::string> names_;
  std::optional<Stamp> stamp_;
  platform::Status status_;
};

}  // namespace scanner
