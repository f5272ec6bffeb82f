// The loop and frame rings, the recent-performance section built from them,
// and the "metrics" and "trace" records.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"

namespace orvek {

namespace {

constexpr long long WINDOW_MS = 30000;
// Beat intervals make up the newest second of "fpsLatest" until their time
// reaches this.
constexpr double LATEST_MS = 1000;

// What the JSON writer takes: the value, or 0 for one that is not finite.
double finite(float value) { return std::isfinite(value) ? static_cast<double>(value) : 0.0; }

// Ascending, with a sample that is not a number after every other (so that
// sorting never meets an unordered pair).
bool before(float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

}  // namespace

void Diagnostics::beat(long long time, long long presented, int state) {
  const size_t slot = static_cast<size_t>(beatCount % BEATS);
  beatTime[slot] = time;
  beatPresented[slot] = presented;
  beatState[slot] = state;
  ++beatCount;
}

void Diagnostics::frame(long long time, float ms) {
  const size_t slot = static_cast<size_t>(frameCount % FRAMES);
  frameTime[slot] = time;
  frameMs[slot] = ms;
  ++frameCount;
}

double Diagnostics::tenth(double x) {
  const double scaled = std::floor(x * 10 + 0.5);
  // Beyond ±2^63 (and for NaN) the conversion below has no defined result.
  if (!(scaled > -9.2e18 && scaled < 9.2e18)) return 0;
  return static_cast<double>(static_cast<int64_t>(scaled)) / 10;
}

droid::JSONObject Diagnostics::recent(long long now, float refreshHz, long long presented,
                                      float fpsSinceStart) const {
  // Beat intervals (i - 1, i), newest first, at most BEATS - 1 of them.
  long long longest = 0;
  long long stalls = 0;
  long long frameSum = 0;
  double timeSum = 0;
  double coveredTime = 0;
  long long latestFrames = 0;
  double latestTime = 0;
  double lowest = 0;
  bool counted = false;
  const int64_t oldest = std::max<int64_t>(1, beatCount - (BEATS - 1));
  for (int64_t i = beatCount - 1; i >= oldest; --i) {
    const size_t at = static_cast<size_t>(i % BEATS);
    const size_t prior = static_cast<size_t>((i - 1) % BEATS);
    if (now - beatTime[prior] > WINDOW_MS) break;
    const long long gap = beatTime[at] - beatTime[prior];
    if (gap <= 0) continue;
    longest = std::max(longest, gap);
    if (beatState[at] == 1) {
      if (beatState[prior] != 0) coveredTime += static_cast<double>(gap);
    } else if (beatState[at] == 2 && beatState[prior] == 2) {
      const long long d = beatPresented[at] - beatPresented[prior];
      if (d < 0) continue;  // a new world view restarted the counter
      frameSum += d;
      timeSum += static_cast<double>(gap);
      if (d == 0) ++stalls;
      const double rate = static_cast<double>(d) * 1000 / static_cast<double>(gap);
      lowest = counted ? std::min(lowest, rate) : rate;
      counted = true;
      if (latestTime < LATEST_MS) {
        latestFrames += d;
        latestTime += static_cast<double>(gap);
      }
    }
  }

  // UI frames of the window, newest first, sorted.
  std::array<float, FRAMES> times;
  int n = 0;
  for (int64_t j = frameCount - 1; j >= 0 && j >= frameCount - FRAMES; --j) {
    const size_t at = static_cast<size_t>(j % FRAMES);
    if (now - frameTime[at] > WINDOW_MS) break;
    times[static_cast<size_t>(n++)] = frameMs[at];
  }
  std::sort(times.begin(), times.begin() + n, before);
  const float budget = refreshHz > 1 ? 1000.0f / refreshHz : 1000.0f;
  int slow = 0;
  int janky = 0;
  for (int k = 0; k < n; ++k) {
    if (times[static_cast<size_t>(k)] > budget + 0.5f) ++slow;
    if (times[static_cast<size_t>(k)] > 2 * budget + 0.5f) ++janky;
  }
  auto rank = [&](double share) {
    return n == 0
               ? 0.0
               : tenth(times[static_cast<size_t>(std::floor(share * static_cast<double>(n - 1)))]);
  };

  return Json::obj(
      "presented", presented, "fpsSinceStart", tenth(fpsSinceStart), "seconds",
      tenth(timeSum / 1000), "fps",
      timeSum > 0 ? tenth(static_cast<double>(frameSum) * 1000 / timeSum) : 0.0, "fpsLatest",
      latestTime > 0 ? tenth(static_cast<double>(latestFrames) * 1000 / latestTime) : 0.0, "fpsMin",
      counted ? tenth(lowest) : 0.0, "stalls", stalls, "beatMaxMs", longest, "coveredSeconds",
      tenth(coveredTime / 1000), "uiFrames", n, "uiP50Ms", rank(0.5), "uiP90Ms", rank(0.9),
      "uiWorstMs", rank(1.0), "uiSlow", slow, "uiJanky", janky);
}

droid::JSONObject Diagnostics::metrics(long long presentedFrames, float fps, int width, int height,
                                       int camera, long long animationDefinitions,
                                       long long visibleAnimatedTiles,
                                       long long animatedUvTransitions,
                                       long long animationClockSteps) const {
  droid::JSONObject record = base("metrics");
  Json::merge(record,
              Json::obj("presentedFrames", presentedFrames, "fps", fps > 0 ? finite(fps) : 0.0,
                        "width", width, "height", height, "camera", camera, "animationDefinitions",
                        animationDefinitions, "visibleAnimatedTiles", visibleAnimatedTiles,
                        "animatedUvTransitions", animatedUvTransitions, "animationClockSteps",
                        animationClockSteps));
  return record;
}

droid::JSONObject Diagnostics::trace(long long frames, long long slow, long long janky,
                                     float worstMs, float p90Ms, float refreshHz, float worldFps,
                                     int items, int columns, int animated) const {
  droid::JSONObject record = base("trace");
  Json::merge(record, Json::obj("area", "inventory", "frames", frames, "slow", slow, "janky", janky,
                                "worstMs", finite(worstMs), "p90Ms", finite(p90Ms), "refreshHz",
                                finite(refreshHz), "worldFps", finite(worldFps), "items", items,
                                "columns", columns, "animated", animated));
  return record;
}

void Diagnostics::saveTrace(droid::Executor& executor, const droid::JSONObject& record) {
  // The task keeps the instance alive when it is shared (the installed one
  // lives for the whole process anyway).
  const std::shared_ptr<Diagnostics> owner = weak_from_this().lock();
  Diagnostics* self = this;
  try {
    executor.execute(droid::Runnable([owner, self, record] {
      try {
        self->save(TRACE, record);
      } catch (const std::exception& e) {
        droid::Log::w("OrvekDiag", "Trace not saved: " + FailureLog::className(e) + ": " +
                                       FailureLog::cut(e.what(), 120));
      }
    }));
  } catch (const droid::RuntimeException&) {
    // The executor is shut down or full: the trace is dropped.
  }
}

}  // namespace orvek
