// The battle list's shared state: its stored settings, the listing rule and
// the helpers every part of the panel uses.
#include <algorithm>
#include <cmath>

#include "droid/graphics/drawable.h"
#include "game/common/Saturated.h"
#include "game/diag/StoredSetting.h"
#include "game/hud/NativeBattleList.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"

namespace orvek {

// Settings are read before build makes the panel's content. Size and place are stored per account,
// character and orientation through layoutKey, while filters, order and the flags share one key
// each.
NativeBattleList::NativeBattleList(CommandContext* owner, const NativeHudGeometry& hudGeometry)
    : droid::LinearLayout(owner),
      activity(owner),
      geometry(hudGeometry),
      layoutKey("character." + owner->state().account + "." + owner->state().characterId +
                ".battle." + (hudGeometry.portrait ? "portrait." : "landscape.")),
      collator(droid::Collator::getInstance(owner->i18n->locale())),
      self_(std::make_shared<NativeBattleList*>(this)) {
  collator.strength = 0;
  // The task holds only a weak reference to the holder of the panel's pointer, so a run after the
  // destructor finds nothing and returns.
  const std::weak_ptr<NativeBattleList*> weak = self_;
  sortTask = droid::Runnable([weak] {
    const auto self = weak.lock();
    if (!self) return;
    NativeBattleList* panel = *self;
    // Cleared even when no sort follows, or update would take the task for still pending and post
    // no other.
    panel->sortQueued = false;
    if (panel->isAttachedToWindow() && panel->resortNeeded) panel->sortRows();
  });
  if (activity->preferences) {
    droid::SharedPreferences& stored = *activity->preferences;
    filters = StoredSetting::number(activity, stored, "battle.filters", 7);
    const int orders = static_cast<int>(ORDERS.size());
    // Wraps a stored number into the valid range. The second step is needed because % keeps the
    // sign: with five orders, -1 gives -1 + 5 = 4.
    order =
        ((StoredSetting::number(activity, stored, "battle.order", 0) % orders) + orders) % orders;
    collapsed = StoredSetting::flag(activity, stored, "battle.collapsed", true);
    compact = StoredSetting::flag(activity, stored, "battle.compact", false);
    partyOnly = StoredSetting::flag(activity, stored, "battle.partyOnly", false);
    widthChoice = StoredSetting::number(activity, stored, layoutKey + "size", 1);
    // The default of -1 marks a place never chosen, which position answers with its own.
    xFraction = storedFraction(StoredSetting::decimal(activity, stored, layoutKey + "x", -1));
    yFraction = storedFraction(StoredSetting::decimal(activity, stored, layoutKey + "y", -1));
  }
  setOrientation(VERTICAL);
  setTag(droid::Obj(std::string("hud.battle.list")));
  setVisibility(GONE);
  build();
}

NativeBattleList::~NativeBattleList() {
  removeCallbacks(sortTask);
  // Letting go of the holder makes the task's lock fail from now on.
  self_.reset();
}

int NativeBattleList::kindBit(const std::string& kind) {
  if (kind == "monster") return MONSTERS;
  if (kind == "player") return PLAYERS;
  if (kind == "npc") return NPCS;
  return 0;
}

// Applies the same rules as the overload below to raw JSON; the two must change together. Missing
// health reads as 0 and rules out anything but an NPC, and a missing player is taken to be on
// floor 0.
bool NativeBattleList::visible(const droid::JSONObject& entity,
                               const droid::JSONObject& player) const {
  if (!entity) return false;
  const int bit = kindBit(entity.optString("kind"));
  if (bit == 0) return false;
  if (bit != NPCS && !(entity.optDouble("hp", 0) > 0)) return false;
  if (player && entity.optString("id") == player.optString("id")) return false;
  if (intOf(entity, "floor", 0) != (player ? intOf(player, "floor", 0) : 0)) return false;
  const std::optional<Camera> view = camera ? camera() : std::nullopt;
  if (!view || !(view->tile > 0)) return false;
  const double s = view->tile;
  // Tests the middle of the tile: x 5 with a tile of 32 and a view offset of -100 lands at 76. The
  // far edges are excluded, and a missing coordinate is NaN, which fails the comparisons.
  const double sx = (entity.optDouble("x") + 0.5) * s + view->x;
  const double sy = (entity.optDouble("y") + 0.5) * s + view->y;
  return 0 <= sx && sx < view->width && 0 <= sy && sy < view->height;
}

// Takes fields already read, and a view fetched once by the caller, so update need not parse JSON
// or ask the camera for each entity.
bool NativeBattleList::visible(const EntityRead& row, const std::string& id, int bit,
                               const std::string& selfId, int floor,
                               const std::optional<Camera>& view) {
  if (bit == 0) return false;
  if (bit != NPCS && !row.alive) return false;
  if (id == selfId) return false;
  if (row.floor != floor) return false;
  if (!view || !(view->tile > 0)) return false;
  const double s = view->tile;
  const double sx = (row.x + 0.5) * s + view->x;
  const double sy = (row.y + 0.5) * s + view->y;
  return 0 <= sx && sx < view->width && 0 <= sy && sy < view->height;
}

std::shared_ptr<droid::GradientDrawable> NativeBattleList::frame(int fill, int stroke,
                                                                 int radius) const {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setColor(fill);
  // Held at one pixel or more, as a small unit could round the line away.
  drawable->setStroke(std::max(1, px(0.65f)), stroke);
  drawable->setCornerRadius(static_cast<float>(px(static_cast<float>(radius))));
  return drawable;
}

// Rounds to the nearest whole pixel, halves up: at unit 2, 0.6 gives 1. Sums of rounded parts can
// therefore differ from the rounded sum.
int NativeBattleList::px(float units) const {
  return static_cast<int>(std::floor(units * geometry.unit + 0.5f));
}

// NaN fails the comparison and comes out as 1.
float NativeBattleList::clamp(float f) { return f < 1 ? std::max(f, 0.0f) : 1.0f; }

// Negative values pass unchanged, as position reads them as no chosen place; NaN and infinity
// become -1 for the same reason, and 1.4 becomes 1.
float NativeBattleList::storedFraction(float f) {
  if (!std::isfinite(f)) return -1;
  return f > 1 ? 1.0f : f;
}

std::string NativeBattleList::t(const std::string& key) const {
  return activity->t("battle." + key);
}

}  // namespace orvek
