/*
 * Matches each echoed client time to the ping that carried it. probe() and pong() share the list
 * of open pings under the lock; the result is published through an atomic, so readers need no
 * lock.
 */
#include "game/net/GameLatency.h"

#include <algorithm>

namespace orvek {

double GameLatency::probe(long long nowNanos) {
  const double clientTime = static_cast<double>(nowNanos) / 1000000.0;
  std::lock_guard<std::mutex> hold(lock);
  auto same = std::find_if(probes.begin(), probes.end(),
                           [clientTime](const auto& p) { return p.first == clientTime; });
  if (same != probes.end()) {
    same->second = nowNanos;
  } else {
    probes.emplace_back(clientTime, nowNanos);
  }
  while (probes.size() > MAX_PROBES) probes.erase(probes.begin());
  return clientTime;
}

double GameLatency::pong(double clientTime, long long nowNanos) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  std::lock_guard<std::mutex> hold(lock);
  auto match = std::find_if(probes.begin(), probes.end(),
                            [clientTime](const auto& p) { return p.first == clientTime; });
  if (match == probes.end()) return kNone;
  const long long sent = match->second;
  probes.erase(match);
  // Sent at 1000000000 and received at 1045500000 gives 45.5 ms; a receipt earlier than the
  // sending gives NaN.
  if (sent < newest || nowNanos < sent) return kNone;
  newest = sent;
  const double millis = static_cast<double>(nowNanos - sent) / 1000000.0;
  roundTrip.store(millis, std::memory_order_release);
  // Pings sent before the measured one go too, so their late echoes find no match and cannot
  // replace a newer measurement.
  probes.erase(std::remove_if(probes.begin(), probes.end(),
                              [this](const auto& p) { return p.second <= newest; }),
               probes.end());
  return millis;
}

void GameLatency::reset() {
  std::lock_guard<std::mutex> hold(lock);
  probes.clear();
  newest = std::numeric_limits<long long>::min();
  roundTrip.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_release);
}

}  // namespace orvek
