// The real desktop: Qt's services and dialogs, and the OS's user database.
#include "platform/desktop.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

namespace platform {
namespace {

std::atomic<Desktop*> g_replacement{nullptr};

}  // namespace

bool Desktop::Launch(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool Desktop::ShowURL(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::string Desktop::UserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr) return user;
  return std::string();
}

std::optional<std::string> Desktop::ChooseFolder(const std::string& title, const std::string& start_folder) {
  const QString chosen = QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title),
                                                           QString::fromStdString(start_folder));
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen).toStdString();
}

std::optional<std::string> Desktop::SaveFile(const SaveDialogOptions& options) {
  QFileDialog dialog;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!options.filter.empty()) dialog.setMimeTypeFilters({QString::fromStdString(options.filter)});
  if (!options.initial_folder.empty()) dialog.setDirectory(QString::fromStdString(options.initial_folder));
  dialog.selectFile(QString::fromStdString(options.suggested_name));
  if (!options.action_caption.empty())
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(options.action_caption));
  if (!options.cancel_caption.empty())
    dialog.setLabelText(QFileDialog::Reject, QString::fromStdString(options.cancel_caption));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

KeyboardState Desktop::Keyboard() {
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
#ifdef Q_OS_MACOS
  const Qt::KeyboardModifier control = Qt::MetaModifier;  // Qt calls the Command key Control on macOS
#else
  const Qt::KeyboardModifier control = Qt::ControlModifier;
#endif
  return KeyboardState{mods.testFlag(control), mods.testFlag(Qt::ShiftModifier)};
}

Desktop& desktop() {
  static Desktop real;
  Desktop* replacement = g_replacement.load();
  return replacement != nullptr ? *replacement : real;
}

void SetDesktopForTesting(Desktop* replacement) { g_replacement.store(replacement); }

}  // namespace platform
