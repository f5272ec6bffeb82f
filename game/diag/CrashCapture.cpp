// Crash capture: the fatal-signal handlers, the terminate handler, the
// per-thread signal stacks and the watchdog. This file holds every system call
// of the crash path.
//
// A crashing thread never waits for anything it cannot be sure to get: it
// claims the one crash (an atomic flag shared by every path, so a crash is
// recorded once), starts the watchdog, writes the crash record from buffers
// prepared at install (resolving its frames from /proc/self/maps), then adds
// the "crash" entry to the failure log only when the log's lock is free. If
// writing stalls, the watchdog ends the process. In every case the process
// then dies by its own signal with the default action, as it would have
// without capture.

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "droid/content/looper.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/diag/CrashRecord.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/net/BuildInfo.h"

namespace orvek {

struct CrashAccess {
  static void (*&previousTerminate(Diagnostics& d))() { return d.previousTerminate_; }
};

namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int CAPTURED = 62;  // return addresses taken from the stack
constexpr int MAX_FRAMES = CAPTURED + 1;
constexpr int WATCHDOG_SECONDS = 5;  // longest a crash may take to write
constexpr int LOCK_WAIT_MS = 1000;   // longest wait for the record lock
constexpr size_t SIGNAL_STACK = 512 * 1024;
constexpr size_t GUARD_REACH = 1024 * 1024;  // below a stack, a fault counts as an overflow
constexpr size_t PATH_CAPACITY = 4096;

// --- The one instance ----------------------------------------------------------

std::mutex installLock;
// Never destroyed: a thread that crashes while the process exits still finds it.
std::shared_ptr<Diagnostics>* installed = nullptr;  // guarded by installLock
std::atomic<Diagnostics*> current{nullptr};         // what the handlers read
std::atomic<droid::Looper*> mainLooper{nullptr};

// --- The one crash -------------------------------------------------------------

std::atomic<bool> crashClaimed{false};
std::atomic<long> crashThread{0};
std::atomic<bool> crashDone{false};

long currentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Prepared at install, so that a crashing thread allocates nothing to write.
struct Buffers {
  char recordPath[PATH_CAPACITY];
  char nextPath[PATH_CAPACITY];
  void* captured[CAPTURED];
  void* addresses[MAX_FRAMES];
  detail::CrashFrame frames[MAX_FRAMES];
  char record[Diagnostics::RECORD_LIMIT + 1];
  char maps[4096];
  char line[PATH_CAPACITY + 256];
  char previousPath[PATH_CAPACITY];
};
Buffers buffers;

// --- Watchdog ------------------------------------------------------------------

sem_t watchdogStart;
sem_t watchdogDone;
std::atomic<bool> watchdogRunning{false};
std::atomic<int> watchdogSignal{SIGABRT};

void sleepMillis(long millis) {
  timespec t{millis / 1000, (millis % 1000) * 1000000L};
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {
  }
}

// Ends the process by the signal with its default action; never returns.
[[noreturn]] void dieBy(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  _exit(128 + sig);
}

void* watchdogMain(void*) {
  for (;;) {
    while (sem_wait(&watchdogStart) == -1 && errno == EINTR) {
    }
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += WATCHDOG_SECONDS;
    int result;
    while ((result = sem_clockwait(&watchdogDone, CLOCK_MONOTONIC, &deadline)) == -1 &&
           errno == EINTR) {
    }
    if (result != 0) dieBy(watchdogSignal.load());
  }
}

void armWatchdog(int sig) {
  watchdogSignal.store(sig);
  if (watchdogRunning.load()) sem_post(&watchdogStart);
}

void disarmWatchdog() {
  if (watchdogRunning.load()) sem_post(&watchdogDone);
}

// True for the one thread that records the crash.
bool claimCrash() {
  bool expected = false;
  if (!crashClaimed.compare_exchange_strong(expected, true)) return false;
  crashThread.store(currentThreadId());
  return true;
}

void finishCrash() {
  disarmWatchdog();
  crashDone.store(true);
}

// A second crash on another thread waits, within the watchdog's time, for the
// first to be written; a crash inside the recording thread goes on at once.
void awaitRecorder() {
  if (crashThread.load() == currentThreadId()) return;
  for (long waited = 0; !crashDone.load() && waited < (WATCHDOG_SECONDS + 1) * 1000L;
       waited += 10) {
    sleepMillis(10);
  }
}

// --- Signal stacks ---------------------------------------------------------------

// Read by the handlers, so it is plain data with no initialiser to run.
struct ThreadInfo {
  bool attached;
  void* mapping;
  size_t mappingSize;
  stack_t previous;
  uintptr_t stackLow;
  size_t guard;
};
thread_local ThreadInfo threadInfo;

// Gives the signal stack back when the thread ends.
struct StackRelease {
  ~StackRelease() {
    ThreadInfo& info = threadInfo;
    if (info.mapping == nullptr) return;
    if (info.previous.ss_flags & SS_DISABLE) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    } else {
      sigaltstack(&info.previous, nullptr);
    }
    munmap(info.mapping, info.mappingSize);
    info.mapping = nullptr;
    info.attached = false;
  }
};

bool inGuard(const void* address) {
  const ThreadInfo& info = threadInfo;
  if (!info.attached || info.stackLow == 0) return false;
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  const uintptr_t reach = info.guard > GUARD_REACH ? info.guard : GUARD_REACH;
  const uintptr_t floor = info.stackLow > reach ? info.stackLow - reach : 0;
  return a >= floor && a < info.stackLow + static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
}

// --- Frames --------------------------------------------------------------------

void copyText(char* out, size_t capacity, const char* text) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < capacity; ++i) out[i] = text[i];
  out[i] = '\0';
}

bool parseHex(const char*& p, uintptr_t& value) {
  value = 0;
  const char* start = p;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<uintptr_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + static_cast<uintptr_t>(c - 'a' + 10);
    } else {
      break;
    }
  }
  return p != start;
}

void skipField(const char*& p) {
  while (*p != '\0' && *p != ' ') ++p;
  while (*p == ' ') ++p;
}

// One line of /proc/self/maps: "start-end perms offset dev inode path".
void resolveLine(const char* line, int count, uintptr_t& base) {
  const char* p = line;
  uintptr_t start, end, offset;
  if (!parseHex(p, start) || *p++ != '-' || !parseHex(p, end)) return;
  while (*p == ' ') ++p;
  skipField(p);  // perms
  if (!parseHex(p, offset)) return;
  while (*p == ' ') ++p;
  skipField(p);  // device
  skipField(p);  // inode
  if (*p != '/') {
    buffers.previousPath[0] = '\0';
    return;
  }
  // A module's mappings follow one another; its first one gives the load address.
  if (std::strcmp(p, buffers.previousPath) != 0) {
    base = start - offset;
    copyText(buffers.previousPath, sizeof buffers.previousPath, p);
  }
  const char* name = std::strrchr(p, '/') + 1;
  for (int i = 0; i < count; ++i) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(buffers.addresses[i]);
    if (a >= start && a < end && std::strcmp(buffers.frames[i].module, "unknown") == 0) {
      copyText(buffers.frames[i].module, sizeof buffers.frames[i].module, name);
      buffers.frames[i].offset = static_cast<long long>(a - base);
    }
  }
}

// Module and offset of every captured address, from the process's own map.
void resolveFrames(int count) {
  for (int i = 0; i < count; ++i) {
    copyText(buffers.frames[i].module, sizeof buffers.frames[i].module, "unknown");
    buffers.frames[i].offset =
        static_cast<long long>(reinterpret_cast<uintptr_t>(buffers.addresses[i]));
  }
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  buffers.previousPath[0] = '\0';
  uintptr_t base = 0;
  size_t length = 0;
  for (;;) {
    const ssize_t n = read(fd, buffers.maps, sizeof buffers.maps);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffers.maps[i];
      if (c == '\n') {
        buffers.line[length] = '\0';
        resolveLine(buffers.line, count, base);
        length = 0;
      } else if (length + 1 < sizeof buffers.line) {
        buffers.line[length++] = c;
      }
    }
  }
  close(fd);
}

uintptr_t faultingAddress(void* context) {
  if (context == nullptr) return 0;
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#elif defined(__i386__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#else
  (void)uc;
  return 0;
#endif
}

// The call stack from the faulting instruction on, innermost first.
int captureFrames(uintptr_t fault) {
  const int n = backtrace(buffers.captured, CAPTURED);
  int match = -1;
  for (int i = 0; i < n && fault != 0; ++i) {
    if (reinterpret_cast<uintptr_t>(buffers.captured[i]) == fault) {
      match = i;
      break;
    }
  }
  int count = 0;
  if (match > 0) {
    for (int i = match; i < n; ++i) buffers.addresses[count++] = buffers.captured[i];
  } else {
    buffers.addresses[count++] = reinterpret_cast<void*>(fault);
    for (int i = 0; i < n; ++i) buffers.addresses[count++] = buffers.captured[i];
  }
  resolveFrames(count);
  return count;
}

// --- Writing ---------------------------------------------------------------------

const char* threadText() {
  droid::Looper* main = mainLooper.load();
  return main != nullptr && main->isCurrentThread() ? "main" : "worker";
}

std::string recordThread(const std::string& thread) {
  if (thread == "main") return "main";
  if (thread == "Orvek-Vulkan") return "render";
  return "worker";
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the crash record through its ".next" file and a rename. Takes the
// record lock when it comes free within a second; the crash record is written
// only here, so going on without it cannot mix two writers of this file.
void writeRecord(Diagnostics& d, const char* bytes, size_t size) {
  if (buffers.recordPath[0] == '\0' || size == 0) return;
  std::recursive_mutex& lock = d.recordLock();
  bool locked = lock.try_lock();
  for (int waited = 0; !locked && waited < LOCK_WAIT_MS; waited += 10) {
    sleepMillis(10);
    locked = lock.try_lock();
  }
  const int fd = open(buffers.nextPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const bool written = writeAll(fd, bytes, size) && fsync(fd) == 0;
    close(fd);
    // A record that could not be written whole (a full disk) is not left behind.
    if (!written || rename(buffers.nextPath, buffers.recordPath) != 0) unlink(buffers.nextPath);
  }
  if (locked) lock.unlock();
}

void hex8(char* out, uint32_t code) {
  const char* digits = "0123456789ABCDEF";
  out[0] = '0';
  out[1] = 'x';
  for (int i = 0; i < 8; ++i) out[2 + i] = digits[(code >> (28 - 4 * i)) & 0xF];
  out[10] = '\0';
}

void recordSignal(Diagnostics& d, int sig, const siginfo_t* info, void* context) {
  const bool guard =
      sig == SIGSEGV && info != nullptr && info->si_code > 0 && inGuard(info->si_addr);
  const uint32_t code = detail::exceptionCode(sig, info != nullptr ? info->si_code : 0, guard);
  const char* name = detail::exceptionName(code);
  const int count = captureFrames(faultingAddress(context));
  const char* thread = threadText();

  // 1. The record, from the prepared buffers alone.
  const size_t size = detail::formatCrashRecord(
      buffers.record, sizeof buffers.record, Diagnostics::RECORD_LIMIT, d.package().c_str(),
      BuildInfo::CODE, name, buffers.frames, count, thread);
  writeRecord(d, buffers.record, size);

  // 2. The failure-log entry, when the log is free; this part allocates, so
  // it comes second and the watchdog covers it.
  try {
    char codeText[11];
    hex8(codeText, code);
    std::vector<NativeFrame> frames;
    frames.reserve(count);
    for (int i = 0; i < count; ++i)
      frames.push_back({buffers.frames[i].module, buffers.frames[i].offset});
    const NativeCrash crash(std::string("code ") + codeText + " at " + frames[0].toString(), name,
                            frames);
    FailureLog::tryRecordNow(d.filesFolder(), "crash", crash, droid::System::currentTimeMillis());
  } catch (...) {
  }
}

// The record and the failure-log entry of a failure that is an exception.
template <class Failure>
void recordCrash(Diagnostics& d, const std::string& thread, const Failure& failure) {
  try {
    droid::JSONObject record = d.base("crash");
    orvek::Json::merge(record, Diagnostics::exception(failure));
    record.put("thread", recordThread(thread));
    record.put("legacy", false);
    const std::vector<uint8_t> bytes = d.bounded(record);
    writeRecord(d, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } catch (...) {
  }
  try {
    FailureLog::tryRecordNow(d.filesFolder(), "crash", failure, droid::System::currentTimeMillis());
  } catch (...) {
  }
}

// --- Handlers ----------------------------------------------------------------------

void onSignal(int sig, siginfo_t* info, void* context) {
  Diagnostics* d = current.load();
  if (d != nullptr && claimCrash()) {
    armWatchdog(sig);
    recordSignal(*d, sig, info, context);
    finishCrash();
  } else {
    awaitRecorder();
  }
  dieBy(sig);
}

[[noreturn]] void onTerminate() {
  Diagnostics* d = current.load();
  if (d != nullptr) {
    if (claimCrash()) {
      armWatchdog(SIGABRT);
      std::exception_ptr failure = std::current_exception();
      if (!failure) failure = std::make_exception_ptr(droid::RuntimeException("std::terminate"));
      recordCrash(*d, threadText(), failure);
      finishCrash();
    } else {
      awaitRecorder();
    }
  }
  // abort() below must end the process, not come back to the signal handler.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
  if (d != nullptr) {
    void (*previous)() = CrashAccess::previousTerminate(*d);
    if (previous != nullptr) previous();
  }
  std::abort();
}

template <class Failure>
[[noreturn]] void endUncaught(const std::string& thread, const Failure& failure) {
  Diagnostics* d = current.load();
  if (d != nullptr) {
    if (claimCrash()) {
      armWatchdog(SIGABRT);
      recordCrash(*d, thread, failure);
      finishCrash();
    } else {
      awaitRecorder();
    }
  }
  _exit(10);
}

// --- Thread start ------------------------------------------------------------------

using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Boot {
  void* (*start)(void*);
  void* arg;
};

void* bootThread(void* p) {
  const Boot boot = *static_cast<Boot*>(p);
  std::free(p);
  Diagnostics::attachThread();
  return boot.start(boot.arg);
}

}  // namespace
}  // namespace orvek

// Sanitizer runtimes linked into the program define their own pthread_create;
// when one is there it is the one to hand threads to.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*),
                                            void*) __attribute__((weak));
extern "C" int ___interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*),
                                             void*) __attribute__((weak));

namespace {
orvek::CreateFn realCreate() {
  if (&___interceptor_pthread_create != nullptr) return &___interceptor_pthread_create;
  if (&__interceptor_pthread_create != nullptr) return &__interceptor_pthread_create;
  void* found = dlsym(RTLD_NEXT, "pthread_create");
  return reinterpret_cast<orvek::CreateFn>(found);
}
}  // namespace

// Every thread the program starts gets its signal stack before it runs.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  static const orvek::CreateFn real = realCreate();
  if (real == nullptr) return EAGAIN;
  auto* boot = static_cast<orvek::Boot*>(std::malloc(sizeof(orvek::Boot)));
  if (boot == nullptr) return real(thread, attr, start, arg);
  boot->start = start;
  boot->arg = arg;
  const int result = real(thread, attr, &orvek::bootThread, boot);
  if (result != 0) std::free(boot);
  return result;
}

namespace orvek {

void Diagnostics::attachThread() {
  ThreadInfo& info = threadInfo;
  if (info.attached) return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mapping = mmap(nullptr, SIGNAL_STACK + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return;
  mprotect(mapping, page, PROT_NONE);  // a guard below the signal stack
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(mapping) + page;
  stack.ss_size = SIGNAL_STACK;
  stack_t previous{};
  if (sigaltstack(&stack, &previous) != 0) {
    munmap(mapping, SIGNAL_STACK + page);
    return;
  }
  info.mapping = mapping;
  info.mappingSize = SIGNAL_STACK + page;
  info.previous = previous;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* low = nullptr;
    size_t size = 0;
    size_t guard = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0)
      info.stackLow = reinterpret_cast<uintptr_t>(low);
    if (pthread_attr_getguardsize(&attr, &guard) == 0) info.guard = guard;
    pthread_attr_destroy(&attr);
  }
  info.attached = true;
  thread_local StackRelease release;
  (void)release;
}

std::shared_ptr<Diagnostics> Diagnostics::install(const droid::File& filesFolder) {
  std::lock_guard<std::mutex> hold(installLock);
  if (installed != nullptr) return *installed;
  droid::core::makePrivateFolders(filesFolder.getPath());
  installed = new std::shared_ptr<Diagnostics>(std::make_shared<Diagnostics>(filesFolder));
  Diagnostics& diagnostics = **installed;

  const std::string record = droid::File(filesFolder, CRASH).getPath();
  const std::string next = record + ".next";
  if (next.size() < PATH_CAPACITY) {
    copyText(buffers.recordPath, PATH_CAPACITY, record.c_str());
    copyText(buffers.nextPath, PATH_CAPACITY, next.c_str());
  }
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder now rather than inside a crash
  mainLooper.store(droid::Looper::getMainLooper());
  attachThread();
  if (sem_init(&watchdogStart, 0, 0) == 0 && sem_init(&watchdogDone, 0, 0) == 0) {
    pthread_t watchdog;
    if (pthread_create(&watchdog, nullptr, &watchdogMain, nullptr) == 0) {
      pthread_detach(watchdog);
      watchdogRunning.store(true);
    }
  }
  current.store(&diagnostics);

  diagnostics.previousTerminate_ = std::set_terminate(&onTerminate);
  struct sigaction action {};
  action.sa_sigaction = &onSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : CRASH_SIGNALS) sigaction(sig, &action, nullptr);
  return *installed;
}

std::shared_ptr<Diagnostics> Diagnostics::instance() {
  std::lock_guard<std::mutex> hold(installLock);
  return installed != nullptr ? *installed : nullptr;
}

void Diagnostics::uncaught(const std::string& thread, std::exception_ptr failure) {
  endUncaught(thread, failure);
}

void Diagnostics::uncaught(const std::string& thread, const std::exception& failure) {
  endUncaught(thread, failure);
}

}  // namespace orvek
