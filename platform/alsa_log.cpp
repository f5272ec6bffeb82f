/*
 * Turns each message libasound reports into one line with its source position, and logs it unless
 * that text was seen before or the limit is reached.
 */
#include "platform/alsa_log.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "droid/lang/system.h"

namespace platform {

namespace {

constexpr const char* kTag = "ALSA";
// The distinct texts logged; later ones are dropped.
constexpr std::size_t kMaxTexts = 64;

void toLog(const char* file, int line, const char* function, int err, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Cuts a message after 511 characters and always ends it with a terminator.
  std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
  va_end(args);
  std::string message = std::string(file != nullptr ? file : "?") + ":" + std::to_string(line) +
                        " (" + (function != nullptr ? function : "?") + ") " + text;
  if (err != 0) message += std::string(": ") + snd_strerror(err);
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // insert() gives false for a known text. The lock ends before the log call, so logging does
    // not hold it.
    if (seen.size() >= kMaxTexts || !seen.insert(message).second) return;
  }
  droid::Log::d(kTag, message);
}

}  // namespace

void routeAlsaMessages() { snd_lib_error_set_handler(&toLog); }

}  // namespace platform
