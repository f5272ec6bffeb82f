// Crash capture, seen from outside: each crash happens in a forked child
// that installs capture into a temporary files folder; the parent reads what
// the child left and how it died.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "diag_support.h"
#include "droid/lang/exceptions.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"

namespace orvek {
namespace {

using diag_test::Death;
using diag_test::TempDir;

// The pointer is volatile so that its value must be loaded at run time. A plain constant null
// would let the compiler see the undefined write and drop it or replace it with a trap, and the
// child would not die by SIGSEGV.
int* volatile nowhere = nullptr;
// Read at run time for the same reason, so 10 / zero stays a real division. It is also the bound
// that recurse compares its depth with.
volatile int zero = 0;
// Results are stored here because a volatile write must be kept, and with it the computation that
// feeds it.
volatile int sink = 0;

// With the undefined-behaviour sanitizer on, its null check would step in before the hardware
// fault. Switching it off for this function lets the raw signal reach the capture code.
__attribute__((noinline, no_sanitize_undefined)) void writeThroughNull() { *nowhere = 1; }

__attribute__((noinline, no_sanitize_undefined)) void divideByZero() { sink = 10 / zero; }

// The signal raised by a trap depends on the processor. The table of cases below expects SIGILL,
// which is what x86 gives.
__attribute__((noinline)) void illegalInstruction() { __builtin_trap(); }

// The signal is sent by the thread to itself, with no breakpoint instruction behind it, so the
// expected name has to follow from the signal number.
__attribute__((noinline)) void breakpoint() { raise(SIGTRAP); }

__attribute__((noinline)) void abortNow() { std::abort(); }

// Reads past the end of a mapped empty file.
__attribute__((noinline)) void busError() {
  // A writable array, since mkstemp replaces the X characters in place.
  char path[] = "/tmp/orvek-diag-bus-XXXXXX";
  const int fd = mkstemp(path);
  // The name goes at once while the descriptor keeps the file alive, so the dying child leaves
  // nothing behind in /tmp.
  unlink(path);
  if (ftruncate(fd, 0) != 0) return;
  // Mapping 4096 bytes of an empty file succeeds, but no page has file data behind it. Touching
  // such a page raises SIGBUS, where an unmapped address would raise SIGSEGV.
  auto* p = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  if (p == MAP_FAILED) return;
  sink = p[0];
}

// Recurses until the stack runs out. Depth starts at 0 and grows, so depth < zero doesn't hold on
// the way down. Each call takes at least 512 bytes, so an 8 MiB stack ends within 16384 calls.
__attribute__((noinline)) int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < zero) return 0;
  // Reading frame[0] after the inner call keeps this from being a tail call, which the compiler
  // could turn into a loop that uses no stack.
  return recurse(depth + 1) + frame[0];
}

// Called in the parent once the child is dead, so it sees just what reached the disk.
droid::JSONObject crashRecord(const TempDir& dir) {
  return droid::JSONObject(diag_test::readText(dir.file(Diagnostics::CRASH)));
}

// The log is a JSON array of entries. The tests start from an empty folder, so the crash under
// test is entry 0.
droid::JSONArray failureLog(const TempDir& dir) {
  return droid::JSONArray(diag_test::readText(dir.file(FailureLog::FILE)));
}

// Exceptions are listed from the outermost to its causes, so index 0 is the one that ended the
// process.
std::string firstClass(const droid::JSONObject& record) {
  return record.getJSONArray("exceptions").getJSONObject(0).getString("class");
}

// True once the thread sleeps in the kernel (state S in its stat line).
bool sleeping(long tid) {
  const std::string stat = diag_test::readText("/proc/self/task/" + std::to_string(tid) + "/stat");
  // The thread name stands in parentheses and may itself hold spaces or a ')'. Searching from the
  // end finds the real close: in "42 (a) b) S 1" it is the one before " S", and the state letter
  // is two places on.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'S';
}

// Takes a plain function pointer, so a lambda passed here can't capture anything. Tests whose
// child needs the folder or shared variables call runChild themselves.
Death crashIn(const TempDir& dir, void (*crash)()) {
  return diag_test::runChild([&] {
    Diagnostics::install(droid::File(dir.path()));
    crash();
  });
}

TEST(CrashCaptureTest, NullWriteOnTheMainThread) {
  TempDir dir;
  const Death death = crashIn(dir, &writeThroughNull);
  ASSERT_TRUE(death.signaled) << "exited " << death.code << (death.hung ? " (hung)" : "");
  // Capture must not swallow the signal: the parent still has to see the process die by the
  // original one.
  EXPECT_EQ(death.signal, SIGSEGV);

  const droid::JSONObject record = crashRecord(dir);
  EXPECT_EQ(record.getString("kind"), "crash");
  EXPECT_EQ(record.getInt("code"), 70);
  EXPECT_EQ(record.getString("thread"), "main");
  EXPECT_FALSE(record.getBoolean("legacy"));
  const droid::JSONObject exception = record.getJSONArray("exceptions").getJSONObject(0);
  // The names are those of Windows exception codes, here for 0xC0000005, even though the cause is
  // a POSIX signal.
  EXPECT_EQ(exception.getString("class"), "EXCEPTION_ACCESS_VIOLATION");
  const droid::JSONArray frames = exception.getJSONArray("frames");
  ASSERT_GT(frames.length(), 1);
  // A native frame has no class, method or line of its own. The record puts the module name in
  // "class", the fixed word "native" in "method" and the offset in "line".
  EXPECT_EQ(frames.getJSONObject(0).getString("method"), "native");
  EXPECT_EQ(frames.getJSONObject(0).getString("class"), "orvek_diag_tests");
  EXPECT_GE(frames.getJSONObject(0).getInt("line"), 0);

  const droid::JSONArray log = failureLog(dir);
  ASSERT_EQ(log.length(), 1);
  const droid::JSONObject entry = log.getJSONObject(0);
  EXPECT_EQ(entry.getString("stage"), "crash");
  EXPECT_EQ(entry.getString("error"), "EXCEPTION_ACCESS_VIOLATION");
  const std::string message = entry.getString("message");
  const std::string prefix = "code 0xC0000005 at orvek_diag_tests+0x";
  EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
  // Needed beside the next check: with no digits after the prefix, the search for a character that
  // isn't hexadecimal would start at the end of the text and also find nothing.
  EXPECT_GT(message.size(), prefix.size());
  EXPECT_EQ(message.find_first_not_of("0123456789abcdef", prefix.size()), std::string::npos)
      << message;
  EXPECT_EQ(entry.getJSONArray("trace").optString(1).rfind("  at orvek_diag_tests+0x", 0), 0u);
}

TEST(CrashCaptureTest, EachSignalIsNamedAndTheProcessDiesByIt) {
  struct Case {
    void (*crash)();
    int signal;
    const char* name;
  };
  const Case cases[] = {
      {&divideByZero, SIGFPE, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {&illegalInstruction, SIGILL, "EXCEPTION_ILLEGAL_INSTRUCTION"},
      {&breakpoint, SIGTRAP, "EXCEPTION_BREAKPOINT"},
      {&abortNow, SIGABRT, "EXCEPTION_NATIVE"},
      {&busError, SIGBUS, "EXCEPTION_IN_PAGE_ERROR"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the record read below can't be one left by the case before.
    TempDir dir;
    const Death death = crashIn(dir, c.crash);
    ASSERT_TRUE(death.signaled) << c.name << " exited " << death.code;
    EXPECT_EQ(death.signal, c.signal) << c.name;
    EXPECT_EQ(firstClass(crashRecord(dir)), c.name);
    const droid::JSONObject entry = failureLog(dir).getJSONObject(0);
    EXPECT_EQ(entry.getString("error"), c.name);
    // The code number differs from case to case, so just the form of the message is checked.
    EXPECT_EQ(entry.getString("message").rfind("code 0x", 0), 0u);
  }
}

// std::terminate ends in abort, so one failure passes two places that could report it: the
// terminate handler and the SIGABRT handler. The class must stay the one for terminate. A second
// record from the signal would show EXCEPTION_NATIVE instead.
TEST(CrashCaptureTest, TerminateWritesExactlyOneRecord) {
  TempDir dir;
  const Death death = crashIn(dir, [] { std::terminate(); });
  ASSERT_TRUE(death.signaled);
  EXPECT_EQ(death.signal, SIGABRT);
  const droid::JSONObject record = crashRecord(dir);
  EXPECT_EQ(firstClass(record), "java.lang.RuntimeException");
  EXPECT_EQ(record.getJSONArray("exceptions").getJSONObject(0).getJSONArray("frames").length(), 0);
  const droid::JSONArray log = failureLog(dir);
  ASSERT_EQ(log.length(), 1);
  EXPECT_EQ(log.getJSONObject(0).getString("message"), "std::terminate");
  // The count is checked as well, since a length of 1 wouldn't show a repeat that was counted on
  // the same entry.
  EXPECT_EQ(log.getJSONObject(0).getInt("count"), 1);
}

TEST(CrashCaptureTest, AnExceptionEscapingAWorkerIsRecordedWithItsCauses) {
  TempDir dir;
  const Death death = diag_test::runChild([&] {
    Diagnostics::install(droid::File(dir.path()));
    // An exception that leaves a thread's function calls std::terminate on that thread, so join
    // never returns and the child dies by SIGABRT.
    std::thread([] {
      throw droid::IOException("lost", std::make_exception_ptr(droid::EOFException("end")));
    }).join();
  });
  ASSERT_TRUE(death.signaled);
  EXPECT_EQ(death.signal, SIGABRT);
  const droid::JSONObject record = crashRecord(dir);
  EXPECT_EQ(record.getString("thread"), "worker");
  const droid::JSONArray exceptions = record.getJSONArray("exceptions");
  // The wrapper comes first and its cause second, each under its Java class name.
  ASSERT_EQ(exceptions.length(), 2);
  EXPECT_EQ(exceptions.getJSONObject(0).getString("class"), "java.io.IOException");
  EXPECT_EQ(exceptions.getJSONObject(1).getString("class"), "java.io.EOFException");
  EXPECT_EQ(failureLog(dir).getJSONObject(0).getString("message"), "lost");
}

// A handler can't run on a stack that is already full, so it needs an alternate one. That setting
// belongs to a single thread, which is why the worker needs its own test beside the main thread.
TEST(CrashCaptureTest, StackOverflowOnAWorkerRunsOnItsSignalStack) {
  TempDir dir;
  const Death death = diag_test::runChild([&] {
    Diagnostics::install(droid::File(dir.path()));
    std::thread([] {
      stack_t stack{};
      // With a null first argument this just reads the thread's current setting. The exit code 3
      // then tells the parent that the signal stack was missing, not that the crash went wrong.
      sigaltstack(nullptr, &stack);
      if ((stack.ss_flags & SS_DISABLE) != 0) _exit(3);  // no signal stack: nothing to see
      sink = recurse(0);
    }).join();
  });
  ASSERT_TRUE(death.signaled) << "exited " << death.code;
  EXPECT_EQ(death.signal, SIGSEGV);
  const droid::JSONObject record = crashRecord(dir);
  EXPECT_EQ(firstClass(record), "EXCEPTION_STACK_OVERFLOW");
  EXPECT_EQ(record.getString("thread"), "worker");
}

TEST(CrashCaptureTest, StackOverflowOnTheMainThread) {
  TempDir dir;
  const Death death = crashIn(dir, [] { sink = recurse(0); });
  ASSERT_TRUE(death.signaled) << "exited " << death.code;
  EXPECT_EQ(death.signal, SIGSEGV);
  const droid::JSONObject record = crashRecord(dir);
  EXPECT_EQ(firstClass(record), "EXCEPTION_STACK_OVERFLOW");
  EXPECT_EQ(record.getString("thread"), "main");
}

TEST(CrashCaptureTest, ACrashWhileTheFailureLogIsBusyStillEndsAndLeavesTheRecord) {
  TempDir dir;
  // A writer of the log that never gets past opening its temporary file, so
  // it holds the log's lock for good.
  ASSERT_EQ(mkfifo(dir.file(std::string(FailureLog::FILE) + ".next").c_str(), 0600), 0);
  const Death death = diag_test::runChild([&] {
    Diagnostics::install(droid::File(dir.path()));
    // Zero means that the writer hasn't started. Once set, it is the kernel's thread id, the
    // number under which /proc/self/task lists the thread.
    std::atomic<long> holder{0};
    std::thread([&] {
      holder = static_cast<long>(gettid());
      FailureLog::recordNow(droid::File(dir.path()), "game", droid::IOException("stuck"), 1);
    }).detach();
    // Wait until the writer sleeps in the kernel (inside the lock).
    diag_test::eventually([&] { return holder != 0 && sleeping(holder); });
    // Crashes on the main thread while another thread holds the log's lock, so the crash path
    // can't wait for that lock without a limit.
    writeThroughNull();
  });
  ASSERT_FALSE(death.hung);
  ASSERT_TRUE(death.signaled);
  EXPECT_EQ(death.signal, SIGSEGV);
  EXPECT_EQ(firstClass(crashRecord(dir)), "EXCEPTION_ACCESS_VIOLATION");
  // The log was out of reach and so was never created, while the record, which is a file of its
  // own, was still written.
  EXPECT_FALSE(diag_test::exists(dir.file(FailureLog::FILE)));
}

TEST(CrashCaptureTest, ACrashOnTheThreadThatHoldsTheFailureLogDoesNotBlockItself) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file(std::string(FailureLog::FILE) + ".next").c_str(), 0600), 0);
  const Death death = diag_test::runChild([&] {
    Diagnostics::install(droid::File(dir.path()));
    // Both ids have to be taken on the main thread before the helper starts: pthread_kill wants
    // the pthread_t, and /proc wants the kernel's id.
    const pthread_t main = pthread_self();
    const long mainId = static_cast<long>(gettid());
    std::thread([main, mainId] {
      diag_test::eventually([&] { return sleeping(mainId); });
      // Aimed at the main thread itself, so the handler runs on top of the code that holds the
      // lock. Waiting for the lock there would never end, as its owner is the interrupted code.
      pthread_kill(main, SIGSEGV);
    }).detach();
    // Blocks inside the log's lock until the signal arrives.
    FailureLog::recordNow(droid::File(dir.path()), "game", droid::IOException("stuck"), 1);
  });
  ASSERT_FALSE(death.hung);
  ASSERT_TRUE(death.signaled);
  EXPECT_EQ(death.signal, SIGSEGV);
  const droid::JSONObject record = crashRecord(dir);
  // A SIGSEGV sent by another thread, with no faulting access behind it, gets the same name as a
  // real one.
  EXPECT_EQ(firstClass(record), "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_EQ(record.getString("thread"), "main");
}

TEST(CrashCaptureTest, AHeldRecordLockDelaysTheRecordButDoesNotLoseIt) {
  TempDir dir;
  const Death death = diag_test::runChild([&] {
    const auto diagnostics = Diagnostics::install(droid::File(dir.path()));
    std::atomic<bool> held{false};
    std::thread([&] {
      diagnostics->recordLock().lock();
      held = true;
      // Keeps the thread alive with the lock held, so the crash path has to go on without ever
      // getting it.
      pause();
    }).detach();
    // Without this wait the crash could come before the lock is taken, and the test would prove
    // nothing.
    diag_test::eventually([&] { return held.load(); });
    writeThroughNull();
  });
  ASSERT_TRUE(death.signaled);
  EXPECT_EQ(death.signal, SIGSEGV);
  EXPECT_EQ(firstClass(crashRecord(dir)), "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_EQ(failureLog(dir).getJSONObject(0).getString("stage"), "crash");
}

TEST(CrashCaptureTest, TheWatchdogEndsACrashWhoseWritingStalls) {
  TempDir dir;
  // Opening the record's temporary file blocks for good.
  ASSERT_EQ(mkfifo(dir.file(std::string(Diagnostics::CRASH) + ".next").c_str(), 0600), 0);
  const Death death = crashIn(dir, &writeThroughNull);
  ASSERT_FALSE(death.hung);
  ASSERT_TRUE(death.signaled);
  // Even when the writing is cut short, the process must end by the signal that started it.
  EXPECT_EQ(death.signal, SIGSEGV);
  // The text goes to the ".next" file first, so a stalled write leaves no half-written record
  // under the real name.
  EXPECT_FALSE(diag_test::exists(dir.file(Diagnostics::CRASH)));
}

TEST(CrashCaptureTest, InstallOnceAndUncaughtEndsWithCode10) {
  TempDir dir;
  TempDir other;
  const Death death = diag_test::runChild([&] {
    const auto first = Diagnostics::install(droid::File(dir.path()));
    const auto second = Diagnostics::install(droid::File(other.path()));
    // A failed expectation inside the child wouldn't reach the parent's test result, so the exit
    // code carries the answer: 1 for a second instance, 2 for the wrong folder, and 10 from
    // uncaught itself.
    if (first.get() != second.get() || Diagnostics::instance().get() != first.get()) _exit(1);
    if (!(first->filesFolder() == droid::File(dir.path()))) _exit(2);
    Diagnostics::uncaught("Orvek-Vulkan", droid::IllegalStateException("no device"));
  });
  ASSERT_TRUE(death.exited);
  EXPECT_EQ(death.code, 10);
  const droid::JSONObject record = crashRecord(dir);
  // The record holds a role, not the thread's own name: "Orvek-Vulkan" is written as "render".
  EXPECT_EQ(record.getString("thread"), "render");
  EXPECT_EQ(firstClass(record), "java.lang.IllegalStateException");
  EXPECT_EQ(failureLog(dir).getJSONObject(0).getString("message"), "no device");
  EXPECT_FALSE(diag_test::exists(other.file(Diagnostics::CRASH)));
}

}  // namespace
}  // namespace orvek
