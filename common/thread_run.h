// Starting the scan's thread, or starting it anew once its current run has stopped.
#pragma once

#include "platform/thread.h"

namespace gKestraneGlobals1 {

inline constexpr int kThreadRunPriority = 20;

// No thread: nothing. An idle thread runs now at priority 20. A running thread is asked to stop and
// runs again, from the start, once its body has returned; the caller does not wait for that, so a
// window calling this stays responsive. Calls made while one restart is pending start one run.
// Call it on the thread the Thread object lives in (the GUI thread), whose event loop delivers the
// restart.
void Thread_Run(platform::Thread* thread);

}  // namespace gKestraneGlobals1
