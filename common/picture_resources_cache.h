// One picture file read on first use and kept for the rest of the process; retried while missing.
#pragma once

#include <mutex>
#include <string>

#include <QImage>

#include "platform/folder_item.h"

namespace PictureResources {

class HeldPicture {
 public:
  explicit HeldPicture(std::string file_name) : file_name_(std::move(file_name)) {}
  HeldPicture(const HeldPicture&) = delete;
  HeldPicture& operator=(const HeldPicture&) = delete;

  // The held picture; until one is held, the file of that name in folder is read anew at every call,
  // and a null image is given while it is missing or unreadable. Safe to call from any thread:
  // QImage is implicitly shared, so callers on other threads get their own handle to the same pixels.
  QImage Get(const platform::FolderItem& folder);

 private:
  const std::string file_name_;
  std::mutex mutex_;
  QImage picture_;
};

}  // namespace PictureResources
