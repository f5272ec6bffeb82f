/*
 * Drives the main looper by hand: entries are queued with a due time and an optional token, and
 * runDue runs those due by the moment it is given, so order and timing can be checked without
 * waiting. The fixture freezes the uptime clock at 1000, and only the tests move it. Entries
 * append to the fixture's trace, whose text shows what ran and in which order. Hooks, sinks and
 * entries that refer to a test's locals have to be removed before the test returns.
 */
#include "droid/content/looper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "support/allocation_count.h"
#include "test_support.h"

namespace {

using droid::Handler;
using droid::Looper;
using droid::Runnable;

// What nextDue returns when the queue is empty.
constexpr long long kNever = std::numeric_limits<long long>::max();
// A moment later than any due time used here, so runDue(kFar) empties the queue.
constexpr long long kFar = kNever / 2;

// Each test runs in its own process, so the first call here makes the test's
// thread the owner of the main looper.
class LooperTest : public ::testing::Test {
 protected:
  void SetUp() override { droid::SystemClock::setUptimeForTesting(1000); }
  void TearDown() override { droid::SystemClock::resetUptimeForTesting(); }

  Looper* looper = Looper::getMainLooper();
  std::string trace;
  Runnable mark(const std::string& s) {
    // The entry keeps a pointer to the fixture, so it must have run or been removed before the
    // fixture is destroyed.
    return Runnable([this, s] { trace += s; });
  }
};

TEST_F(LooperTest, OrdersByTimeThenPostingOrder) {
  looper->enqueue(mark("a"), 10, nullptr);
  looper->enqueue(mark("b"), 10, nullptr);
  looper->enqueue(mark("c"), 10, nullptr);
  looper->enqueue(mark("0"), 5, nullptr);
  looper->enqueue(mark("z"), 11, nullptr);
  // The entry posted fourth comes first because its time is the earliest. The three at 10 tie and
  // keep their posting order, which gives "0abc".
  EXPECT_EQ(looper->nextDue(), 5);
  looper->runDue(10);
  EXPECT_EQ(trace, "0abc");
  EXPECT_EQ(looper->nextDue(), 11);
  looper->runDue(11);
  EXPECT_EQ(trace, "0abcz");
  EXPECT_EQ(looper->nextDue(), kNever);
}

TEST_F(LooperTest, FrontPostsRunNewestFirstBeforeDueEntries) {
  Handler h;
  h.postAtTime(mark("o"), 0);
  h.postAtFrontOfQueue(mark("1"));
  h.postAtFrontOfQueue(mark("2"));
  // Front posts run even at moment 0, though the clock stands at 1000, and the later one passes
  // the earlier.
  looper->runDue(0);
  EXPECT_EQ(trace, "21o");
}

TEST_F(LooperTest, HandlerPostsUseTheUptimeClock) {
  Handler h;
  h.postDelayed(mark("d"), -5);  // like post(): due now
  h.postDelayed(mark("l"), 250);
  h.post(mark("p"));
  EXPECT_EQ(looper->nextDue(), 1000);
  looper->runDue(1000);
  // "d" and "p" are both due at 1000 and run as posted; "l" waits until 1250.
  EXPECT_EQ(trace, "dp");
  EXPECT_EQ(looper->nextDue(), 1250);
  droid::SystemClock::advanceUptimeForTesting(250);
  looper->runDue(droid::SystemClock::uptimeMillis());
  EXPECT_EQ(trace, "dpl");
}

TEST_F(LooperTest, EmptyRunnableQueuesNothingAndDoesNotWake) {
  std::atomic<int> wakes{0};
  looper->setWakeHook([&] { ++wakes; });
  Handler h;
  EXPECT_TRUE(h.post(Runnable()));
  // A Runnable around an empty std::function counts as empty too, although it was given something
  // to hold.
  EXPECT_TRUE(h.post(Runnable(std::function<void()>())));
  // Posted from another thread, where an entry that was really queued would have called the hook.
  std::thread([&] { looper->enqueue(Runnable(std::function<void()>()), 0, nullptr); }).join();
  EXPECT_EQ(looper->nextDue(), kNever);
  EXPECT_EQ(wakes.load(), 0);
  // The hook refers to a local counter, so it has to be cleared before the test returns.
  looper->setWakeHook(nullptr);
}

TEST_F(LooperTest, OnlyPostsFromOtherThreadsWake) {
  std::atomic<int> wakes{0};
  looper->setWakeHook([&] { ++wakes; });
  looper->enqueue(mark("own"), 0, nullptr);
  EXPECT_EQ(wakes.load(), 0);
  std::thread([&] { looper->enqueue(mark("other"), 0, nullptr); }).join();
  EXPECT_EQ(wakes.load(), 1);
  looper->runDue(0);
  EXPECT_EQ(trace, "ownother");
  looper->setWakeHook(nullptr);
}

TEST_F(LooperTest, PostFromAnEntryWaitsForTheNextCall) {
  // Declared before it is assigned, since the lambda has to name the Runnable that holds it in
  // order to post it again.
  Runnable again;
  int runs = 0;
  again = Runnable([&] {
    ++runs;
    looper->enqueue(again, 0, nullptr);
    EXPECT_EQ(looper->nextDue(), 0);  // a batch is in progress
    looper->runDue(kFar);             // nested call runs nothing
  });
  looper->enqueue(again, 0, nullptr);
  looper->runDue(100);
  EXPECT_EQ(runs, 1);
  EXPECT_LE(looper->nextDue(), 100);
  looper->runDue(100);
  EXPECT_EQ(runs, 2);
  // The second run has posted the entry once more, and its lambda refers to this test's locals, so
  // it must not stay queued.
  looper->remove(again, nullptr);
  again.reset();
}

TEST_F(LooperTest, RemovalReachesEntriesOfTheRunningBatch) {
  Runnable later = mark("L");
  bool removed = false;
  // Runs first in the batch and takes out an entry that is due in the same call, so a batch must
  // look at removals before it runs each entry.
  looper->enqueue(Runnable([&] { removed = looper->remove(later, nullptr); }), 0, nullptr);
  looper->enqueue(later, 0, nullptr);
  looper->enqueue(mark("x"), 0, nullptr);
  looper->runDue(0);
  EXPECT_TRUE(removed);
  EXPECT_EQ(trace, "x");
}

TEST_F(LooperTest, RemoveComparesIdentityAndToken) {
  Handler a;
  Handler b;
  Runnable r = mark("r");
  Runnable twin = mark("r");
  a.post(r);
  b.post(r);
  EXPECT_FALSE(looper->remove(twin, nullptr));  // same code, another Runnable
  a.removeCallbacks(r);
  looper->runDue(kFar);
  EXPECT_EQ(trace, "r");  // b's post stayed

  a.post(r);
  b.post(r);
  Runnable copy = r;
  EXPECT_TRUE(looper->remove(copy, nullptr));  // a copy is the same Runnable, every token
  EXPECT_FALSE(looper->remove(r, nullptr));
  looper->runDue(kFar);
  // Still the single "r" from before: removing with a null token took out the posts of both
  // handlers.
  EXPECT_EQ(trace, "r");
}

TEST_F(LooperTest, RemoveByTokenLeavesOtherHandlersAlone) {
  Handler a;
  Handler b;
  Runnable r = mark("r");
  a.post(r);
  a.post(mark("a"));
  b.post(r);
  looper->enqueue(mark("n"), 0, nullptr);
  a.removeCallbacksAndMessages(nullptr);
  looper->runDue(kFar);
  // Both posts of a are gone. "n" was posted last but is due at 0, ahead of b's post at 1000.
  EXPECT_EQ(trace, "nr");
  looper->enqueue(mark("t"), 0, nullptr);
  looper->removeToken(nullptr);  // the null token matches posts without one
  looper->runDue(kFar);
  EXPECT_EQ(trace, "nr");
}

TEST_F(LooperTest, ThrowingEntryDoesNotStopTheNextOnes) {
  testing_support::LogLines log;
  looper->enqueue(Runnable([] { throw droid::IllegalStateException("boom"); }), 0, nullptr);
  // Not derived from std::exception, so it can be logged only as an unknown failure.
  looper->enqueue(Runnable([] { throw 42; }), 0, nullptr);
  looper->enqueue(mark("next"), 0, nullptr);
  looper->runDue(0);
  EXPECT_EQ(trace, "next");
  EXPECT_EQ(looper->nextDue(), kNever);  // nothing left behind for the host to spin on
  looper->enqueue(mark("!"), 0, nullptr);
  looper->runDue(0);
  EXPECT_EQ(trace, "next!");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "E Looper: Looper entry failed: java.lang.IllegalStateException: boom",
                             "E Looper: Looper entry failed: unknown failure"}));
}

TEST_F(LooperTest, FailuresReachTheSinkAfterTheLogLine) {
  testing_support::LogLines log;
  std::vector<std::string> kept;
  droid::detail::setFailureSink(
      [&](const std::string& tag, const std::string& where, std::exception_ptr failure) {
        // The last part is the number of log lines at this moment; the 1 expected below shows that
        // the line was written before the sink was called.
        kept.push_back(tag + "|" + where + "|" + droid::detail::failureText(failure) + "|" +
                       std::to_string(log.lines().size()));
        throw std::runtime_error("a sink that fails is ignored");
      });
  looper->enqueue(Runnable([] { throw droid::IOException("disk"); }), 0, nullptr);
  looper->enqueue(mark("after"), 0, nullptr);
  looper->runDue(0);
  // The sink refers to locals of this test. With it removed, the second failure is still logged,
  // which makes two lines but only one kept record.
  droid::detail::setFailureSink(nullptr);
  looper->enqueue(Runnable([] { throw droid::IOException("unkept"); }), 0, nullptr);
  looper->runDue(0);
  EXPECT_EQ(trace, "after");
  EXPECT_EQ(kept, (std::vector<std::string>{"Looper|Looper entry|java.io.IOException: disk|1"}));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(LooperTest, HandlerOffTheOwnerThreadFails) {
  std::string message;
  bool noLooper = false;
  std::thread([&] {
    noLooper = Looper::myLooper() == nullptr;
    try {
      Handler h;
    } catch (const droid::RuntimeException& e) {
      message = e.what();
    }
  }).join();
  EXPECT_TRUE(noLooper);
  EXPECT_EQ(message, "Can't create handler inside thread that has not called Looper.prepare()");
  EXPECT_EQ(Looper::myLooper(), looper);
}

// Within its room the looper queues, runs and removes without allocating, on
// the first time it holds that many as on any other (the timers of a frame
// after a stall fall due together).
TEST_F(LooperTest, HoldsItsRoomWithoutAllocating) {
  int runs = 0;
  std::vector<Runnable> entries;
  // The Runnables are made before counting starts, because building them may allocate and only the
  // looper's own work is measured.
  for (std::size_t i = 0; i < Looper::kRoom; ++i) entries.emplace_back([&runs] { ++runs; });
  Handler handler;
  const long long posted = ::test::AllocationCount::ours([&] {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The remainder spreads the entries over seven due times, 10 to 16, so they do not arrive in
      // sorted order. The first 16 carry the handler as their token.
      looper->enqueue(entries[i], 10 + static_cast<long long>(i % 7), i < 16 ? &handler : nullptr);
    }
  });
  const long long removed = ::test::AllocationCount::ours([&] {
    EXPECT_TRUE(looper->remove(entries[100], nullptr));
    handler.removeCallbacksAndMessages(nullptr);
  });
  const long long ran = ::test::AllocationCount::ours([&] { looper->runDue(kFar); });
  // The 17 that never run are entry 100, removed by identity, and the 16 that went with the
  // handler's token.
  EXPECT_EQ(runs, static_cast<int>(Looper::kRoom) - 17);
  EXPECT_EQ(looper->nextDue(), kNever);
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(ran, 0);
  }
}

TEST_F(LooperTest, ConcurrentPostsAllRunOnce) {
  constexpr int kThreads = 4;
  constexpr int kPosts = 500;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) looper->enqueue(Runnable([&] { ++runs; }), i, nullptr);
    });
  }
  // Limits the loop below, so that a lost entry fails the final count instead of hanging the test.
  int spins = 0;
  while (runs.load() < kThreads * kPosts && spins++ < 100000) looper->runDue(kFar);
  for (auto& t : threads) t.join();
  // Catches entries posted after the loop gave up; with the threads joined, no more can follow.
  looper->runDue(kFar);
  EXPECT_EQ(runs.load(), kThreads * kPosts);
}

}  // namespace
