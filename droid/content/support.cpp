/*
 * Turns exceptions into text and sends log lines and failures to the log and to two optional
 * hooks. logFailure() builds its text through failureText() and failureClass(), logs it, then
 * calls the sink; errors and warnings alike pass through write(). Each hook has its own mutex and
 * is copied under it but called after it is released, so a hook can be replaced while it runs
 * without deadlock.
 */
#include "droid/content/support.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace droid::detail {

std::string failureClass(const std::exception& e) {
  if (auto* t = dynamic_cast<const Throwable*>(&e)) return t->javaName();
  const char* raw = typeid(e).name();
  int status = 0;
  // The demangler returns a malloc'ed buffer, hence std::free. If it fails, the raw type name is
  // used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(raw);
}

std::string failureText(const std::exception& e) { return failureClass(e) + ": " + e.what(); }

std::string failureText(std::exception_ptr failure) {
  // Tested first because rethrowing a null exception_ptr is undefined.
  if (!failure) return "unknown failure";
  // An exception_ptr can be inspected only by throwing it again; types outside std::exception
  // carry no text to read.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return failureText(e);
  } catch (...) {
    return "unknown failure";
  }
}

namespace {
std::mutex sinkMutex;
FailureSink failureSink;  // guarded by sinkMutex
}  // namespace

void logFailure(const std::string& tag, const std::string& where, std::exception_ptr failure) {
  logError(tag, where + " failed: " + failureText(failure));
  FailureSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sink = failureSink;
  }
  if (!sink) return;
  try {
    sink(tag, where, failure);
  } catch (...) {
    // Keeping the record failed; the log line above is all there is.
  }
}

void setFailureSink(FailureSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  failureSink = std::move(sink);
}

namespace {
std::mutex captureMutex;
LogCapture capture;

// A capture hook must not log through here, as it would be called again from within itself.
void write(char level, const std::string& tag, const std::string& message) {
  if (level == 'E') {
    Log::e(tag, message);
  } else {
    Log::w(tag, message);
  }
  LogCapture hook;
  {
    std::lock_guard<std::mutex> lock(captureMutex);
    hook = capture;
  }
  if (hook) hook(level, tag, message);
}
}  // namespace

void setLogCaptureForTests(LogCapture hook) {
  std::lock_guard<std::mutex> lock(captureMutex);
  capture = std::move(hook);
}

void logError(const std::string& tag, const std::string& message) { write('E', tag, message); }
void logWarning(const std::string& tag, const std::string& message) { write('W', tag, message); }

long long uptimeMillis() { return SystemClock::uptimeMillis(); }

}  // namespace droid::detail
