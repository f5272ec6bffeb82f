// The host: command line, window, frame assembly and the QA outputs.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "droid/graphics/geometry.h"

namespace platform {

// What the command line asks of the host.
struct Options {
  int renderer = 0;  // 0 automatic, 1 Vulkan, 2 OpenGL
  int width = 1280;
  int height = 720;
  bool maximized = true;
  std::string qaScreenshotDir;
};

// Reads "--vulkan", "--opengl", "--qa-screenshot=<folder>" and
// "--window=<w>x<h>" (both above 0); a later argument overrides an earlier
// one, anything else is ignored. `args` excludes the program name.
Options parseOptions(const std::vector<std::string>& args);

// The QA options, in microseconds (0 = off) and the frame log path (empty = none).
struct QaOptions {
  std::int64_t shotInterval = 0;
  std::int64_t exitAfter = 0;
  std::string frameLog;
};
QaOptions parseQaOptions(const std::vector<std::string>& args);

// A host quad's rectangle, in window pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The background bars that cover the window outside the world area (or the
// whole window when the area is empty).
std::vector<Box> worldBars(const droid::Rect& area, int width, int height);

// A damage rectangle clipped to a width x height layer; empty when nothing is left.
Box clipDamage(const droid::Rect& damage, int width, int height);

// Appends one host quad (alpha 1, no flags) to the frame's records.
void appendQuad(std::vector<float>& quads, unsigned texture, const Box& box, float sourceWidth,
                float sourceHeight);

// "orvek-YYYYMMDD-hhmmss.png" and "orvek-YYYYMMDD-hhmmss-mmm-<api>.png" from a local time.
std::string screenshotName(const std::tm& local);
std::string qaCaptureName(const std::tm& local, int millis, const char* api);

// One frame-log line (with its line feed) from one window of frames.
struct FrameStats {
  int frames = 0, late = 0, limit = 0, monitor = 0;
  std::int64_t window = 0;  // µs
  // Totals and maxima in µs of gap, looper, world, ui, upload, draw.
  std::int64_t total[6] = {}, max[6] = {};
};
std::string frameLogLine(const FrameStats& stats);

}  // namespace platform
