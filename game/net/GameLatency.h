#pragma once
// Round-trip time of the game connection: each ping carries a client time
// taken here; the server echoes it in its pong, which is matched to the ping
// and publishes the elapsed milliseconds. Keeps at most four open pings and
// the latest measurement only.

#include <atomic>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace orvek {

class GameLatency {
 public:
  static constexpr size_t MAX_PROBES = 4;

  // Registers a ping sent at `nowNanos`; returns its client time (ms).
  double probe(long long nowNanos);
  // The new round-trip time (ms) for an echoed client time received at
  // `nowNanos`, or NaN when the echo measures nothing.
  double pong(double clientTime, long long nowNanos);
  // Forgets every ping and the measurement.
  void reset();

  // The published round-trip time in ms, NaN while none is known. Lock-free.
  double roundTripMillis() const { return roundTrip.load(std::memory_order_acquire); }

 private:
  std::mutex lock;
  std::vector<std::pair<double, long long>> probes;  // (client time, sent), oldest first
  long long newest = std::numeric_limits<long long>::min();
  std::atomic<double> roundTrip{std::numeric_limits<double>::quiet_NaN()};
};

}  // namespace orvek
