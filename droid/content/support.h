#pragma once
// Small helpers that the framework's threads share: the text of a failure that
// reached a boundary (a looper entry, a worker task, a listener), and the log
// and clock the framework writes through.

#include <exception>
#include <functional>
#include <string>

namespace droid::detail {

// "<class name>: <message>": the platform class name for the droid family,
// the C++ type otherwise. Never more than the failure's own message.
std::string failureText(const std::exception& e);
std::string failureText(std::exception_ptr failure);
// The class name alone (java.io.IOException, std::bad_alloc, ...).
std::string failureClass(const std::exception& e);

// Logs a failure that escaped a task at a boundary: "<where> failed: <text>",
// then hands it to the failure sink when one is set.
void logFailure(const std::string& tag, const std::string& where, std::exception_ptr failure);

// Where the application keeps the failures that reached a boundary (its
// failure log): called by logFailure on the failing thread, after the log
// line, with the tag, the place and the failure. An empty function removes
// it. A failure thrown by the sink itself is swallowed.
using FailureSink = std::function<void(const std::string& tag, const std::string& where,
                                       std::exception_ptr failure)>;
void setFailureSink(FailureSink sink);

void logError(const std::string& tag, const std::string& message);
void logWarning(const std::string& tag, const std::string& message);

long long uptimeMillis();

// Test seam: every framework log line is also handed to this hook (level
// letter, tag, message) while one is set.
using LogCapture =
    std::function<void(char level, const std::string& tag, const std::string& message)>;
void setLogCaptureForTests(LogCapture capture);

}  // namespace droid::detail
