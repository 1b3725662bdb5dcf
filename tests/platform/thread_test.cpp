// Thread: one run at a time, stop requests instead of kills, and the finished() signal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "platform/thread.h"

using platform::Thread;

namespace {

// Spins until told, the way a run would work until asked to stop.
void SpinUntil(const std::atomic<bool>& flag) {
  while (!flag.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Thread, RunsItsBodyOnceAndSignalsAfterItReturns) {
  Thread thread;
  EXPECT_EQ(thread.State(), Thread::kNotRunning);
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
  std::atomic<std::thread::id> ran_on{};
  thread.SetRunBody([&] {
    ran_on = std::this_thread::get_id();
    ++runs;
    SpinUntil(release);
  });
  int state_seen_by_receiver = -1;
  QObject::connect(&thread, &Thread::finished, &thread, [&] { state_seen_by_receiver = thread.State(); });
  QSignalSpy spy(&thread, &Thread::finished);

  ASSERT_TRUE(thread.Run());
  EXPECT_LT(thread.State(), Thread::kNotRunning);
  EXPECT_FALSE(thread.Run());  // one run at a time
  EXPECT_FALSE(thread.Wait(20));
  release = true;
  EXPECT_TRUE(thread.Wait());
  EXPECT_EQ(thread.State(), Thread::kNotRunning);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(ran_on.load(), std::this_thread::get_id());
  ASSERT_TRUE(QTest::qWaitFor([&] { return state_seen_by_receiver != -1; }, 5000));  // delivered queued
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(state_seen_by_receiver, Thread::kNotRunning);
}

TEST(Thread, AStopRequestReachesTheBodyAndTheNextRunClearsIt) {
  Thread thread;
  std::atomic<bool> saw_stop_at_start{true};
  std::atomic<bool> started{false};
  thread.SetRunBody([&] {
    saw_stop_at_start = thread.StopRequested();
    started = true;
    while (!thread.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  for (int run = 0; run < 2; ++run) {
    started = false;
    ASSERT_TRUE(thread.Run());
    SpinUntil(started);
    thread.RequestStop();
    ASSERT_TRUE(thread.Wait());
    EXPECT_FALSE(saw_stop_at_start) << "run " << run;
  }
}

TEST(Thread, DestroyingARunningThreadStopsItAndWaits) {
  std::atomic<bool> body_returned{false};
  auto thread = std::make_unique<Thread>();
  Thread* raw = thread.get();
  thread->SetRunBody([&] {
    while (!raw->StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a run's own ending takes time
    body_returned = true;
  });
  ASSERT_TRUE(thread->Run());
  thread.reset();
  EXPECT_TRUE(body_returned);
}

TEST(Thread, ARunThatThrowsEndsQuietlyAndCanRunAgain) {
  Thread thread;
  std::atomic<int> runs{0};
  thread.SetRunBody([&] {
    ++runs;
    throw std::runtime_error("lost");
  });
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(thread.Wait());
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(thread.State(), Thread::kNotRunning);
}

TEST(Thread, FinishedArrivesOnTheObjectsThreadWhereItMayRunAgainAtOnce) {
  // Even a receiver connected directly runs on the thread the object lives in, never on the ended
  // run's own, so starting anew there cannot race the handle of the run that is ending.
  Thread thread;
  std::atomic<int> runs{0};
  thread.SetRunBody([&] { ++runs; });
  std::vector<std::thread::id> receivers;
  QObject::connect(
      &thread, &Thread::finished, &thread,
      [&] {
        receivers.push_back(std::this_thread::get_id());
        if (receivers.size() < 10) {
          EXPECT_TRUE(thread.Run());
        }
      },
      Qt::DirectConnection);
  ASSERT_TRUE(thread.Run());
  EXPECT_TRUE(QTest::qWaitFor([&] { return receivers.size() == 10; }, 10000));
  EXPECT_EQ(runs, 10);
  for (const std::thread::id id : receivers) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
