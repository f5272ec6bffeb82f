#pragma once
// The device and memory figures read from the system (/sys/class/dmi/id,
// /proc/cpuinfo, uname, /proc/meminfo), and the pure readers of their texts.

#include <cstdint>
#include <string>

namespace droid::detail {

// A device text as read from a one-line system file: its line end dropped,
// then trailing spaces (U+0020 only); empty when the value is 256 UTF-16
// units or longer.
std::string deviceText(const std::string& raw);
// The value of the first "model name" line of a /proc/cpuinfo text, or "".
std::string cpuModelName(const std::string& cpuinfo);
// "major.minor.patch" of a kernel release such as "6.1.0-18-amd64"; a part
// that is missing or out of range is 0.
std::string kernelVersion(const std::string& release);

struct MemoryFigures {
  int64_t availMem = 0;
  int64_t totalMem = 0;
};
// MemAvailable (else MemFree) and MemTotal of a /proc/meminfo text, in bytes.
MemoryFigures parseMemInfo(const std::string& text);
// Whether the available memory is below the low-memory mark: 32 MiB per
// 4 GiB installed, at most 64 MiB. False when nothing is known.
bool isLowMemory(const MemoryFigures& figures);
// The figures of this machine now (zeros when /proc/meminfo cannot be read).
MemoryFigures readMemoryFigures();

}  // namespace droid::detail
