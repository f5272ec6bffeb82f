// Every read of the system's description of the machine lives here.

#include "droid/content/system_info.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "droid/content/context.h"
#include "droid/lang/jstr.h"

namespace droid {

namespace detail {

namespace {

std::string readSmallFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  char buf[4096];
  // The last, short read fails but still delivers bytes, which gcount() reveals: 5000 bytes arrive
  // as 4096 and then 904.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > (1u << 20)) break;  // these files are small; never read without bound
  }
  return text;
}

// An empty result becomes "0.0.0" in kernelVersion().
std::string unameRelease() {
  struct utsname u;
  if (::uname(&u) != 0) return {};
  return u.release;
}

// Leading decimal digits of text at pos as an unsigned 32-bit value; 0 when
// there are none or they overflow.
unsigned long versionPart(const std::string& text, std::size_t& pos) {
  std::size_t start = pos;
  unsigned long long value = 0;
  bool overflow = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[pos] - '0');
    // Holding the value at the limit keeps the 64-bit product from wrapping however many digits
    // follow. The loop still consumes them all, so pos ends at the separator and the next part can
    // be read.
    if (value > 0xFFFFFFFFull) overflow = true, value = 0xFFFFFFFFull;
    pos++;
  }
  if (pos == start || overflow) return 0;
  return static_cast<unsigned long>(value);
}

}  // namespace

std::string deviceText(const std::string& raw) {
  std::string text = raw;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // Measured before trailing spaces go, so 250 letters followed by 10 spaces give an empty text.
  if (jstr::length(text) >= 256) return {};
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string cpuModelName(const std::string& cpuinfo) {
  std::istringstream in(cpuinfo);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t start = line.find_first_not_of(" \t", colon + 1);
    // The first such line with a colon decides, even when its value is blank.
    return start == std::string::npos ? std::string() : deviceText(line.substr(start));
  }
  return {};
}

// Stops at the first part not followed by a dot, leaving the rest 0: "6.8-rc1" gives "6.8.0".
std::string kernelVersion(const std::string& release) {
  std::size_t pos = 0;
  unsigned long parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; i++) {
    parts[i] = versionPart(release, pos);
    if (pos < release.size() && release[pos] == '.' && i < 2) {
      pos++;
    } else {
      break;
    }
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

MemoryFigures parseMemInfo(const std::string& text) {
  MemoryFigures out;
  // -1 marks a figure not seen, so a reported MemAvailable of 0 is kept and not replaced by
  // MemFree.
  int64_t available = -1, free = -1, total = -1;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    int64_t* slot = key == "MemAvailable" ? &available
                    : key == "MemFree"    ? &free
                    : key == "MemTotal"   ? &total
                                          : nullptr;
    if (!slot) continue;
    const char* begin = line.c_str() + colon + 1;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would reject a good number.
    errno = 0;
    long long kib = std::strtoll(begin, &end, 10);
    // Skips a line with no number, a negative one, or one whose byte count would overflow. The
    // figures are in KiB: "MemTotal: 16384 kB" is stored as 16777216, with strtoll stopping at the
    // unit.
    if (end == begin || errno == ERANGE || kib < 0 || kib > LLONG_MAX / 1024) continue;
    *slot = static_cast<int64_t>(kib) * 1024;
  }
  if (total >= 0) out.totalMem = total;
  if (available >= 0) {
    out.availMem = available;
  } else if (free >= 0) {
    out.availMem = free;
  }
  return out;
}

// 4 GiB installed gives a mark of 32 MiB; 8 GiB reaches the 64 MiB cap and 16 GiB stays there.
// Memory exactly at the mark is not low.
bool isLowMemory(const MemoryFigures& figures) {
  if (figures.totalMem <= 0) return false;
  constexpr int64_t kMiB = 1024 * 1024;
  // 32 MiB per 4 GiB: total / 128.
  int64_t mark = std::min<int64_t>(64 * kMiB, figures.totalMem / 128);
  return figures.availMem < mark;
}

MemoryFigures readMemoryFigures() { return parseMemInfo(readSmallFile("/proc/meminfo")); }

}  // namespace detail

// In the order the device description is filled.
const std::string Build::MANUFACTURER =
    detail::deviceText(detail::readSmallFile("/sys/class/dmi/id/sys_vendor"));
const std::string Build::MODEL =
    detail::deviceText(detail::readSmallFile("/sys/class/dmi/id/product_name"));
// Statics of one source file are initialised from top to bottom, so the copies here and below must
// follow their sources, and FINGERPRINT must follow RELEASE. Static initialisers in other files
// cannot count on these values being set yet.
const std::string Build::BRAND = Build::MANUFACTURER;
const std::string Build::PRODUCT = Build::MODEL;
const std::string Build::HARDWARE = detail::cpuModelName(detail::readSmallFile("/proc/cpuinfo"));
const std::string Build::VERSION::RELEASE = detail::kernelVersion(detail::unameRelease());
const std::string Build::FINGERPRINT = "Linux/" + Build::VERSION::RELEASE;
const std::string Build::DEVICE = "linux";

}  // namespace droid
