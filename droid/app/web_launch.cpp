// The one place where the program hands a web address to the desktop: the
// address goes to xdg-open as a single argument, never through a shell.

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "droid/app/activity.h"
#include "droid/data/coord_uri.h"
#include "droid/lang/system.h"

extern char** environ;

namespace droid::detail {

namespace {

std::mutex launcherMutex;
std::function<void(const std::string&)> testLauncher;

void spawnXdgOpen(const std::string& url) {
  char program[] = "xdg-open";
  std::string argument = url;
  char* argv[] = {program, argument.data(), nullptr};
  // The helper gets the standard streams only, none of the program's other
  // descriptors (its sockets and files).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    const char* reason = ::strerrordesc_np(rc);
    Log::w("OrvekBrowser", std::string("posix_spawnp: ") + (reason ? reason : "Unknown error") +
                               " (" + std::to_string(rc) + ")");
    return;
  }
  // Reap the helper without holding up the UI thread.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

bool openWebAddress(const std::string& url) {
  const std::string scheme = Uri::parse(url).getScheme();
  if (scheme != "http" && scheme != "https") return false;
  std::function<void(const std::string&)> launcher;
  {
    std::lock_guard<std::mutex> lock(launcherMutex);
    launcher = testLauncher;
  }
  if (launcher) {
    launcher(url);
  } else {
    spawnXdgOpen(url);
  }
  return true;
}

void setWebLauncherForTesting(std::function<void(const std::string&)> launcher) {
  std::lock_guard<std::mutex> lock(launcherMutex);
  testLauncher = std::move(launcher);
}

}  // namespace droid::detail
