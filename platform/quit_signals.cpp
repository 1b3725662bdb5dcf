// QuitSignals: a self-pipe written by the signal handler and read on the event loop.
#include "platform/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace platform {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_write_fd{-1};
std::array<struct sigaction, kQuitSignals.size()> g_replaced{};

// Async-signal-safe: one write(), errno kept for whatever code the signal interrupted. A full pipe
// already holds a signal that will be acted on, so a byte it refuses is not missed.
void OnSignal(int signal_number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  const int fd = g_write_fd.load();
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_write_fd.store(write_fd_);
  notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Calls that the signal interrupts on any thread carry on as if it had not come.
    action.sa_flags = SA_RESTART;
    ::sigaction(kQuitSignals[i], &action, &g_replaced[i]);
  }
}

QuitSignals::~QuitSignals() {
  if (read_fd_ < 0) return;
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) ::sigaction(kQuitSignals[i], &g_replaced[i], nullptr);
  g_write_fd.store(-1);
  notifier_.reset();
  ::close(write_fd_);
  ::close(read_fd_);
}

std::string QuitSignals::Name(int signal_number) {
  switch (signal_number) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

void QuitSignals::Deliver() {
  unsigned char bytes[16];
  for (ssize_t n; (n = ::read(read_fd_, bytes, sizeof bytes)) > 0;)
    for (ssize_t i = 0; i < n; ++i)
      if (on_signal_) on_signal_(bytes[i]);
}

}  // namespace platform
