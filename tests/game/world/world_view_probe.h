#pragma once
// What the world view's frames keep of themselves (WorldViewRecords.h), for
// its tests: the one place a test reads the texture decodes, the actors'
// tracks, the effects seen and the scene's quad list.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/world/WorldView.h"
#include "game/world/WorldViewRecords.h"

namespace orvek {

struct WorldViewProbe {
  static std::shared_ptr<WorldView::TextureDecodes>& decodes(WorldView& view) {
    return view.records_->decodes;
  }
  static std::unordered_map<std::string, std::shared_ptr<WorldView::Track>>& tracks(
      WorldView& view) {
    return view.records_->tracks;
  }
  static std::unordered_map<std::string, long long>& itemShown(WorldView& view) {
    return view.records_->itemShown;
  }
  static std::unordered_set<std::string>& seenEffects(WorldView& view) {
    return view.records_->seenEffects;
  }
  static std::vector<float>& quads(WorldView& view) { return view.records_->quads; }
  static int& quadCount(WorldView& view) { return view.records_->quadCount; }
};

}  // namespace orvek
