#pragma once
// What the game connection and the world entry need of the world's terrain
// loader: completing a state's "map" with its terrain. The loader installs
// itself here; until it does, a stand-in leaves every map as it is.
//
// `atHand` must answer without any I/O; `resolve` may block while a terrain
// file is fetched. The connection's reader only resolves maps whose terrain is
// at hand and hands the others to a worker, so that it keeps reading frames.

#include <memory>

#include "droid/data/json.h"

namespace orvek {

class GameTerrain {
 public:
  virtual ~GameTerrain() = default;

  // True when `resolve(map)` would finish without fetching anything (a map
  // without "terrain", or one whose terrain is cached).
  virtual bool atHand(const droid::JSONObject& map) = 0;
  // Resolves the map's terrain in place ("tiles" and "navigation"); may
  // block; failures are the loader's exceptions.
  virtual void resolve(droid::JSONObject map) = 0;

  // The installed loader (the stand-in until one is installed). Any thread.
  static std::shared_ptr<GameTerrain> current();
  // Installs a loader; null restores the stand-in.
  static void install(std::shared_ptr<GameTerrain> terrain);
};

}  // namespace orvek
