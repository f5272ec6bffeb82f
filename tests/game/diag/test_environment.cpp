// Every test process gets its own data folder, so that the text log never
// touches the user's files.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class DataHome {
 public:
  DataHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvek-diag-data-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) {
      path_ = buf.data();
      setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
  }
  ~DataHome() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

 private:
  std::string path_;
};

const DataHome dataHome;

}  // namespace
