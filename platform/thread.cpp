// Thread over std::thread, with its end announced through a Qt signal.
#include "platform/thread.h"

#include <chrono>
#include <system_error>

namespace platform {

Thread::Thread(QObject* parent) : QObject(parent) {}

Thread::~Thread() {
  RequestStop();
  Wait();
}

void Thread::SetRunBody(std::function<void()> body) {
  body_ = std::move(body);
}

bool Thread::Run() {
  if (state_.load() != kNotRunning) return false;
  Reap();
  stop_requested_.store(false);
  state_.store(kRunning);
  try {
    worker_ = std::thread([this, body = body_] { Work(body); });
  } catch (const std::system_error&) {
    state_.store(kNotRunning);  // the system has no thread to give: nothing runs, nothing to wait for
    return false;
  }
  return true;
}

void Thread::Work(const std::function<void()>& body) {
  try {
    if (body) body();
  } catch (...) {
    // A run that throws ends there, as any failed run does; there is no one on this thread to tell.
  }
  {
    std::lock_guard lock(mutex_);
    state_.store(kNotRunning);
  }
  ended_.notify_all();
  // Emitted from the object's own thread, so no receiver ever runs on this one: a receiver may run
  // the thread again at once, and only the controlling thread ever touches worker_. A thread object
  // destroyed before the call is delivered takes the call with it.
  QMetaObject::invokeMethod(this, &Thread::finished, Qt::QueuedConnection);
}

bool Thread::Wait(int timeout_ms) {
  {
    std::unique_lock lock(mutex_);
    const auto done = [this] { return state_.load() == kNotRunning; };
    if (timeout_ms < 0) {
      ended_.wait(lock, done);
    } else if (!ended_.wait_for(lock, std::chrono::milliseconds(timeout_ms), done)) {
      return false;
    }
  }
  Reap();
  return true;
}

void Thread::Reap() {
  // The body has returned already: this waits only for the end of the run to be posted.
  if (worker_.joinable()) worker_.join();
}

}  // namespace platform
