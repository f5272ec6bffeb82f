#pragma once
// The target card at the top of the HUD: the selected creature, player or
// guild-war structure with its name, a detail line, a health bar with its
// numbers and a close button; for another player also a row of four small
// buttons (friends list, party, private message, trade). The boss bar is
// asked first on every refresh; while it stands for the target the card
// stays hidden. UI thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/hud/NativeHud.h"

namespace orvek {

class NativeHud::TargetCard : public HudFrame {
 public:
  explicit TargetCard(NativeHud* hud);
  ~TargetCard() override;

  // Refreshes the card (and through it the boss bar) from the snapshot.
  void update(const droid::JSONObject& snapshot);
  // A small text button of the card's look.
  std::shared_ptr<droid::Button> small(const std::string& text,
                                       std::function<void(droid::View*)> onClick);
  // The character key is in the player's friends list of the snapshot.
  bool inVip(const std::string& key);

  NativeHud* hud;
  std::shared_ptr<droid::TextView> nameLabel, detailLabel, healthLabel;
  std::shared_ptr<Meter> healthMeter;
  std::shared_ptr<droid::LinearLayout> actionRow;
  std::shared_ptr<droid::Button> vipButton, partyButton, messageButton, tradeButton;
  // The pixel height last applied.
  int heightPx = 0;
  // How far the card stands below its place (HUD units): under a boss bar
  // shown for another creature, else 0.
  float below = 0;
};

}  // namespace orvek
