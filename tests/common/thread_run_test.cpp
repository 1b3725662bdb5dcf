// Thread_Run: an idle thread starts at once; a running one is stopped and restarted, never killed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QTest>

#include "common/thread_run.h"

using platform::Thread;

namespace {

TEST(ThreadRun, NoThreadIsNothing) {
  gKestraneGlobals1::Thread_Run(nullptr);
}

TEST(ThreadRun, AnIdleThreadRunsNowAtPriority20) {
  Thread thread;
  std::atomic<int> runs{0};
  thread.SetRunBody([&] { ++runs; });
  EXPECT_EQ(thread.Priority(), Thread::kNormalPriority);
  gKestraneGlobals1::Thread_Run(&thread);
  ASSERT_TRUE(thread.Wait());  // started without any event being processed
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(thread.Priority(), 20);
}

// The first run ignores the stop request until the test lets it go, so Thread_Run can only return
// while it still runs if it does not wait for it.
TEST(ThreadRun, ARunningThreadIsAskedToStopAndRestartsAfterItsRunEnds) {
  Thread thread;
  std::atomic<bool> release_first{false};
  std::atomic<int> runs{0};
  std::atomic<int> active{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> stop_seen_by_second{true};
  thread.SetRunBody([&] {
    if (++active > 1) overlapped = true;
    const int run = ++runs;
    if (run == 1) {
      while (!release_first) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      stop_seen_by_second = thread.StopRequested();
    }
    --active;
  });
  gKestraneGlobals1::Thread_Run(&thread);
  while (runs == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_LT(thread.State(), Thread::kNotRunning);

  gKestraneGlobals1::Thread_Run(&thread);
  gKestraneGlobals1::Thread_Run(&thread);  // pressed again while the restart is pending
  EXPECT_TRUE(thread.StopRequested());
  EXPECT_LT(thread.State(), Thread::kNotRunning);
  EXPECT_EQ(runs, 1);

  release_first = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2 && thread.State() == Thread::kNotRunning; }, 10000));
  QTest::qWait(50);  // a second restart, were one wrongly queued, would show up by now
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(stop_seen_by_second);  // the new run starts with the request cleared
  EXPECT_EQ(thread.Priority(), 20);
}

}  // namespace
