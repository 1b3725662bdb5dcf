// The preferences file's location, reader, writer and defaults.
#include "common/preferences_module.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include <QFile>
#include <QStandardPaths>

#include "common/g_dialog_functions.h"
#include "common/language_strings.h"
#include "common/log_module.h"
#include "common/prefs_body.h"
#include "common/prefs_file_codec.h"
#include "common/prefs_hooks.h"
#include "common/prefs_variables.h"
#include "platform/date.h"
#include "platform/file_replace.h"
#include "platform/long_binary_stream.h"
#include "platform/text_compare.h"

namespace PreferencesModule1 {
namespace {

namespace g = gKestraneGlobals1;

// Ours is about a hundred bytes; anything far larger is not a preferences file, and is refused
// rather than read into memory whole.
constexpr std::uint64_t kLargestFile = 1 << 20;

FileStore& StoreOverride() {
  static FileStore store;
  return store;
}

platform::Status ReadWholeFile(const platform::FolderItem& file, std::string& bytes) {
  platform::LongBinaryStream stream = platform::LongBinaryStream::OpenForReading(file);
  if (!stream.IsOpen()) return stream.status();
  if (stream.Length() > kLargestFile)
    return platform::Status::Fail("cannot read " + file.AbsolutePath() +
                                  ": it is too large to be a preferences file");
  std::string content(static_cast<std::size_t>(stream.Length()), '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    std::size_t got = 0;
    if (platform::Status s =
            stream.Read(std::span<char>(content.data() + filled, content.size() - filled), got);
        !s.ok())
      return s;
    if (got == 0) break;  // the file shrank while it was read: keep what there is
    filled += got;
  }
  content.resize(filled);
  bytes = std::move(content);
  return stream.Close();
}

void FirstRunAndVersion() {
  if (g::gFirstDateRun == 0) g::gFirstDateRun = static_cast<double>(platform::Date().TotalSeconds());
  if (!platform::EqualsIgnoreCase(g::gPrefs_LastVersion, "1.0")) {
    g::gPrefs_LastVersion = "1.0";
    Globals::Application_UpgradePrefs();
  }
}

// The values a file that says nothing leaves, the same as when there is no file at all.
void DefaultValues() {
  g::gRootPass = "EmptyAdminEntryVal";
  g::gPrefs_LastVersion = "1.0";
}

bool DiskFull(const platform::Status& status) {
  return status.os_error() == ENOSPC || status.os_error() == EDQUOT;
}

}  // namespace

std::optional<platform::FolderItem> Global_GetPrefsFile() {
  if (g::gCDBuild) return std::nullopt;
  const QString folder_path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder_path.isEmpty()) return std::nullopt;
  const platform::FolderItem folder(QFile::encodeName(folder_path).toStdString());
  if (!folder.Directory()) return std::nullopt;
  // Child refuses a name holding "/", so no translation of the name can point elsewhere.
  return folder.Child(Globals::kApplication_Name() + " Prefs");
}

platform::Status Global_CheckPrefs() {
  const std::optional<platform::FolderItem> file = Global_GetPrefsFile();
  Globals::Application_DefaultPrefs();
  const bool exists = file && file->Exists();
  if (!exists) Global_DefaultPrefs();
  if (!file) return platform::Status::Ok();

  platform::Status status;
  if (exists) {
    // A damaged, short or empty file supplies some values or none; the rest keep their defaults.
    DefaultValues();
    std::string bytes;
    std::string body;
    status = ReadWholeFile(*file, bytes);
    if (status.ok()) status = DecodePrefsFile(bytes, body);
    if (status.ok()) ReadPrefsBody(body);
  }
  FirstRunAndVersion();
  return status;
}

platform::Status Global_WritePrefs() {
  const std::optional<platform::FolderItem> file = Global_GetPrefsFile();
  if (!file) return platform::Status::Ok();

  std::string bytes;
  if (platform::Status s = EncodePrefsFile(MakePrefsBody(), NewSessionKey(), bytes); !s.ok()) return s;
  const FileStore& store = StoreOverride();
  const platform::Status status = store ? store(*file, bytes) : platform::ReplaceFileContents(*file, bytes);
  if (DiskFull(status)) gDialogFunctions::Global_Dialog(gKestraneLanguageStrings::kText_DiskFull());
  return status;
}

void Global_DefaultPrefs() {
  LogModule1::Application_Log("Resetting Password from the Default Prefs");
  DefaultValues();
  Globals::Application_DefaultPrefs();
}

void SetFileStoreForTesting(FileStore store) {
  StoreOverride() = std::move(store);
}

}  // namespace PreferencesModule1
