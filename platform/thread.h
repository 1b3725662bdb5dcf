// A thread that runs one body at a time, is asked to stop rather than killed, and says when it is done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

namespace platform {

// Driven from the thread it lives in (the GUI thread): Run, Wait and the destructor are called there
// only. The body runs on an OS thread of its own and ends when it returns; a body that
// should end early polls StopRequested.
class Thread : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRunning = 0;
  static constexpr int kNotRunning = 4;  // never started, or the body has returned
  static constexpr int kNormalPriority = 5;

  explicit Thread(QObject* parent = nullptr);
  // Asks a running body to stop and waits for it to return; never kills it.
  ~Thread() override;

  // The Run event: what a run executes. An exception leaving it ends that run quietly.
  void SetRunBody(std::function<void()> body);

  // Below kNotRunning from Run until the body has returned.
  int State() const { return state_.load(); }

  // Kept as the callers give it, but every value, the 20 that Thread_Run gives included, runs at the
  // OS's normal priority. OS threads are preemptive, so a run gets its share of the processors
  // without asking for more; raising it above the window's own thread would only cost the window
  // its responsiveness.
  void SetPriority(int priority) { priority_.store(priority); }
  int Priority() const { return priority_.load(); }

  // Starts the body on a new OS thread when State() is kNotRunning, clearing any stop request;
  // otherwise, or when the system has no thread to give, does nothing and gives false.
  bool Run();

  void RequestStop() { stop_requested_.store(true); }
  bool StopRequested() const { return stop_requested_.load(); }

  // Waits until the body has returned, at most timeout_ms (-1: as long as it takes); true when it
  // has. Not for the GUI thread while a body needs that thread to get on.
  bool Wait(int timeout_ms = -1);

 signals:
  // Emitted after the body has returned and State() reads kNotRunning, on the thread this object
  // lives in (the GUI thread), from its event loop.
  void finished();

 private:
  void Work(const std::function<void()>& body);
  void Reap();  // joins the OS thread of a run that has ended

  std::function<void()> body_;
  std::atomic<int> state_{kNotRunning};
  std::atomic<bool> stop_requested_{false};
  std::atomic<int> priority_{kNormalPriority};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::thread worker_;
};

}  // namespace platform
