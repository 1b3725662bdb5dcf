// Names inside a run folder: the label folders and the numbered copies of the matching pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_item.h"
#include "platform/status.h"

namespace scanner {

// The copy's name: the page label, " - ", the run's match number with at least three digits, "." and
// the source's extension as it is spelt ("facebook - 001.jpeg", "youtube - 1000.JPEG"), made a name
// that every drive takes (FS_NameEveryDriveTakes): "colon.pn:g" gives "facebook - 001.png", and a
// source without an extension gives "google - 004", without a point, which Windows would drop.
std::string CopyName(std::string_view label, std::int32_t foundcount, std::string_view extension);

// The folder that holds one label's copies is named exactly the page label.
std::string LabelFolderName(std::string_view label);

struct LabelFolder {
  std::optional<platform::FolderItem> folder;  // none when the label cannot name an entry
  platform::Status status;                     // why the folder could not be had or made
  bool made = false;                           // made by this call: its entry is not yet on the disk
};

// The run folder's entry for the label, made as a folder when nothing of that name is there yet.
// An existing entry is used as it is, so a later copy into it reports the failure itself.
LabelFolder MakeLabelFolder(const platform::FolderItem& run_folder, std::string_view label);

}  // namespace scanner
