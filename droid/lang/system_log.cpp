// The program's data folder and the text log written into it.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "droid/lang/system.h"

namespace droid {

namespace core {

std::string dataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory specification ignores a relative value.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/Orvek Devizu";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/Orvek Devizu";
  return {};
}

bool makePrivateFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Create each missing level from the top down.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string level = path.substr(0, slash);
    if (!level.empty() && level.back() != '/' && mkdir(level.c_str(), 0700) != 0 &&
        errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) break;
  }
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string logPrefix(int year, int month, int day, int hour, int minute, int second,
                      int millisecond, unsigned long threadId, char level) {
  char buffer[96];
  int n = std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u.%03u %5lu %c ",
                        static_cast<unsigned>(year), static_cast<unsigned>(month),
                        static_cast<unsigned>(day), static_cast<unsigned>(hour),
                        static_cast<unsigned>(minute), static_cast<unsigned>(second),
                        static_cast<unsigned>(millisecond), threadId, level);
  if (n < 0) return {};
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

}  // namespace core

namespace {

constexpr long long kRotateAbove = 8388608;  // 8 MiB
// The most bytes of one message a line keeps; a longer one is cut (before a
// UTF-8 sequence, never inside one) and ends in "…".
constexpr size_t kMessageLimit = 65536;
constexpr const char* kCutMark = "\xE2\x80\xA6";

// The length of the message that a line keeps.
size_t keptLength(const std::string& message) {
  if (message.size() <= kMessageLimit) return message.size();
  size_t end = kMessageLimit;
  while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
  return end;
}

// Created on first use and never destroyed, so that logging keeps working
// while the process shuts down.
struct LogFile {
  std::mutex mutex;
  int file = -1;
  bool opened = false;
  std::string logs;  // the folder of the open file
};

LogFile& logFile() {
  static LogFile* state = new LogFile;
  return *state;
}

bool writeAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string logsFolder() {
  const std::string folder = core::dataFolder();
  return folder.empty() ? std::string() : folder + "/logs";
}

// Moves a log that has passed the limit over the previous old log; a failed
// move leaves the file to be appended to.
void rotateIfLarge(const std::string& logs, const struct stat& st) {
  if (S_ISREG(st.st_mode) && st.st_size > kRotateAbove) {
    std::rename((logs + "/orvek-devizu.log").c_str(), (logs + "/orvek-devizu.old.log").c_str());
  }
}

// Called once, with the mutex held.
int openLogFile(std::string& logs) {
  logs = logsFolder();
  if (logs.empty() || !core::makePrivateFolders(logs)) return -1;
  const std::string path = logs + "/orvek-devizu.log";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) rotateIfLarge(logs, st);
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// The same rule while running, before each line: a long run never grows the
// log much past the limit. Called with the mutex held.
void rotateWhileRunning(LogFile& log) {
  struct stat st {};
  if (fstat(log.file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= kRotateAbove) return;
  rotateIfLarge(log.logs, st);
  const int reopened = ::open((log.logs + "/orvek-devizu.log").c_str(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (reopened < 0) return;  // keep appending to the file already open
  ::close(log.file);
  log.file = reopened;
}

bool stderrIsTerminal() {
  static const bool terminal = isatty(STDERR_FILENO) == 1;
  return terminal;
}

void write(char level, const std::string& tag, const std::string& message) noexcept {
  try {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    const time_t seconds = now.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr) local = tm{};
    std::string line =
        core::logPrefix(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000),
                        static_cast<unsigned long>(gettid()), level);
    const size_t kept = keptLength(message);
    line.reserve(line.size() + tag.size() + kept + 6);
    line += tag;
    line += ": ";
    line.append(message, 0, kept);
    if (kept < message.size()) line += kCutMark;
    line += '\n';

    if (stderrIsTerminal()) writeAll(STDERR_FILENO, line);

    LogFile& log = logFile();
    std::lock_guard<std::mutex> guard(log.mutex);
    if (!log.opened) {
      log.opened = true;
      log.file = openLogFile(log.logs);
    } else if (log.file >= 0) {
      rotateWhileRunning(log);
    }
    if (log.file >= 0) writeAll(log.file, line);
  } catch (...) {
    // An unavailable log never reaches the caller (only memory exhaustion gets here).
  }
}

}  // namespace

void Log::e(const std::string& tag, const std::string& message) { write('E', tag, message); }
void Log::w(const std::string& tag, const std::string& message) { write('W', tag, message); }
void Log::i(const std::string& tag, const std::string& message) { write('I', tag, message); }
void Log::d(const std::string& tag, const std::string& message) { write('D', tag, message); }

}  // namespace droid
