// Using an item and casting a skill: every reason the server would refuse
// is checked first, in a fixed order, and the first one is shown; what
// passes leaves as "use" or "cast", or arms a ground target for the next
// world tap.
#include <cmath>
#include <string>
#include <vector>

#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/Cooldowns.h"
#include "game/input/NativeBindingPicker.h"
#include "game/input/PlayerCommands.h"
#include "game/items/Backpack.h"
#include "game/items/ItemPresentation.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/trade/RealmShop.h"

namespace orvek {

namespace {

// Decides whether an item or skill can be used right now, then sends it or tells the player why
// not. A hotbar slot resolves its binding to a stack and an item, and useItem runs that item and
// its cooldown through itemUseBlock. A non-zero reason goes to itemUseNotice and ends the attempt.
// What passes either leaves an id in areaSelection or goes out as an action with the current
// state.targetId. The reason numbers tie the check to the notice, so a new one needs a case in
// both.
constexpr int kSlots = 11;
// The reach of a targeted rune, in tiles on each axis.
constexpr double kRuneRange = 7;
// Seconds of food. It caps what a single meal may add and also the total a player may hold.
constexpr int kFullFed = 1200;

// The caller owns the flag, so each flag allows one message. Later calls with the same flag are
// dropped even when their text differs.
void logOnce(bool& told, const std::string& message) {
  if (told) return;
  told = true;
  droid::Log::w("ItemUse", message);
}

}  // namespace

bool PlayerCommands::usable(const droid::JSONObject& item) {
  const std::string kind = item.optString("kind");
  return kind == "service" || kind == "rune" || kind == "consumable";
}

// Covers level, class and training only. Death, cooldown, mana and target are left to
// itemUseBlock, so true here does not mean the item can be used at this moment.
bool PlayerCommands::mayUse(droid::JSONObject definition) {
  return itemRequirement(definition, state.player()).reason == 0;
}

// Checks level, then class, then training, and stops at the first failure, filling level and skill
// where the notice needs them. A god player skips all three. The block is returned with its
// initial reason when nothing fails, and callers read 0 as allowed.
PlayerCommands::ItemUseBlock PlayerCommands::itemRequirement(droid::JSONObject definition,
                                                             droid::JSONObject self) {
  ItemUseBlock block;
  if (self.optBoolean("god", false)) return block;
  const int required = intOf(definition, "requiredLevel", 1);
  if (intOf(self, "level", 0) < required) {
    block.reason = 1;
    block.level = required;
    return block;
  }
  const droid::JSONArray classes = Json::array(definition, "classes");
  // An empty or absent class list leaves the item open to every class.
  if (classes.length() > 0) {
    const std::string own = self.optString("classId");
    bool allowed = false;
    for (int i = 0; i < classes.length() && !allowed; ++i) allowed = classes.optString(i) == own;
    if (!allowed) {
      block.reason = 2;
      return block;
    }
  }
  const droid::JSONObject trained = Json::object(self, "trainedSkills");
  // The first unmet training ends the loop, so a player lacking several is told of one at a time.
  for (const droid::JSONObject& need : Json::list(Json::array(definition, "requiredTraining"))) {
    const std::string name = need.optString("skill");
    const int level = intOf(need, "level", 0);
    if (intOf(Json::object(trained, name), "level", 0) < level) {
      block.reason = 3;
      block.level = level;
      block.skill = name;
      return block;
    }
  }
  return block;
}

PlayerCommands::ItemUseBlock PlayerCommands::itemUseBlock(droid::JSONObject item, double cooldown) {
  const droid::JSONObject self = state.player();
  ItemUseBlock block;
  auto reason = [&block](uint32_t r) {
    block.reason = r;
    return block;
  };
  // Death comes before the requirements because itemRequirement lets a god player through at once;
  // a dead god is still refused here.
  if (self.optBoolean("dead", false)) return reason(9);
  block = itemRequirement(item, self);
  if (block.reason != 0) return block;
  const std::string kind = item.optString("kind");
  const bool god = self.optBoolean("god", false);
  if (kind == "rune") {
    if (!god) {
      // The first matching status in list order decides, so a player with both gets the notice of
      // the earlier one. The names are compared exactly, accent included.
      for (const droid::JSONObject& status : Json::list(Json::array(self, "statuses"))) {
        const std::string type = status.optString("type");
        if (type == "Atordoamento") return reason(10);
        if (type == "Silêncio") return reason(11);
      }
      if (cooldown > 0) return reason(4);
      const double mp = self.optDouble("mp");
      float need = static_cast<float>(item.optDouble("mana"));
      // The class passive is looked up only when the full cost is not covered. It lowers the cost
      // by its magnitude: 50 mana with magnitude 0.1 becomes about 45, so 46 mp passes and 40 mp
      // is refused. Only the first such passive counts.
      if (need > mp) {
        const droid::JSONObject own =
            Json::find(Json::array(state.catalog, "classes"), self.optString("classId"));
        for (const droid::JSONObject& passive : Json::list(Json::array(own, "passives"))) {
          if (passive.optString("kind") != "arcaneConcentration") continue;
          need = need * (1.0f - static_cast<float>(passive.optDouble("magnitude")));
          break;
        }
        // The reduced cost is a float product while mp is a double; the small margin keeps a
        // rounding excess from refusing a player who has exactly enough.
        if (need > mp + 0.00001) return reason(5);
      }
    } else if (cooldown > 0) {
      // A god player is spared statuses and mana, but not the cooldown.
      return reason(4);
    }
    // A wall is always aimed at the ground.
    if (item.optString("behavior") == "wall") return block;
    // Walls have already returned, so the protection zone stops only the other runes.
    if (!god && self.optBoolean("protectionZone", false)) return reason(12);
    const droid::JSONObject enemy = selectedEnemy();
    if (enemy) {
      // The larger of the two axis distances counts, which makes the reach a square: 7 across and
      // 7 down is in range, 8 across and 0 down is not. Another floor is out of range at any
      // distance.
      const double distance = std::max(std::fabs(enemy.optDouble("x") - self.optDouble("x")),
                                       std::fabs(enemy.optDouble("y") - self.optDouble("y")));
      if (intOf(enemy, "floor", 0) != intOf(self, "floor", 0) || distance > kRuneRange) {
        return reason(14);
      }
      return block;
    }
    // With no enemy selected, an area rune still passes because useItem will arm it for a ground
    // tap; a single-target rune has nothing to hit.
    return areaRune(item) ? block : reason(13);
  }
  if (kind == "consumable") {
    if (cooldown > 0) return reason(4);
    const std::string use = item.optString("use");
    if (use == "health" && self.optDouble("hp") >= self.optDouble("maxHp")) return reason(6);
    if (use == "mana" && self.optDouble("mp") >= self.optDouble("maxMp")) return reason(7);
    if (use == "food") {
      const long long fed = intOf(self, "fedSeconds", 0);
      // A meal counts for 180 seconds when it gives no value, and is held between 1 and 1200. With
      // 1020 seconds left, such a meal reaches exactly 1200 and is allowed; with 1100 it would
      // reach 1280 and is refused.
      const long long adds = std::min(std::max(intOf(item, "fedSeconds", 180), 1), kFullFed);
      if (fed + adds > kFullFed) return reason(8);
    }
  }
  // An item that is neither rune nor consumable gets here after the death and requirement checks
  // alone.
  return block;
}

// Turns a reason into its toast; block.level is read for reasons 1 and 3, block.skill for 3.
// Reason 4 is handed to cooldownNotice, and 0 shows nothing.
void PlayerCommands::itemUseNotice(droid::JSONObject item, const ItemUseBlock& block) {
  switch (block.reason) {
    case 1:
      notices.toast(activity.t("hotkey.requires_level", activity.i18n->integer(block.level)), true);
      return;
    case 2: {
      // The classes are named in the player's own gender, as the item card names them.
      std::string names;
      const droid::JSONArray classes = Json::array(item, "classes");
      const droid::JSONArray known = Json::array(state.catalog, "classes");
      const std::string sex = Json::text(state.player(), "sex");
      for (int i = 0; i < classes.length(); ++i) {
        if (i > 0) names += " / ";
        // A class the catalogue does not hold is an error of the data.
        const std::string name = Json::find(known, classes.optString(i)).getString("name");
        // The gendered name is preferred; the plain catalogue name stands in when there is none.
        const std::string said = state.className(classes.optString(i), sex, *activity.i18n);
        names += said.empty() ? name : said;
      }
      notices.toast(activity.t("hotkey.requires_class", names), true);
      return;
    }
    case 3:
      notices.toast(activity.t("hotkey.requires_training",
                               activity.t(ItemPresentation::trainingLabelKey(block.skill)),
                               activity.i18n->integer(block.level)),
                    true);
      return;
    case 4:
      cooldownNotice(false, item);
      return;
    case 5:
      notices.toast(activity.t("hotkey.no_mana"), true);
      return;
    case 6:
      notices.toast(
          activity.t(
              "transport.server.c54c8061d214a55e51b2ce7b83f4a1348a3d0311c166c0152c8c8a41f4795391"),
          true);
      return;
    case 7:
      notices.toast(
          activity.t(
              "transport.server.42778c4f76e751dd744b6090be4f418f9ed3cf8e98acfcf10bcdf486d0ff5778"),
          true);
      return;
    case 8:
      notices.toast(
          activity.t(
              "transport.server.bbffe448e8d8773a306f794f93b33d5b3e548287c40f156cba5f8e00ef074d0a"),
          true);
      return;
    case 9:
      notices.toast(activity.i18n->tg("hotkey.dead", Json::text(state.player(), "sex")), true);
      return;
    case 10:
      notices.toast(activity.i18n->tg("hotkey.stun", Json::text(state.player(), "sex")), true);
      return;
    case 11:
      notices.toast(activity.i18n->tg("hotkey.silenced", Json::text(state.player(), "sex")), true);
      return;
    case 12:
      notices.toast(activity.t("hotkey.protection_zone"), true);
      return;
    case 13:
      notices.toast(activity.t("hotkey.rune_target"), true);
      return;
    case 14:
      notices.toast(activity.t("hotkey.range"), true);
      return;
    default:
      return;
  }
}

// An area of one cell, or none, counts as single target, so such a rune needs a selected enemy.
bool PlayerCommands::areaRune(const droid::JSONObject& item) {
  return item.optString("kind") == "rune" &&
         Json::array(Json::object(item, "area"), "cells").length() > 1;
}

// Services leave before the cooldown and itemUseBlock, so not even death stops them here. The
// reply callback is handed on with a service or a sent "use"; a refusal or an armed ground target
// returns without running it.
void PlayerCommands::useItem(droid::JSONObject item, droid::Runnable onReply) {
  if (item.optString("kind") == "service") {
    // A service (a new name, a new sex) asks its choice first.
    RealmShop::activate(&activity, item, onReply);
    return;
  }
  const double cooldown = bindingCooldown("i:" + state.baseOf(item), item);
  const ItemUseBlock block = itemUseBlock(item, cooldown);
  if (block.reason != 0) {
    itemUseNotice(item, block);
    return;
  }
  // A wall is aimed at the ground even with an enemy selected, while an area rune goes straight to
  // the selected enemy if there is one. This must agree with the target rules in itemUseBlock.
  if (item.optString("behavior") == "wall" || (areaRune(item) && !selectedEnemy())) {
    windows.closeDialog();
    // The prefix tells a rune from a skill, which cast stores as a bare id in the same field.
    // Escape clears the field to cancel the aim.
    areaSelection = "rune:" + item.optString("id");
    notices.toast(activity.t("main.skills.ground"), false);
    return;
  }
  actionAfter("use", Json::obj("itemId", item.optString("id"), "targetId", state.targetId),
              std::move(onReply));
}

// Checks that the skill exists, then level, then cooldown. A god player skips the level but still
// waits for the cooldown.
void PlayerCommands::cast(droid::JSONObject skill) {
  if (!skill || skill.length() == 0) {
    notices.toast(activity.t("main.skills.unavailable"), true);
    return;
  }
  const droid::JSONObject self = state.player();
  if (!self.optBoolean("god", false)) {
    const int required = intOf(skill, "requiredLevel", 1);
    if (intOf(self, "level", 0) < required) {
      notices.toast(activity.t("main.skills.required_level", activity.i18n->integer(required)),
                    true);
      return;
    }
  }
  if (skillCooldown(skill) > 0) {
    cooldownNotice(true, skill);
    return;
  }
  if (skill.optString("targetType") == "ground") {
    areaSelection = skill.optString("id");
    notices.toast(activity.t("main.skills.ground"), false);
    return;
  }
  action("cast", Json::obj("skillId", skill.optString("id"), "targetId", state.targetId));
}

// The index counts from zero, so the control "slot3" arrives here as 2.
void PlayerCommands::activateSlot(int index) {
  if (index < 0 || index >= kSlots) {
    // A hand-edited controller profile may name a slot that does not exist.
    static bool told = false;
    logOnce(told, "Hotkey slot " + std::to_string(index) + " does not exist");
    return;
  }
  // The slots list may be shorter than the bar; a slot past its end is treated as unbound and
  // opens the picker.
  const std::string binding = index < static_cast<int>(slots.size()) ? slots[index] : "";
  if (binding.empty()) {
    NativeBindingPicker::open(&activity, index);
    return;
  }
  // The first two characters of a binding are a prefix: "i:abc" looks up "abc", and a binding of
  // two characters or fewer looks up an empty name.
  const droid::JSONObject stack = pile(binding.size() > 2 ? binding.substr(2) : std::string());
  if (stack && intOf(stack, "quantity", 0) > 0) {
    useItem(item(stack.optString("id")), droid::Runnable());
    return;
  }
  notices.toast(activity.t("hotkey.empty_stack"), true);
}

// The window key must have moved on before this is called: if it still named the closed service
// window, that would look like a successor and no "close" would be sent.
void PlayerCommands::npcDismissed(const std::string& key) {
  // Closing a service window ends the service on the server, unless another
  // service window took its place or the interaction is still on its way.
  if (!state.gameBuilt || !state.npcWindow(key) || state.npcWindow(windows.windowKey) ||
      pendingInteraction != 0)
    return;
  action("close", droid::JSONObject());
}

// When the class has allAbilities, that list is returned alone. Otherwise its abilities come
// first, followed by the support skills in key order, and a support id the catalogue lacks is
// skipped.
std::vector<droid::JSONObject> PlayerCommands::classSkills() {
  const droid::JSONObject own =
      Json::find(Json::array(state.catalog, "classes"), state.player().optString("classId"));
  if (own.has("allAbilities")) return Json::list(Json::array(own, "allAbilities"));
  std::vector<droid::JSONObject> out = Json::list(Json::array(own, "abilities"));
  const droid::JSONObject support = Json::object(own, "supportSkills");
  const droid::JSONArray skills = Json::array(state.catalog, "skills");
  for (const std::string& name : support.keys()) {
    droid::JSONObject skill = Json::find(skills, support.optString(name));
    if (skill.length() > 0) out.push_back(skill);
  }
  return out;
}

// A slot may hold an object with an id or the bare id itself. The empty case is answered first, so
// it never reaches toString and comes back as an empty id.
std::string PlayerCommands::equippedItemId(const std::string& slot) {
  const droid::Obj worn = Json::object(state.player(), "equipment").opt(slot);
  if (worn.index() == 0) return "";
  if (const droid::JSONObject object = worn.asObject()) return object.optString("id");
  return worn.toString();
}

}  // namespace orvek
