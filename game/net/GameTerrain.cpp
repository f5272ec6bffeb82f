#include "game/net/GameTerrain.h"

#include <mutex>

namespace orvek {

namespace {

// Until the world scene installs its loader: maps stay as the server sent them.
class StandInTerrain final : public GameTerrain {
 public:
  bool atHand(const droid::JSONObject&) override { return true; }
  void resolve(droid::JSONObject) override {}
};

std::mutex& terrainMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<GameTerrain>& installed() {
  static std::shared_ptr<GameTerrain> terrain;
  return terrain;
}

}  // namespace

std::shared_ptr<GameTerrain> GameTerrain::current() {
  std::lock_guard<std::mutex> hold(terrainMutex());
  if (!installed()) installed() = std::make_shared<StandInTerrain>();
  return installed();
}

void GameTerrain::install(std::shared_ptr<GameTerrain> terrain) {
  std::lock_guard<std::mutex> hold(terrainMutex());
  installed() = std::move(terrain);
}

}  // namespace orvek
