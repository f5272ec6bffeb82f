#pragma once
// Temporary folders for tests: a fresh folder under the system's temporary
// folder, removed with everything in it, and a private data folder for a whole
// test process (so that logs, preferences and records never touch the user's).

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "orvek-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder itself.
  const std::string& path() const { return path_; }
  // The path of an entry inside the folder (nothing is created).
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return file(name); }
  // Creates a sub-folder (and any folders above it) and returns its path.
  std::string mkdirs(const std::string& name) const {
    std::string dir = file(name);
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  std::string path_;
};

// Points XDG_DATA_HOME at a fresh folder while it lives; a test binary keeps
// one as a static object so every test process has its own data folder.
class PrivateDataHome {
 public:
  explicit PrivateDataHome(const std::string& prefix) : dir_(prefix) {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
  }

 private:
  TempDir dir_;
};

}  // namespace testing_support
