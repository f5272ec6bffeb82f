/*
 * Exercises SerialWorker with real threads: the queue bound, both shutdowns, withdrawal by owner,
 * failure reporting and fixed-rate schedules. Many tests park the worker inside a first task that
 * waits on a Gate, arrange the queue while nothing can drain, then open the gate and poll with
 * eventually(). Results cross threads through atomics or a vector behind a mutex. The schedule
 * tests set the uptime by hand, so due times follow the test and not the wall clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "droid/lang/system.h"
#include "game/net/Api.h"

namespace orvek {
namespace {

// A gate that tasks wait on until the test opens it.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(m_);
    // The predicate covers spurious wakeups and a gate opened before the wait began.
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Waits (bounded) until the condition holds.
template <class F>
bool eventually(F&& f) {
  // 2000 polls of 5 ms give a condition about ten seconds; the call after the loop covers a change
  // during the last sleep.
  for (int i = 0; i < 2000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return f();
}

// Returns the refusal's message, or "" when the task was accepted. An accepted task stays queued
// and will run, so the caller must count it.
std::string rejection(SerialWorker& w, const droid::Runnable& task) {
  try {
    w.execute(task);
  } catch (const droid::RejectedExecutionException& e) {
    return e.what();
  }
  return "";
}

TEST(SerialWorker, BoundCountsWaitingTasksOnly) {
  SerialWorker w("Orvek-GameWriter", 64);
  Gate gate;
  std::atomic<bool> running{false};
  std::atomic<int> ran{0};
  w.execute([&] {
    running = true;
    gate.wait();
  });
  // Until the first task has left the queue it would take one of the 64 places.
  ASSERT_TRUE(eventually([&] { return running.load(); }));
  for (int i = 0; i < 64; ++i) w.execute([&] { ++ran; });
  EXPECT_EQ(rejection(w, [&] { ++ran; }), "Fila cheia.");
  gate.open();
  // One finished task proves that a place is free again. The total is then 64 from the loop plus
  // the one accepted next, 65; the refused task never counts.
  ASSERT_TRUE(eventually([&] { return ran.load() >= 1; }));
  EXPECT_EQ(rejection(w, [&] { ++ran; }), "");
  EXPECT_TRUE(eventually([&] { return ran.load() == 65; }));
}

TEST(SerialWorker, ShutdownRunsWaitingTasksInOrderAndRefusesNewOnes) {
  SerialWorker w("Orvek-Api", 0);
  Gate gate;
  std::mutex m;
  std::vector<int> order;
  w.execute([&] { gate.wait(); });
  for (int i = 0; i < 5; ++i) {
    w.execute([&, i] {
      std::lock_guard<std::mutex> lock(m);
      order.push_back(i);
    });
  }
  w.shutdown();
  EXPECT_TRUE(w.isShutdown());
  EXPECT_EQ(rejection(w, [] {}), "Executor encerrado.");
  gate.open();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(m);
    return order.size() == 5;
  }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SerialWorker, ShutdownNowDropsWaitingTasks) {
  auto w = std::make_unique<SerialWorker>("Orvek-GameIO", 0);
  Gate gate;
  std::atomic<bool> running{false};
  std::atomic<int> ran{0};
  // The queued lambda's copy raises the count to 2, so a count of 1 shows that the lambda was
  // destroyed.
  auto token = std::make_shared<int>(0);
  w->execute([&] {
    running = true;
    gate.wait();
  });
  ASSERT_TRUE(eventually([&] { return running.load(); }));
  w->execute([&, token] { ++ran; });
  w->shutdownNow();
  EXPECT_TRUE(w->isShutdown());
  EXPECT_EQ(token.use_count(), 1);  // the dropped task's captures are released
  w.reset();                        // destroying the worker while a task runs is safe
  gate.open();
  // A task that must not run cannot be polled for, so allow it time to show up. The gate also has
  // to outlive the task still waiting on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ran.load(), 0);
}

TEST(SerialWorker, RemoveIfWithdrawsOnlyThatOwnersTasks) {
  SerialWorker w("Orvek-Api", 0);
  Gate gate;
  std::mutex m;
  std::vector<std::string> ran;
  int a = 0, b = 0;
  auto note = [&](std::string s) {
    return droid::Runnable([&, s] {
      std::lock_guard<std::mutex> lock(m);
      ran.push_back(s);
    });
  };
  // The worker holds the first task before the rest is queued: a waiting
  // one of the same owner would be withdrawn with them.
  std::atomic<bool> holding{false};
  w.execute(
      [&] {
        holding = true;
        gate.wait();
      },
      &a);
  ASSERT_TRUE(eventually([&] { return holding.load(); }));
  w.execute(note("a1"), &a);
  w.execute(note("b1"), &b);
  w.execute(note("none"));
  w.execute(note("a2"), &a);
  // Owners are told apart by address: a and b both hold 0, yet b1 stays.
  w.removeIf(&a);
  // A null owner withdraws the tasks queued without one, here "none".
  w.removeIf(nullptr);
  w.execute(note("last"));
  gate.open();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(m);
    return ran.size() == 2;
  }));
  EXPECT_EQ(ran, (std::vector<std::string>{"b1", "last"}));
}

TEST(SerialWorker, AFailingTaskIsLoggedAndTheWorkerGoesOn) {
  std::mutex m;
  std::vector<std::string> seen;
  SerialWorker::setFailureListener([&](const std::string& worker, std::exception_ptr f) {
    std::string what = "other";
    try {
      std::rethrow_exception(f);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(m);
    seen.push_back(worker + ":" + what);
  });
  SerialWorker w("Orvek-Api", 0);
  std::atomic<bool> after{false};
  w.execute([] { throw droid::IllegalStateException("boom"); });
  w.execute([] { throw 42; });
  w.execute([&] { after = true; });
  EXPECT_TRUE(eventually([&] { return after.load(); }));
  // The listener refers to locals of this test, so it is removed before they go away.
  SerialWorker::setFailureListener(nullptr);
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen, (std::vector<std::string>{"Orvek-Api:boom", "Orvek-Api:other"}));
}

class FixedRate : public ::testing::Test {
 protected:
  void SetUp() override { droid::SystemClock::setUptimeForTesting(0); }
  void TearDown() override { droid::SystemClock::resetUptimeForTesting(); }
};

TEST_F(FixedRate, LateRunsCatchUpWithoutSkippingDueTimes) {
  SerialWorker w("Orvek-GameIO", 0);
  Gate gate;
  std::atomic<bool> busy{false};
  std::atomic<int> beats{0};
  w.execute([&] {
    busy = true;
    gate.wait();
  });
  ASSERT_TRUE(eventually([&] { return busy.load(); }));
  // Due at 2000, 4000 and 6000, so a clock at 6500 owes three runs.
  w.scheduleAtFixedRate([&] { ++beats; }, 2000, 2000);
  droid::SystemClock::setUptimeForTesting(6500);
  gate.open();
  ASSERT_TRUE(eventually([&] { return beats.load() == 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(beats.load(), 3);  // the next one is due at 8000
  droid::SystemClock::setUptimeForTesting(8000);
  w.execute([] {});  // wakes the worker to look at the clock again
  EXPECT_TRUE(eventually([&] { return beats.load() == 4; }));
}

TEST_F(FixedRate, AThrowingTaskEndsItsScheduleAndANewOneReplacesIt) {
  SerialWorker w("Orvek-GameIO", 0);
  std::atomic<int> bad{0}, good{0};
  w.scheduleAtFixedRate(
      [&] {
        ++bad;
        throw droid::IOException("x");
      },
      0, 10);
  ASSERT_TRUE(eventually([&] { return bad.load() == 1; }));
  droid::SystemClock::setUptimeForTesting(100);
  // Makes the worker look at the clock at 100, long past the next due time of 10.
  w.execute([] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(bad.load(), 1);
  w.scheduleAtFixedRate([&] { ++good; }, 0, 1000);
  EXPECT_TRUE(eventually([&] { return good.load() == 1; }));
  // Due at once at uptime 100, giving 1 + 100 = 101; the earlier schedule would next be due at
  // 1100.
  w.scheduleAtFixedRate([&] { good += 100; }, 0, 1000);  // replaces
  EXPECT_TRUE(eventually([&] { return good.load() == 101; }));
}

}  // namespace
}  // namespace orvek
