// SIGTERM, SIGINT and SIGHUP handed to the event loop, where the program can end in good order.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace platform {

// While one exists, the signals by which the system, a logout or a terminal asks the program to end
// no longer end it on the spot: the handler only writes the signal's number to a pipe, and the event
// loop of the thread that made this object reads it there and calls on_signal with it. Nothing else
// is safe inside a signal handler. Destroying it puts back the handling it found. One at a time.
// When the pipe cannot be made, the signals keep the handling they had.
class QuitSignals {
 public:
  explicit QuitSignals(std::function<void(int signal_number)> on_signal);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // "SIGTERM", "SIGINT" or "SIGHUP"; any other as "signal <number>".
  static std::string Name(int signal_number);

 private:
  void Deliver();

  std::function<void(int)> on_signal_;
  int read_fd_ = -1;
  int write_fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
