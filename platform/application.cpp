// The executable's location.
#include "platform/application.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

namespace platform {

FolderItem ExecutableFile() {
  if (QCoreApplication::instance() != nullptr) {
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty()) return FolderItem(QFile::encodeName(path).toStdString());
  }
  // readlink writes no terminating zero, so the text is built from its returned length with one
  // byte kept spare; when it fails, the path /proc/self/exe itself is returned.
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return FolderItem(n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/proc/self/exe"));
}

}  // namespace platform
