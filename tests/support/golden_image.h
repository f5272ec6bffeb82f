#pragma once
// Golden-image comparison for drawing tests: a bitmap is compared with a PNG
// kept in the source tree, channel by channel with a small tolerance. On a
// mismatch (or a missing golden) the actual image is written to
// <build>/golden-out/<name>.png for a look. ORVEK_UPDATE_GOLDEN=1 rewrites the
// golden images instead of comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"

namespace testing_support {

inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Where a test's actual image goes when it does not match.
inline std::string goldenOutPath(const std::string& name) {
  return std::string(ORVEK_BINARY_DIR) + "/golden-out/" + name + ".png";
}

// Compares the bitmap with the golden PNG; tolerance is the largest
// difference allowed in any one channel of any pixel.
inline ::testing::AssertionResult matchesGolden(const droid::Bitmap& actual,
                                                const std::string& goldenPath,
                                                const std::string& name, int tolerance = 1) {
  std::vector<uint8_t> png;
  if (!actual.compressToBytes(droid::Bitmap::PNG, 100, png))
    return ::testing::AssertionFailure() << "cannot encode the actual image";
  if (std::getenv("ORVEK_UPDATE_GOLDEN")) {
    if (!writeBytes(goldenPath, png))
      return ::testing::AssertionFailure() << "cannot write " << goldenPath;
    return ::testing::AssertionSuccess() << "golden image rewritten";
  }
  auto golden = droid::BitmapFactory::decodeFile(goldenPath);
  if (!golden) {
    writeBytes(goldenOutPath(name), png);
    return ::testing::AssertionFailure()
           << "missing golden image " << goldenPath << " (actual in " << goldenOutPath(name)
           << "; ORVEK_UPDATE_GOLDEN=1 writes it)";
  }
  if (golden->getWidth() != actual.getWidth() || golden->getHeight() != actual.getHeight()) {
    writeBytes(goldenOutPath(name), png);
    return ::testing::AssertionFailure()
           << "size " << actual.getWidth() << "x" << actual.getHeight() << ", golden "
           << golden->getWidth() << "x" << golden->getHeight() << " (actual in "
           << goldenOutPath(name) << ")";
  }
  long long off = 0;
  int worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.getHeight(); y++) {
    for (int x = 0; x < actual.getWidth(); x++) {
      uint32_t a = static_cast<uint32_t>(actual.getPixel(x, y));
      uint32_t b = static_cast<uint32_t>(golden->getPixel(x, y));
      for (int sh = 0; sh < 32; sh += 8) {
        int d = std::abs(static_cast<int>((a >> sh) & 0xFF) - static_cast<int>((b >> sh) & 0xFF));
        if (d <= tolerance) continue;
        if (off++ == 0) firstX = x, firstY = y;
        worst = std::max(worst, d);
      }
    }
  }
  if (off == 0) return ::testing::AssertionSuccess();
  writeBytes(goldenOutPath(name), png);
  return ::testing::AssertionFailure()
         << off << " channels differ by more than " << tolerance << " (worst " << worst
         << ", first at " << firstX << "," << firstY << "); actual in " << goldenOutPath(name);
}

}  // namespace testing_support
