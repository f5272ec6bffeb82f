/*
 * Holds one process-wide set of text services behind a mutex. Installing swaps the shared pointer
 * and reading copies it, so a caller keeps its set alive even when another is installed meanwhile.
 */
#include "droid/graphics/text_hook.h"

#include <atomic>
#include <mutex>

namespace droid::gfx {

GlyphSource::~GlyphSource() = default;

namespace {

std::mutex& servicesMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const TextServices>& servicesSlot() {
  static std::shared_ptr<const TextServices> s;
  return s;
}

}  // namespace

void setTextServices(std::shared_ptr<const TextServices> services) {
  std::lock_guard<std::mutex> lock(servicesMutex());
  servicesSlot() = std::move(services);
}

std::shared_ptr<const TextServices> textServices() {
  std::lock_guard<std::mutex> lock(servicesMutex());
  return servicesSlot();
}

double fakeBoldWidth(double textSize) {
  double k;
  if (textSize <= 9) {
    k = 1.0 / 24;
  } else if (textSize >= 36) {
    k = 1.0 / 32;
  } else {
    // Falls linearly between the two fixed factors: at size 22.5 it is 7/192, a width of about
    // 0.82.
    k = 1.0 / 24 - (textSize - 9) / 27 * (1.0 / 96);
  }
  return textSize * k;
}

}  // namespace droid::gfx
