/*
 * These are the host's small decisions, kept free of window and graphics calls: reading the
 * command line, choosing a presenter, laying out host quads, formatting QA output, pacing frames
 * and mapping keys. The functions share no mutable state and work from their arguments; the
 * installation check also asks the file system. The arguments are read by separate passes:
 * checkCommandLine rejects unknown options, while parseOptions and parseQaOptions each pick out
 * their own and skip the rest. Quads are flat records of twelve floats, a layout that appendQuad
 * and keptWorldRecords must agree on.
 */
#include "platform/platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// `rest` is written only on a match and may then be empty. A text shorter than the prefix compares
// unequal, so no length check is needed.
bool startsWith(const std::string& s, const char* prefix, std::string& rest) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  rest = s.substr(n);
  return true;
}

// Converts seconds to microseconds: "0.5" gives 500000. Text without a leading number reads as 0,
// which callers take as "not given". The upper bound stays below the 64-bit maximum, so the cast
// is defined.
std::int64_t seconds(const std::string& text) {
  const double us = std::atof(text.c_str()) * 1000000.0;
  if (!(us > 0) || us > 9.0e18) return 0;  // NaN, negative, zero and huge values are ignored
  return static_cast<std::int64_t>(us);
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (const std::string& a : args) {
    std::string rest;
    if (a == "--vulkan") {
      o.renderer = 1;
    } else if (a == "--opengl") {
      o.renderer = 2;
    } else if (startsWith(a, "--qa-screenshot=", rest)) {
      o.qaScreenshotDir = rest;
    } else if (startsWith(a, "--window=", rest)) {
      int w = 0, h = 0;
      // Both numbers must be read and positive, else size and maximised state stay as they were:
      // "800x600" opens a window, "800" changes nothing.
      if (std::sscanf(rest.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        o.width = w;
        o.height = h;
        o.maximized = false;
      }
    }
  }
  return o;
}

QaOptions parseQaOptions(const std::vector<std::string>& args) {
  QaOptions q;
  for (const std::string& a : args) {
    std::string rest;
    if (startsWith(a, "--qa-screenshot-every=", rest)) {
      // A value that reads as 0 leaves an earlier valid one in place, so a bad repeat does not
      // switch the option off.
      if (std::int64_t v = seconds(rest)) q.shotInterval = v;
    }
    if (startsWith(a, "--qa-exit-after=", rest)) {
      if (std::int64_t v = seconds(rest)) q.exitAfter = v;
    }
    if (startsWith(a, "--qa-frame-log=", rest)) q.frameLog = rest;
  }
  return q;
}

std::string usage() {
  return "Usage: OrvekDevizu [option...]\n"
         "  --window=<w>x<h>             open a window of w x h pixels instead of a maximised "
         "one\n"
         "  --vulkan, --opengl           present with Vulkan or with OpenGL (default: the "
         "stored\n"
         "                               choice, else Vulkan where it can present)\n"
         "  --qa-screenshot=<folder>     keep the QA screenshots in the folder\n"
         "  --qa-screenshot-every=<s>    take a QA screenshot every s seconds\n"
         "  --qa-exit-after=<s>          end the client after s seconds\n"
         "  --qa-frame-log=<file>        write one line per presented frame to the file\n"
         "  -h, --help                   print these options and end\n";
}

int checkCommandLine(const std::vector<std::string>& args, std::string& output) {
  static const char* const kValued[] = {"--window=", "--qa-screenshot=", "--qa-screenshot-every=",
                                        "--qa-exit-after=", "--qa-frame-log="};
  // Help is looked for in a pass of its own, so it wins even after an unknown argument.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      output = usage();
      return 0;
    }
  }
  for (const std::string& a : args) {
    if (a == "--vulkan" || a == "--opengl") continue;
    std::string rest;
    bool known = false;
    // Only the prefix is checked here. "--window=abc" counts as known, and parseOptions then
    // ignores its value.
    for (const char* prefix : kValued) known = known || startsWith(a, prefix, rest);
    if (known) continue;
    output = "OrvekDevizu: unknown option \"" + a + "\"; OrvekDevizu --help lists the options.\n";
    return 2;
  }
  return -1;
}

int chooseRenderer(int optionRenderer, const std::string& preference,
                   const std::function<bool()>& vulkanPresentable) {
  if (optionRenderer == 1 || optionRenderer == 2) return optionRenderer;
  std::string p = preference;
  for (char& c : p)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (p == "vulkan") return 1;
  if (p == "opengl") return 2;
  // The probe runs only when neither the option nor the preference decides; an empty function
  // counts as "cannot present" and gives OpenGL.
  return vulkanPresentable && vulkanPresentable() ? 1 : 2;
}

// Top and bottom bars span the full width and the side bars fill only the height between, so they
// do not overlap. An area of (100, 50)-(1180, 670) in 1280x720 gives 1280x50 above and below and
// 100x620 at each side.
std::vector<Box> worldBars(const droid::Rect& a, int w, int h) {
  if (a.isEmpty()) return {Box{0, 0, w, h}};
  std::vector<Box> bars;
  if (a.top > 0) bars.push_back({0, 0, w, a.top});
  if (a.bottom < h) bars.push_back({0, a.bottom, w, h - a.bottom});
  if (a.left > 0) bars.push_back({0, a.top, a.left, a.bottom - a.top});
  if (a.right < w) bars.push_back({a.right, a.top, w - a.right, a.bottom - a.top});
  return bars;
}

Box clipDamage(const droid::Rect& d, int w, int h) {
  const int left = std::max(d.left, 0), top = std::max(d.top, 0);
  const int right = std::min(d.right, w), bottom = std::min(d.bottom, h);
  // Checked before subtracting, so a rectangle wholly outside the layer yields an empty box, not a
  // negative size.
  if (left >= right || top >= bottom) return {};
  return {left, top, right - left, bottom - top};
}

void appendQuad(std::vector<float>& quads, unsigned texture, const Box& b, float sw, float sh) {
  // Index 10 holds the flags that keptWorldRecords tests; 0 there makes this a plain quad of one
  // record.
  const float q[12] = {static_cast<float>(texture),
                       static_cast<float>(b.x),
                       static_cast<float>(b.y),
                       static_cast<float>(b.width),
                       static_cast<float>(b.height),
                       0,
                       0,
                       sw,
                       sh,
                       1,
                       0,
                       0};
  quads.insert(quads.end(), q, q + 12);
}

std::string screenshotName(const std::tm& t) {
  char name[96];
  // `tm` counts years from 1900 and months from 0. Zero padding makes names sort by time.
  std::snprintf(name, sizeof name, "orvek-%04u%02u%02u-%02u%02u%02u.png",
                static_cast<unsigned>(t.tm_year + 1900), static_cast<unsigned>(t.tm_mon + 1),
                static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_hour),
                static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec));
  return name;
}

std::string qaCaptureName(const std::tm& t, int millis, const char* api) {
  char name[96];
  std::snprintf(name, sizeof name, "orvek-%04u%02u%02u-%02u%02u%02u-%03u-%s.png",
                static_cast<unsigned>(t.tm_year + 1900), static_cast<unsigned>(t.tm_mon + 1),
                static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_hour),
                static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec),
                static_cast<unsigned>(millis), api);
  return name;
}

std::string frameLogLine(const FrameStats& s) {
  // A window without frames divides by 1 instead of 0. Times are printed in milliseconds; 120
  // frames in 2,000,000 µs give 60.0 fps.
  const double n = s.frames > 0 ? s.frames : 1;
  auto avg = [&](int i) { return static_cast<double>(s.total[i]) / n / 1000.0; };
  auto mx = [&](int i) { return static_cast<double>(s.max[i]) / 1000.0; };
  const double fps =
      s.window > 0 ? static_cast<double>(s.frames) * 1000000.0 / static_cast<double>(s.window) : 0;
  char line[512];
  std::snprintf(line, sizeof line,
                "{\"fps\":%.1f,\"late\":%d,\"gap\":[%.2f,%.2f],\"looper\":[%.2f,%.2f],"
                "\"world\":[%.2f,%.2f],\"ui\":[%.2f,%.2f],\"upload\":[%.2f,%.2f],"
                "\"draw\":[%.2f,%.2f],\"limit\":%d,\"monitor\":%d}\n",
                fps, s.late, avg(0), mx(0), avg(1), mx(1), avg(2), mx(2), avg(3), mx(3), avg(4),
                mx(4), avg(5), mx(5), s.limit, s.monitor);
  return line;
}

std::string missingInstallFile(const std::string& folder) {
  for (const char* file : kInstallFiles) {
    struct stat st {};
    // Any stat failure counts as missing, also a file that cannot be reached; content is not
    // examined.
    if (::stat((folder + "/" + file).c_str(), &st) != 0) return file;
  }
  return {};
}

std::string missingInstallMessage(const std::string& file) {
  return "Instalação incompleta: falta \"" + file +
         "\" na pasta do OrvekDevizu.\n\nInstale o jogo completo (o executável sozinho não "
         "abre).";
}

int keptWorldRecords(const float* quads, int count, int budget) {
  if (count <= budget) return count;
  int i = 0;
  while (i < count) {
    const float flags = quads[static_cast<std::size_t>(i) * 12 + 10];
    // Flag 64 marks a quad that takes two records. The finite test comes first because converting
    // NaN or infinity to an integer is undefined.
    const bool skew = std::isfinite(flags) && (static_cast<long long>(flags) & 64) != 0;
    const int next = i + (skew ? 2 : 1);
    // With budget 3 and a skewed quad at record 2, the next index would be 4, so 2 records are
    // kept.
    if (next > budget) break;
    i = next;
  }
  return i;
}

SystemCursor cursorFor(int type) {
  switch (type) {
    case 0:
      return SystemCursor::kHidden;
    case 1002:
    case 1020:
    case 1021:
      return SystemCursor::kHand;
    case 1007:
      return SystemCursor::kCrosshair;
    case 1008:
      return SystemCursor::kText;
    // Unlisted types get the arrow, including the 1000 that pointerIconAt returns for no
    // preference.
    default:
      return SystemCursor::kArrow;
  }
}

std::int64_t frameInterval(int limit, int monitorRate) {
  // Keeps the division below defined when the monitor's rate is reported as 0. A limit of 30 on a
  // 144 Hz monitor gives 33333 µs.
  const int monitor = std::max(1, monitorRate);
  const int rate = limit >= 1 && limit < monitor ? limit : monitor;
  return 1000000 / rate;
}

std::int64_t nextFrameAt(int limit, int monitorRate, std::int64_t start, std::int64_t previous) {
  const std::int64_t interval = frameInterval(limit, monitorRate);
  // At 60 fps the interval is 16666. With previous 100000, a start at 105000 gives 116666, so
  // small delays do not add up; a start at 130000 gives 146666 rather than a burst of catch-up
  // frames.
  if (start - previous > interval) return start + interval;
  return previous + interval;
}

int keyCharacter(int sym, bool shift, bool capsLock) {
  // Shift and Caps Lock cancel each other: 'a' with either gives 'A', with both 'a'.
  if (sym >= 'a' && sym <= 'z') return shift != capsLock ? sym - 32 : sym;
  // Keys without a character carry SDL's scan-code mark (bit 30); Delete is
  // a character in SDL's table but not a typed one.
  if (sym <= 0 || sym == 127 || (sym & (1 << 30)) != 0 || sym > 0x10FFFF) return 0;
  // Shift does not alter other symbols, and control characters such as Enter (13) pass through.
  return sym;
}

}  // namespace platform
