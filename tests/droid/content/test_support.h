#pragma once
// Helpers shared by the framework's tests: a temporary folder, files made of
// bytes, a pump of the main looper, and a capture of the framework's log.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "droid/content/looper.h"
#include "droid/content/support.h"
#include "support/temp_dir.h"

namespace testing_support {

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the main looper until done() holds or about `millis` pass.
inline bool pumpUntil(const std::function<bool()>& done, int millis = 5000) {
  droid::Looper* looper = droid::Looper::getMainLooper();
  for (int i = 0; i < millis; ++i) {
    looper->runDue(std::numeric_limits<long long>::max() / 2);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Collects the framework's log lines as "<level> <tag>: <message>".
class LogLines {
 public:
  LogLines() {
    droid::detail::setLogCaptureForTests(
        [this](char level, const std::string& tag, const std::string& message) {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(std::string(1, level) + " " + tag + ": " + message);
        });
  }
  ~LogLines() { droid::detail::setLogCaptureForTests(nullptr); }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testing_support
