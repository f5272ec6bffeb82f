/*
 * Maps asset names to paths below a root folder, and lists, tests and reads what is there. Names
 * pass through one check that refuses those leading out of the root; list and exists answer a
 * refused name with an empty result or false, while the reading methods and absolutePath throw.
 * The shared manager takes its root from the install folder at its first use and keeps it, so a
 * test folder must be set before then.
 */
#include "droid/content/assets.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "droid/data/io.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// The name relative to the root with "/" separators, or false for a name
// that could leave the asset folder or cannot be named to the system.
bool relativeName(const std::string& name, std::string& out) {
  // System calls end a path at the first NUL, so the file opened would differ from the name
  // checked.
  if (name.find('\0') != std::string::npos) return false;
  out = name;
  std::replace(out.begin(), out.end(), '\\', '/');
  // Tested after the backslashes are replaced, so a leading backslash is refused too.
  if (!out.empty() && out.front() == '/') return false;
  std::size_t start = 0;
  // Checks each part between slashes, the last included: "a/../b" is refused, "a/..b" is accepted.
  while (start <= out.size()) {
    std::size_t end = out.find('/', start);
    if (end == std::string::npos) end = out.size();
    if (out.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

std::string pathOf(const std::string& root, const std::string& name) {
  std::string relative;
  if (!relativeName(name, relative)) throw FileNotFoundException(name);
  return relative.empty() ? root : root + "/" + relative;
}

std::mutex installMutex;
std::string installOverride;

std::string programFolder() {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return ".";
    // readlink cuts a long path silently and adds no terminator. A result that fills the buffer
    // may be cut, so the buffer is doubled and the call repeated.
    if (static_cast<std::size_t>(n) < buf.size()) {
      std::string exe(buf.data(), static_cast<std::size_t>(n));
      std::size_t cut = exe.rfind('/');
      if (cut == std::string::npos) return exe;
      // "/opt/x/prog" gives "/opt/x"; a program directly in the root gives "/".
      return cut == 0 ? "/" : exe.substr(0, cut);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string AssetManager::absolutePath(const std::string& name) const {
  return pathOf(root_, name);
}

std::vector<std::string> AssetManager::list(const std::string& folder) const {
  std::string relative;
  if (!relativeName(folder, relative)) return {};
  std::vector<std::string> names = File(relative.empty() ? root_ : root_ + "/" + relative).list();
  std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
  return names;
}

bool AssetManager::exists(const std::string& name) const {
  std::string relative;
  if (!relativeName(name, relative)) return false;
  detail::FileInfo info = detail::query(relative.empty() ? root_ : root_ + "/" + relative);
  // A folder does not count as an asset, so open and readAll throw for it.
  return info.exists && !info.directory;
}

std::shared_ptr<InputStream> AssetManager::open(const std::string& name) const {
  if (!exists(name)) throw FileNotFoundException(name);
  return std::make_shared<FileInputStream>(File(absolutePath(name)));
}

std::vector<std::uint8_t> AssetManager::readAll(const std::string& name) const {
  if (!exists(name)) throw FileNotFoundException(name);
  return Files::readAllBytes(File(absolutePath(name)));
}

std::string AssetManager::readText(const std::string& name) const {
  std::vector<std::uint8_t> bytes = readAll(name);
  return std::string(bytes.begin(), bytes.end());
}

namespace detail {

std::string installDir() {
  {
    // The override is looked up on each call, under the lock; the program's folder is worked out
    // once and reused.
    std::lock_guard<std::mutex> lock(installMutex);
    if (!installOverride.empty()) return installOverride;
  }
  static const std::string folder = programFolder();
  return folder;
}

void setInstallDirForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(installMutex);
  installOverride = folder;
}

const AssetManager& assets() {
  static const AssetManager manager(installDir() + "/assets");
  return manager;
}

}  // namespace detail

}  // namespace droid
