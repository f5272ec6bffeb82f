#pragma once
// The state of the game session that the areas read: the server catalogue,
// the world document and the latest presented snapshot, who is signed in and
// playing, and the game connection while in the world. Plain data, owned by
// the activity. The state hand-out, the world entry and the sign-in road
// write it, the command layer the target and the interaction it asks for;
// everything runs on the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "droid/data/json.h"
#include "game/i18n/I18nCatalog.h"

namespace orvek {

class GameSocket;

class GameState {
 public:
  GameState() = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;
  virtual ~GameState() = default;

  // The snapshot's "player" object; an empty object when there is none.
  droid::JSONObject player() const;
  // The item's "baseId" when it has one, else its "id".
  static std::string baseOf(const droid::JSONObject& item);
  // The non-player-character service windows: "shop", "bank", "depot",
  // "travel", "blessings" and "arena".
  static bool npcWindow(const std::string& key);
  // The per-character preference key of a name.
  std::string key(const std::string& name) const;
  // The translated name of the catalogue's class said of a character of the
  // given sex (its feminine form for a woman where the bundles hold one);
  // empty when the catalogue has no such class.
  std::string className(const std::string& classId, const std::string& sex, const I18n& i18n) const;

  // The translated server catalogue.
  droid::JSONObject catalog{nullptr};
  droid::JSONObject worldDocument{nullptr};
  // The latest presented game state.
  droid::JSONObject snapshot{nullptr};
  // The catalogue with the server's text behind each translated value.
  std::shared_ptr<I18nCatalog::Localized> localizedCatalog;
  // Id of the signed-in account and of the character in play.
  std::string account;
  std::string characterId;
  // The character's target as the client knows it.
  std::string targetId;
  // The current non-player-character interaction, translated and as sent.
  droid::JSONObject interaction{nullptr};
  droid::JSONObject rawInteraction{nullptr};
  droid::JSONObject lastFeature{nullptr};
  // The bank window of a non-player character shows its depot view.
  bool depotChosen = false;
  // The game connection while in the world.
  std::shared_ptr<GameSocket> socket;
  // Elapsed-realtime time base of the snapshot's cooldowns.
  int64_t snapshotReceivedAt = 0;
  // The player's camera zoom step (1 closest to 4 widest).
  int32_t cameraStep = 2;

 private:
  // The in-world flag lives on its own, so that the failure sink, which may
  // run on any thread and outlive the activity, can read it.
  std::shared_ptr<std::atomic<bool>> inWorld_ = std::make_shared<std::atomic<bool>>(false);

 public:
  // In the world: set when the game is built, cleared when it is torn down.
  std::atomic<bool>& gameBuilt = *inWorld_;
  // The same flag for holders that outlive the state.
  std::shared_ptr<std::atomic<bool>> inWorldFlag() const { return inWorld_; }
};

}  // namespace orvek
