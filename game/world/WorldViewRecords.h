#pragma once
// What the world view's frames keep of themselves: included by the world
// view's own sources (WorldView*.cpp, and the name renderer that writes into
// the quad list), not by the areas that use the view.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/world/WorldView.h"

namespace orvek {

struct WorldView::Records {
  // Pending and finished background decodes; shared with every decode task.
  std::shared_ptr<TextureDecodes> decodes = std::make_shared<TextureDecodes>();
  // The actors' smooth tracks by id.
  std::unordered_map<std::string, std::shared_ptr<Track>> tracks;
  // When each ground item with a one-shot animation was first drawn, by
  // actor id; an id goes with its track.
  std::unordered_map<std::string, long long> itemShown;
  // The effect keys already started (see kSeenEffects).
  std::unordered_set<std::string> seenEffects;
  // The scene's quad list: kQuadRecords records of kFloats, allocated once
  // and never resized, and how many the frame has written.
  std::vector<float> quads = std::vector<float>(static_cast<size_t>(kQuadRecords) * kFloats, 0.0f);
  int quadCount = 0;
};

}  // namespace orvek
