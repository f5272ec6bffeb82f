#pragma once
// The service windows of the non-player characters (the bank, the monk's
// blessings and the travel master) and what they share with the other
// feature windows: the service frame (portrait, service title, greeting,
// the talk button and the wallet strip), the amount strip, the list card and
// its caption, and the column helper. Every service window is built anew on
// each render and opened through the window shell; only the typed coin texts
// of the bank live on, in the activity's shops. UI thread.

#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class LinearLayout;
class View;
}  // namespace droid

namespace orvek {

class CommandContext;
class GameContext;
class Shops;

class NpcWindow {
 public:
  NpcWindow() = delete;

  // A list entry: a card row whose `main` takes the width that `side`
  // (12 units to its right) leaves.
  static std::shared_ptr<droid::LinearLayout> card(GameContext* activity,
                                                   const std::shared_ptr<droid::View>& main,
                                                   const std::shared_ptr<droid::View>& side);
  // A column of a title and, when not empty, a smaller second line.
  static std::shared_ptr<droid::LinearLayout> caption(GameContext* activity,
                                                      const std::string& title,
                                                      const std::string& subtitle);
  // Appends the view to the vertical layout at full width (match-parent by
  // wrap-content) with a top margin of `gap` skin units.
  static void add(GameContext* activity, droid::LinearLayout* layout,
                  const std::shared_ptr<droid::View>& view, float gap);
  // The character's entry of the catalogue's "npcs": the one whose "id" is
  // the interaction's "entityId", else the first of the interaction's
  // "role", else an empty object. An empty "entityId" or "role" matches
  // nothing: an entry without that key is not the character.
  static droid::JSONObject person(GameContext* activity, const droid::JSONObject& interaction);
  // The translated name of a service role ("npc.service.other" for a role
  // of no service window).
  static std::string service(GameContext* activity, const std::string& role);
  // The most UTF-16 units of a greeting that are laid out, and the most
  // lines it takes (the rest ends in "…").
  static constexpr int kGreetingUnits = 2000;
  static constexpr int kGreetingLines = 6;
  // The interaction's "text" when not empty (cut to kGreetingUnits, line
  // breaks kept), else t("npc.greeting").
  static std::string greeting(GameContext* activity, const droid::JSONObject& interaction);
  // The intro card: the character's portrait when the catalogue has it, the
  // title and the text (tagged "npc.greeting"), and, with `wallet`, the
  // strip of the player's gold (tagged "npc.wallet").
  static std::shared_ptr<droid::LinearLayout> intro(CommandContext* activity,
                                                    const droid::JSONObject& interaction,
                                                    const std::string& title,
                                                    const std::string& text, bool wallet);
  // The column a service window fills: the talk button ("npc.talk") when the
  // world document lists the character among its conversation sources, then
  // the intro card.
  static std::shared_ptr<droid::LinearLayout> body(CommandContext* activity,
                                                   const droid::JSONObject& interaction,
                                                   const std::string& title,
                                                   const std::string& text, bool wallet);
  // A dark strip of the label and, at its end, the coin view of the amount
  // tagged `tag`.
  static std::shared_ptr<droid::LinearLayout> strip(GameContext* activity, const std::string& label,
                                                    long long amount, const std::string& tag);

  // The bank (window key "bank"): the balance, the four coin fields whose
  // texts live in the shops, deposit and withdraw, and the depot card when
  // the interaction carries a "depot".
  static void bank(Shops* shops, const droid::JSONObject& interaction);
  // The monk's blessings (window key "blessings").
  static void blessings(CommandContext* activity, const droid::JSONObject& interaction);
  // Brings the open blessings window from `previous` to `current` in place;
  // another set of blessing ids than the window was built with builds it
  // anew.
  static void refreshBlessings(CommandContext* activity, const droid::JSONObject& previous,
                               const droid::JSONObject& current);
  // The travel master (window key "travel"): the destinations in rows of
  // four (two on a portrait screen).
  static void travel(CommandContext* activity, const droid::JSONObject& interaction);
  // The cell of one destination.
  static std::shared_ptr<droid::View> destination(CommandContext* activity,
                                                  const droid::JSONObject& interaction,
                                                  const droid::JSONObject& destination);
};

}  // namespace orvek
