#pragma once
// A data folder of one test's own, and the lines the text log gained since a
// point of a test.
//
// Every test binary runs in a private data folder (test_data_home.cpp), but
// all its tests share it: the failure log, records and stores would carry
// over from one test to the next. A TestDataHome points XDG_DATA_HOME at a
// fresh folder inside the process's while it lives, and back afterwards.
// The folder stays until the process's own goes: a writer thread may still
// finish a file there after the test.
//
// The text log is opened once per process, wherever the data folder was at
// its first line; so each fresh folder reaches the process's "logs" through a
// link, and the log is the same file whichever folder opened it. (Preference
// stores, too, are opened once per process and name.)

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "droid/lang/system.h"

namespace testing_support {

class TestDataHome {
 public:
  TestDataHome() : previous_(current()) {
    const std::string logs = droid::core::dataFolder() + "/logs";
    droid::core::makePrivateFolders(logs);
    const std::filesystem::path base = previous_.empty() ? std::filesystem::temp_directory_path()
                                                         : std::filesystem::path(previous_);
    std::string pattern = (base / "test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    const std::string folder = droid::core::dataFolder();
    droid::core::makePrivateFolders(folder);
    std::filesystem::create_directory_symlink(logs, folder + "/logs");
  }
  ~TestDataHome() {
    if (previous_.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    }
  }
  TestDataHome(const TestDataHome&) = delete;
  TestDataHome& operator=(const TestDataHome&) = delete;

 private:
  static std::string current() {
    const char* value = getenv("XDG_DATA_HOME");
    return value ? value : "";
  }
  std::string previous_;
};

// The lines that the text log gains after construction.
class LogSince {
 public:
  LogSince() : start_(size()) {}

  std::vector<std::string> lines() const {
    std::ifstream in(path());
    // A log rotated since then is read from its beginning.
    if (size() >= start_) in.seekg(static_cast<std::streamoff>(start_));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // How many of them hold the text.
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : lines()) n += line.find(text) != std::string::npos;
    return n;
  }

 private:
  static std::string path() { return droid::core::dataFolder() + "/logs/orvek-devizu.log"; }
  static std::uintmax_t size() {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(path(), ec);
    return ec ? 0 : n;
  }
  std::uintmax_t start_;
};

}  // namespace testing_support
