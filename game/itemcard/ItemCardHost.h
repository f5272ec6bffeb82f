#pragma once
// What the item card asks of the activity beyond the game context: the money
// rules and the shop's mode, the item commands and the inventory's upgrade
// mode, which live in areas above the card. The activity implements it.

#include <functional>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"

namespace droid {
class FrameLayout;
}  // namespace droid

namespace orvek {

class ItemCardHost {
 public:
  virtual ~ItemCardHost() = default;

  // The game root layout (world view and HUD); null outside the world.
  virtual droid::FrameLayout* cardRoot() = 0;
  // The shop's unit price of a listing entry (throws on a bad price), the
  // four coin counts of an amount and its coin text.
  virtual long long cardUnitPrice(const droid::JSONObject& entry, bool sell) = 0;
  virtual std::vector<long long> cardCoins(long long amount) = 0;
  virtual std::string cardCoinText(long long amount) = 0;
  // The merchant shop shows its selling side.
  virtual bool shopSelling() = 0;
  // The item commands.
  virtual bool cardUsable(const droid::JSONObject& item) = 0;
  virtual void cardUse(const droid::JSONObject& item, droid::Runnable onReply) = 0;
  virtual bool cardCanCraftRunes(const droid::JSONObject& item) = 0;
  virtual void cardChooseRuneRecipe(const std::string& itemId) = 0;
  // Starts the upgrade mode of the open stand-alone inventory with the rune;
  // empty while that window is closed.
  virtual std::function<void(const std::string&)> runeUpgrade() = 0;
};

}  // namespace orvek
