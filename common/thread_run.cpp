// Thread_Run: restarts hang on the old run's finished() signal instead of killing it.
#include "common/thread_run.h"

#include <atomic>
#include <memory>

#include <QVariant>

namespace gKestraneGlobals1 {
namespace {

// Set on the thread while a restart waits for the old run to end, so further presses add none.
constexpr char kRestartPending[] = "tallowmereRestartPending";

void StartNow(platform::Thread* thread) {
  if (thread->State() != platform::Thread::kNotRunning) return;
  thread->SetPriority(kThreadRunPriority);
  thread->Run();
}

}  // namespace

void Thread_Run(platform::Thread* thread) {
  if (thread == nullptr) return;
  if (thread->State() == platform::Thread::kNotRunning) {
    StartNow(thread);
    return;
  }
  thread->RequestStop();
  if (thread->property(kRestartPending).toBool()) return;
  thread->setProperty(kRestartPending, true);
  // The old run may end at any moment, even before the connection below exists and so without
  // reaching it; the state is checked again afterwards, and whichever path comes first starts it.
  auto claimed = std::make_shared<std::atomic<bool>>(false);
  auto start_once = [thread, claimed] {
    if (claimed->exchange(true)) return;
    thread->setProperty(kRestartPending, false);
    StartNow(thread);
  };
  QObject::connect(thread, &platform::Thread::finished, thread, start_once,
                   Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
  if (thread->State() == platform::Thread::kNotRunning) start_once();
}

}  // namespace gKestraneGlobals1
