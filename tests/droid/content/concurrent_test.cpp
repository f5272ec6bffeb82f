/*
 * Tests the single-thread executor and the scheduled pool from outside, through what their tasks
 * record. A Gate holds a worker inside a task while the test inspects the queue, and a Trace
 * collects a text from the tasks that the test waits for and then compares. The workers are not
 * joined, so a test must wait for its last task, or share ownership of what the task touches,
 * before its locals go away. Checks that something does not run use a pause or a later marker task
 * instead.
 */
#include "droid/content/concurrent.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"

namespace {

using droid::Executor;
using droid::Runnable;
using droid::ScheduledExecutor;
using namespace std::chrono_literals;

// A gate that a task waits on until the test opens it.
class Gate {
 public:
  // The flag stays set, so a task that reaches wait() after this call passes straight through.
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers both a spurious wakeup and a gate opened before the wait began.
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A record of runs that a test can wait on.
class Trace {
 public:
  void add(const std::string& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ += s;
    cv_.notify_all();
  }
  // The length counts characters of the joined text, not calls of add: one add("running")
  // satisfies waitFor(7). Returns false when the limit passes first.
  bool waitFor(std::size_t length, std::chrono::milliseconds limit = 5s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return text_.size() >= length; });
  }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string text_;
};

std::string threadName() {
  char name[32] = {};
  // Linux limits a thread name to 16 bytes with its terminator, so 32 bytes leave room to spare.
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Returns the message of a rejection, or "accepted" when the call went through. Any other
// exception passes on and fails the test.
template <typename F>
std::string rejection(F&& f) {
  try {
    f();
  } catch (const droid::RejectedExecutionException& e) {
    return e.what();
  }
  return "accepted";
}

TEST(Executor, BoundedQueueRefusesTheThirdTask) {
  Executor loader("loader", 1);
  Gate gate;
  Trace trace;
  std::promise<void> started;
  loader.execute(Runnable([&] {
    started.set_value();
    gate.wait();
    trace.add("1");
  }));
  EXPECT_EQ(loader.queued(), 0);  // the first task goes straight to the worker
  // From here on the worker is known to be inside the first task and held at the gate, so the
  // second task has to stay queued.
  started.get_future().wait();
  loader.execute(Runnable([&] { trace.add("2"); }));
  EXPECT_EQ(loader.queued(), 1);
  EXPECT_EQ(rejection([&] { loader.execute(Runnable([] {})); }),
            "Task rejected from loader (queue capacity 1)");
  // The queue is still full at this point, yet the next refusal names the shutdown: that reason
  // comes before the capacity.
  loader.shutdown();
  EXPECT_EQ(rejection([&] { loader.execute(Runnable([] {})); }),
            "Task rejected from loader (shutdown)");
  gate.open();
  ASSERT_TRUE(trace.waitFor(2));
  EXPECT_EQ(trace.text(), "12");  // queued before the shutdown, still run in order
}

TEST(Executor, RunsInOrderOnItsNamedThread) {
  // With a capacity of 0 none of the ten tasks below is refused, however slowly the worker takes
  // them.
  Executor exec("texturas-decoder-long-name", 0);
  Trace trace;
  std::string name;
  exec.execute(Runnable([&] { name = threadName(); }));
  for (int i = 0; i < 9; ++i) exec.execute(Runnable([&, i] { trace.add(std::to_string(i)); }));
  ASSERT_TRUE(trace.waitFor(9));
  // The name can be read without a lock of its own: the same worker wrote it before the nine adds,
  // and the trace's mutex makes that write visible here.
  EXPECT_EQ(trace.text(), "012345678");
  EXPECT_EQ(name, "texturas-decode");  // the first 15 bytes
}

TEST(Executor, ShutdownNowDropsQueuedTasks) {
  Executor exec("mapa", 0);
  Gate gate;
  Trace trace;
  std::promise<void> started;
  exec.execute(Runnable([&] {
    started.set_value();
    gate.wait();
    trace.add("running");
  }));
  started.get_future().wait();
  exec.execute(Runnable([&] { trace.add("queued"); }));
  // Drops what is queued but leaves the running task alone; it still waits at the gate and
  // finishes once that opens.
  exec.shutdownNow();
  EXPECT_TRUE(exec.isShutdown());
  EXPECT_EQ(exec.queued(), 0);
  gate.open();
  ASSERT_TRUE(trace.waitFor(7));
  // Gives a task that was wrongly kept the time to show up in the trace.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(trace.text(), "running");
}

TEST(Executor, EmptyTaskAndThrowingTask) {
  Executor exec("e", 0);
  try {
    exec.execute(Runnable());
    FAIL();
  } catch (const droid::NullPointerException& e) {
    EXPECT_STREQ(e.what(), "Runnable");
  }
  Trace trace;
  // The exception must end the task and not the worker, or "after" would never arrive.
  exec.execute(Runnable([] { throw droid::IllegalStateException("x"); }));
  exec.execute(Runnable([&] { trace.add("after"); }));
  EXPECT_TRUE(trace.waitFor(5));
}

TEST(Executor, DestroyedHandleStillRunsWhatWasQueued) {
  // Declared outside the inner block because the queued tasks refer to it after the executor's
  // handle is gone. The wait below keeps it alive until the last of them has added its digit.
  Trace trace;
  {
    Executor exec("gone", 0);
    for (int i = 0; i < 3; ++i) exec.execute(Runnable([&, i] { trace.add(std::to_string(i)); }));
  }
  ASSERT_TRUE(trace.waitFor(3));
  EXPECT_EQ(trace.text(), "012");
}

TEST(ScheduledExecutor, PoolOfZeroHasOneWorkerNamedDashOne) {
  ScheduledExecutor pool(0, "x");
  Trace trace;
  // Sized in advance, so each task writes its own element and the vector never moves under a
  // worker.
  std::vector<std::string> names(3);
  for (int i = 0; i < 3; ++i) {
    pool.schedule(Runnable([&, i] {
                    names[i] = threadName();
                    trace.add(std::to_string(i));
                  }),
                  0);
  }
  ASSERT_TRUE(trace.waitFor(3));
  EXPECT_EQ(trace.text(), "012");  // same due moment: scheduling order
  EXPECT_EQ(names, (std::vector<std::string>{"x-1", "x-1", "x-1"}));
}

TEST(ScheduledExecutor, ArgumentAndShutdownFailures) {
  ScheduledExecutor pool(2, "p");
  // Joins the Java class name and the message, so each check below covers the kind of failure as
  // well as its text.
  auto message = [](auto f) -> std::string {
    try {
      f();
    } catch (const droid::Throwable& e) {
      return std::string(e.javaName()) + ": " + e.what();
    }
    return "accepted";
  };
  // The period check comes before the empty-task check.
  EXPECT_EQ(message([&] { pool.scheduleAtFixedRate(Runnable(), 0, 0); }),
            "java.lang.IllegalArgumentException: period <= 0");
  EXPECT_EQ(message([&] { pool.scheduleWithFixedDelay(Runnable([] {}), 0, -1); }),
            "java.lang.IllegalArgumentException: delay <= 0");
  EXPECT_EQ(message([&] { pool.schedule(Runnable(), 0); }),
            "java.lang.NullPointerException: Runnable");
  pool.shutdown();
  EXPECT_EQ(message([&] { pool.schedule(Runnable([] {}), 0); }),
            "java.util.concurrent.RejectedExecutionException: Task rejected from p (shutdown)");
}

TEST(ScheduledExecutor, DelayedRunsInDueOrderAndNegativeDelayRunsAtOnce) {
  ScheduledExecutor pool(1, "s");
  Trace trace;
  // Far enough apart that a busy machine cannot reorder them.
  pool.schedule(Runnable([&] { trace.add("b"); }), 500);
  // Scheduled second but due first: the negative delay counts as no delay, while "b" waits 500 ms.
  pool.schedule(Runnable([&] { trace.add("a"); }), -100);
  ASSERT_TRUE(trace.waitFor(2));
  EXPECT_EQ(trace.text(), "ab");
}

TEST(ScheduledExecutor, CancelledTaskNeverRuns) {
  ScheduledExecutor pool(1, "c");
  Trace trace;
  auto flag = pool.schedule(Runnable([&] { trace.add("x"); }), 400);
  flag->store(true);
  // Serves as the clock of this test. It is due 200 ms after the cancelled task on the same single
  // worker, so once "y" is there, "x" has had its turn and was skipped.
  pool.schedule(Runnable([&] { trace.add("y"); }), 600);
  ASSERT_TRUE(trace.waitFor(1));
  EXPECT_EQ(trace.text(), "y");
}

// The workers are never joined, and a periodic run that had begun when its
// task was cancelled still ends: what such a task touches is its own
// (shared with the test), so that it may end after the test.
TEST(ScheduledExecutor, PeriodicTasksRepeatUntilCancelledAndStopOnFailure) {
  ScheduledExecutor pool(2, "r");
  const auto rate = std::make_shared<Trace>();
  const auto delay = std::make_shared<Trace>();
  ScheduledExecutor::Cancel rateFlag =
      pool.scheduleAtFixedRate(Runnable([rate] { rate->add("r"); }), 0, 2);
  ScheduledExecutor::Cancel delayFlag =
      pool.scheduleWithFixedDelay(Runnable([delay] { delay->add("d"); }), 0, 2);
  ASSERT_TRUE(rate->waitFor(3));
  ASSERT_TRUE(delay->waitFor(3));
  rateFlag->store(true);
  delayFlag->store(true);
  std::size_t rateRuns = rate->text().size();
  std::size_t delayRuns = delay->text().size();
  std::this_thread::sleep_for(50ms);
  // A run that had already begun may finish; nothing is scheduled after it.
  EXPECT_LE(rate->text().size(), rateRuns + 1);
  EXPECT_LE(delay->text().size(), delayRuns + 1);

  const auto failures = std::make_shared<Trace>();
  // The failure ends the repetition. With a period of 1 ms, the 30 ms pause below would otherwise
  // leave room for many more runs.
  pool.scheduleAtFixedRate(Runnable([failures] {
                             failures->add("f");
                             throw droid::IllegalStateException("stop");
                           }),
                           0, 1);
  ASSERT_TRUE(failures->waitFor(1));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(failures->text(), "f");
}

TEST(ScheduledExecutor, FixedRateCatchesUpBackToBack) {
  ScheduledExecutor pool(1, "late");
  // The task's own, as above: the run after the fifth may be under way when
  // the test cancels the task and ends.
  struct Runs {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> starts;
    Trace trace;
  };
  const auto runs = std::make_shared<Runs>();
  auto flag = pool.scheduleAtFixedRate(Runnable([runs] {
                                         bool first;
                                         {
                                           std::lock_guard<std::mutex> lock(runs->mutex);
                                           runs->starts.push_back(std::chrono::steady_clock::now());
                                           first = runs->starts.size() == 1;
                                         }
                                         // Sleeps outside the lock, and only in the first run, to
                                         // make the following runs late.
                                         if (first) std::this_thread::sleep_for(400ms);
                                         runs->trace.add("x");
                                       }),
                                       0, 80);
  ASSERT_TRUE(runs->trace.waitFor(5));
  flag->store(true);
  // A sixth run may still be adding its start time, which can move the vector's storage, so the
  // reads need the lock.
  std::lock_guard<std::mutex> lock(runs->mutex);
  // The first run took five periods: the next four were due at once, where
  // runs a whole delay apart would span 240 ms.
  EXPECT_LT(runs->starts[4] - runs->starts[1], 160ms);
}

TEST(ScheduledExecutor, ShutdownCancelsPeriodicButKeepsOneShot) {
  ScheduledExecutor pool(1, "sd");
  Trace trace;
  auto oneShot = pool.schedule(Runnable([&] { trace.add("o"); }), 50);
  // The first run is a second away, so the task is still waiting when the shutdown comes, and its
  // cancel flag shows what happened to it.
  auto periodic = pool.scheduleAtFixedRate(Runnable([&] { trace.add("p"); }), 1000, 1000);
  pool.shutdown();
  EXPECT_TRUE(periodic->load());
  EXPECT_FALSE(oneShot->load());
  ASSERT_TRUE(trace.waitFor(1));
  EXPECT_EQ(trace.text(), "o");

  ScheduledExecutor now(1, "now");
  auto pending = now.schedule(Runnable([&] { trace.add("n"); }), 300);
  now.shutdownNow();
  EXPECT_TRUE(pending->load());
  // Goes 100 ms past the moment the dropped task was due, so a run of it would have reached the
  // trace.
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(trace.text(), "o");
}

}  // namespace
