#pragma once
// How the asset generators write what they make: the folders are created,
// each file is listed on standard output, and a failure is said on standard
// error with the tool's name, so the tool can end with a non-zero code.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "droid/graphics/bitmap.h"

namespace tools {

inline bool writeBytes(const char* tool, const std::filesystem::path& target, const void* data,
                       size_t size) {
  std::error_code made;
  std::filesystem::create_directories(target.parent_path(), made);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, target.c_str());
    return false;
  }
  std::printf("%s (%zu bytes)\n", target.c_str(), size);
  return true;
}

// The bitmap as WebP, which the bitmap's encoder always writes lossless.
inline bool writeWebp(const char* tool, const std::filesystem::path& target,
                      const droid::Bitmap& bitmap) {
  std::vector<uint8_t> bytes;
  if (!bitmap.compressToBytes(droid::Bitmap::WEBP, 100, bytes)) {
    std::fprintf(stderr, "%s: cannot encode %s\n", tool, target.c_str());
    return false;
  }
  return writeBytes(tool, target, bytes.data(), bytes.size());
}

}  // namespace tools
