// The real desktop: Qt's services and dialogs, and the OS's user database.
#include "platform/desktop.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "platform/xdg_open.h"

namespace platform {
namespace {

std::atomic<Desktop*> g_replacement{nullptr};

void Refuse(const OnRefused& on_refused) {
  if (on_refused) on_refused();
}

// Qt's own launcher on Linux starts xdg-open detached and calls any start a success, so a desktop
// with no program for the item would say nothing. When we run xdg-open ourselves, its exit says it.
void Open(const QUrl& url, const QString& xdg_target, const OnRefused& on_refused) {
  if (StartXdgOpen(xdg_target, on_refused) != nullptr) return;
  if (!QDesktopServices::openUrl(url)) Refuse(on_refused);
}

}  // namespace

// Made absolute, the path can never be taken for an option.
void Desktop::Launch(const std::string& path, OnRefused on_refused) {
  const QString file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
  Open(QUrl::fromLocalFile(file), file, on_refused);
}

// Without a scheme, an address would reach xdg-open as a file name or even as an option.
void Desktop::ShowURL(const std::string& url, OnRefused on_refused) {
  const QUrl address(QString::fromStdString(url));
  if (!address.isValid() || address.scheme().isEmpty()) return Refuse(on_refused);
  Open(address, address.toString(QUrl::FullyEncoded), on_refused);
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
