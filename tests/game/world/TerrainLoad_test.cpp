// A state whose terrain is not held yet is resolved beside the connection's
// reader: states and pongs keep arriving while the file is fetched.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/common/Json.h"
#include "game/net/GameSocket.h"
#include "game/net/GameTerrain.h"
#include "game/net/game_port_server.h"
#include "game/world/Terrain.h"

namespace orvek {
namespace {

using Clock = std::chrono::steady_clock;

using test::GamePortServer;
using test::TicketEndpoint;

class Listener final : public GameSocket::Listener {
 public:
  void message(droid::JSONObject snapshot, droid::JSONObject) override {
    add([&] {
      tiled.push_back(Json::object(snapshot, "map").has("tiles"));
      if (tiled.back() && !firstTiles) firstTiles = Clock::now();
    });
  }
  void status(bool) override {}
  void error(std::exception_ptr) override {
    add([&] { ++errors; });
  }
  void disconnected(GameSocket*) override {}
  void latency() override {
    add([&] { pongs.push_back(Clock::now()); });
  }

  bool waitFor(const std::function<bool()>& done, int seconds) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(seconds), done);
  }

  std::mutex mutex;
  std::vector<bool> tiled;
  std::vector<Clock::time_point> pongs;
  std::optional<Clock::time_point> firstTiles;
  int errors = 0;

 private:
  void add(const std::function<void()>& change) {
    std::lock_guard<std::mutex> hold(mutex);
    change();
    changed.notify_all();
  }
  std::condition_variable changed;
};

TEST(TerrainLoad, FetchedOnTheConnectionsWorkerWhilePingsAreAnswered) {
  Terrain::release();
  std::atomic<int> fetches{0};
  Terrain::files = [&](const std::string& path) {
    ++fetches;
    // A slow resource sync: longer than one heartbeat.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    return droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture" + path);
  };
  GameTerrain::install(Terrain::loader());
  GamePortServer server("terrain-file");
  ASSERT_GT(server.port, 0);
  Listener listener;
  auto socket =
      std::make_shared<GameSocket>(std::make_shared<TicketEndpoint>(server.port), &listener);
  const Clock::time_point start = Clock::now();
  socket->start();
  const bool done = listener.waitFor([&] { return listener.firstTiles.has_value(); }, 20);
  socket->close();
  GameTerrain::install(nullptr);
  Terrain::files = nullptr;
  Terrain::release();
  ASSERT_TRUE(done);
  std::lock_guard<std::mutex> hold(listener.mutex);
  EXPECT_EQ(fetches.load(), 1);
  EXPECT_EQ(listener.errors, 0);
  // States went on arriving while the file was fetched: the first ones came
  // without tiles, and a pong was heard before the tiles.
  ASSERT_GE(listener.tiled.size(), 3u);
  EXPECT_FALSE(listener.tiled[0]);
  EXPECT_FALSE(listener.tiled[1]);
  ASSERT_FALSE(listener.pongs.empty());
  EXPECT_LT(listener.pongs.front(), *listener.firstTiles);
  EXPECT_GE(*listener.firstTiles - start, std::chrono::milliseconds(3500));
}

}  // namespace
}  // namespace orvek
