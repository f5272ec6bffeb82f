#pragma once
// Helpers of the diagnostics tests: a temporary files folder, whole-file
// reads and writes, a bounded wait, and a forked child whose death is seen.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace diag_test {

using testing_support::TempDir;

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Waits, at most `seconds`, for the condition; true when it came.
inline bool eventually(const std::function<bool()>& condition, int seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// How a child ended.
struct Death {
  bool signaled = false;
  int signal = 0;
  bool exited = false;
  int code = -1;
  bool hung = false;  // killed after the time allowed
};

// Runs the body in a forked child and waits for it, at most `seconds`
// (then it is killed and counts as hung). A body that returns exits 0.
inline Death runChild(const std::function<void()>& body, int seconds = 120) {
  Death death;
  const pid_t pid = fork();
  if (pid < 0) return death;
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      death.hung = true;
      return death;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFSIGNALED(status)) {
    death.signaled = true;
    death.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    death.exited = true;
    death.code = WEXITSTATUS(status);
  }
  return death;
}

}  // namespace diag_test
