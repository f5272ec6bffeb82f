#include "game/net/GameLatency.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvek {
namespace {

constexpr long long kMs = 1000000;

TEST(GameLatencyTest, MatchesPongsToOpenPings) {
  GameLatency latency;
  EXPECT_TRUE(std::isnan(latency.roundTripMillis()));
  const double first = latency.probe(1000 * kMs);
  EXPECT_EQ(first, 1000.0);
  EXPECT_EQ(latency.pong(first, 1042 * kMs), 42.0);
  EXPECT_EQ(latency.roundTripMillis(), 42.0);
  // Already answered, unknown, NaN: nothing measured, the value stays.
  EXPECT_TRUE(std::isnan(latency.pong(first, 1050 * kMs)));
  EXPECT_TRUE(std::isnan(latency.pong(12.5, 1050 * kMs)));
  EXPECT_TRUE(std::isnan(latency.pong(std::nan(""), 1050 * kMs)));
  EXPECT_EQ(latency.roundTripMillis(), 42.0);
  // Received before it was sent.
  const double early = latency.probe(2000 * kMs);
  EXPECT_TRUE(std::isnan(latency.pong(early, 1999 * kMs)));
  latency.reset();
  EXPECT_TRUE(std::isnan(latency.roundTripMillis()));
}

TEST(GameLatencyTest, KeepsFourPingsAndDropsOlderOnes) {
  GameLatency latency;
  double times[5];
  for (int i = 0; i < 5; ++i) times[i] = latency.probe((i + 1) * 100 * kMs);
  EXPECT_TRUE(std::isnan(latency.pong(times[0], 1000 * kMs)));
  // Out of order: the newer answer discards the older open pings.
  EXPECT_EQ(latency.pong(times[3], 450 * kMs), 50.0);
  EXPECT_TRUE(std::isnan(latency.pong(times[1], 460 * kMs)));
  EXPECT_TRUE(std::isnan(latency.pong(times[2], 460 * kMs)));
  EXPECT_EQ(latency.pong(times[4], 530 * kMs), 30.0);
  // Two pings in one nanosecond share a probe with the later send time.
  const double same = latency.probe(900 * kMs);
  latency.probe(900 * kMs);
  EXPECT_EQ(latency.pong(same, 910 * kMs), 10.0);
  EXPECT_TRUE(std::isnan(latency.pong(same, 911 * kMs)));
  latency.reset();
  const double after = latency.probe(100 * kMs);  // older than the last measured, but reset
  EXPECT_EQ(latency.pong(after, 101 * kMs), 1.0);
}

}  // namespace
}  // namespace orvek
