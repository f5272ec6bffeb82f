#pragma once
// Read-only access to the content shipped in the "assets" folder beside the
// program. Assets are named by relative paths with "/" (or "\") separators;
// a name with a ".." segment, a leading separator or a NUL byte is refused, so
// no name reaches outside the folder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/streams.h"

namespace droid {

class AssetManager {
 public:
  // An asset manager over the given folder (the process's one is made by
  // detail::assets() over "<install folder>/assets").
  explicit AssetManager(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }

  // The asset's file path: the root for the empty name, else root + "/" +
  // the name with "/" separators. A refused name throws FileNotFoundException.
  std::string absolutePath(const std::string& name) const;
  // Names of the entries (files and folders) directly inside the asset
  // folder, sorted by their bytes; empty when it is missing or not a folder.
  std::vector<std::string> list(const std::string& folder) const;
  // True for an existing asset that is not a folder.
  bool exists(const std::string& name) const;
  // A new stream over the asset; FileNotFoundException naming the asset when
  // it is missing or a folder.
  std::shared_ptr<InputStream> open(const std::string& name) const;
  std::vector<std::uint8_t> readAll(const std::string& name) const;
  // The bytes of readAll, unchanged.
  std::string readText(const std::string& name) const;

 private:
  std::string root_;
};

namespace detail {
// The process's asset manager, made on first use.
const AssetManager& assets();
// The folder of the running program (where "assets" and "res" lie).
std::string installDir();
// Test seam: the folder installDir() gives from now on; call it before the
// first use of assets().
void setInstallDirForTesting(const std::string& folder);
}  // namespace detail

}  // namespace droid
