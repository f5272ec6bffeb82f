#pragma once
// Runs a piece of a test in a forked child, for code that keeps process-wide
// state (the cached default locale, the log file opened once per process) or
// that must see a particular environment from its first call.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ChildResult {
  int status = -1;     // exit status of the child, -1 when it did not exit normally
  std::string output;  // what the body returned
};

// Forks, applies the environment (a null value unsets the variable), runs the
// body and hands its result back through a pipe. The body must not throw.
inline ChildResult runInChild(const std::vector<std::pair<std::string, const char*>>& env,
                              const std::function<std::string()>& body) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    for (const auto& [name, value] : env) {
      if (value == nullptr) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value, 1);
      }
    }
    std::string out = body();
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
      ssize_t n = write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace testing_support
