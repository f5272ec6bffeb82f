#pragma once
// Target selection over world-state JSON, shared by the targeting code: the
// next target when the player cycles or attacks without one, the record of
// the selected target in a state, and the key of a character entry. The
// selection itself is a key the caller keeps: an entity's "id", or a
// guild-war structure's "target".

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class TargetSelection {
 public:
  TargetSelection() = delete;

  // The "id" of the entity to select among `candidates` (in the caller's
  // order). Without `cycle` the first one; with it the one after `current`,
  // wrapping, or the first when `current` names none. Throws
  // IllegalArgumentException "No monster to target" when there is none.
  static std::string next(const std::vector<droid::JSONObject>& candidates,
                          const std::string& current, bool cycle);

  // The live monster, player or enemy guild-war structure that `key` names
  // in `state`, or an empty handle. An entity is returned itself; a structure
  // as a copy carrying "id", "kind" "gvg" and its side's "name".
  static droid::JSONObject target(const droid::JSONObject& state, const std::string& key);

  // "id" + "/" + "characterId", each the empty text when missing.
  static std::string characterKey(const droid::JSONObject& entity);
};

}  // namespace orvek
