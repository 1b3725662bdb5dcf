// Reading a held picture with Qt's image reader.
#include "common/picture_resources_cache.h"

#include <QFile>
#include <QImageReader>

namespace PictureResources {

QImage HeldPicture::Get(const platform::FolderItem& folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!picture_.isNull()) return picture_;
  const std::optional<platform::FolderItem> file = folder.Child(file_name_);
  if (!file) return picture_;
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(file->AbsolutePath())));
  picture_ = reader.read();  // a null image on failure, so the next call tries again
  return picture_;
}

}  // namespace PictureResources
