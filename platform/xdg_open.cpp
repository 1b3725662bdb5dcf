// xdg-open run without a shell and without waiting, its refusals told apart from a viewer's failure.
#include "platform/xdg_open.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {
namespace {

// xdg-open's own refusals, made before any program ran: 1 bad arguments, 2 no such file, 3 no
// method or tool to open it with, 5 the file cannot be read. 4 is a program that ran and failed.
[[maybe_unused]] bool Refused(int exit_code) {
  return exit_code == 1 || exit_code == 2 || exit_code == 3 || exit_code == 5;
}

}  // namespace

QProcess* StartXdgOpen(const QString& target, OnRefused on_refused) {
#ifdef Q_OS_LINUX
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (program.isEmpty()) return nullptr;
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments({target});
  // As with a detached start: its messages reach our stderr, no pipe fills up, and a viewer that
  // reads its input finds none.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, on_refused](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;  // any other error ends in finished
                     process->deleteLater();
                     if (on_refused) on_refused();
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [process, on_refused](int exit_code, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (status == QProcess::NormalExit && Refused(exit_code) && on_refused) on_refused();
                   });
  process->start();
  return process;
#else
  (void)target;
  (void)on_refused;
  return nullptr;
#endif
}

}  // namespace platform
