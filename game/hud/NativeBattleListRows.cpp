// The battle list's rows: what a row takes from its entity, its portrait
// and the panel's portrait cache, and how it draws itself.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/jstr.h"
#include "game/art/CharacterArt.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeBattleList.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/labels/GuildLabels.h"
#include "game/session/GameState.h"

namespace orvek {

namespace {

constexpr const char* kEllipsis = "\u2026";

}  // namespace

// The limits belong to the upper band at 51 and to the middle band at 26, so 50 takes the second
// colour and 25 the third.
int NativeBattleList::barColour(int percent) {
  if (percent > 50) return static_cast<int>(0xFF68B656u);
  if (percent >= 26) return static_cast<int>(0xFFE4AE40u);
  return static_cast<int>(0xFFDF514Eu);
}

// The listeners are set once and read id when they fire, so a reused row acts on its present
// entity. They go through the raw panel pointer, which means a row must not be clicked after its
// panel is gone. Returning true from the long click keeps a plain click from following it.
NativeBattleList::Row::Row(NativeBattleList* owner)
    : droid::TextView(owner->activity), panel(owner) {
  setGravity(droid::Gravity::CENTER_VERTICAL);
  setPadding(panel->px(3), 0, panel->px(3), 0);
  setOnClickListener([this](droid::View*) { panel->choose(id); });
  setOnLongClickListener([this](droid::View*) {
    panel->actions(*this);
    return true;
  });
}

NativeBattleList::Row::~Row() = default;

// Compares the new values with those of the last bind before overwriting them, and from that
// decides whether the list must be sorted again, the row only redrawn, or neither.
void NativeBattleList::Row::bind(const droid::JSONObject& entity, const droid::JSONObject& player,
                                 bool selected) {
  // Named as the target card and the overhead label name it: a war
  // structure by its kind, a creature or a character of the world by its
  // catalogue record, in the player's language.
  const std::string shownName =
      GuildLabels::name(*panel->activity->i18n, panel->activity->state().catalog, entity);

  const double dy = std::fabs(entity.optDouble("y") - player.optDouble("y"));
  const double dx = std::fabs(entity.optDouble("x") - player.optDouble("x"));
  // Distance is the larger of the two axis gaps. A missing coordinate reads as NaN, and std::max
  // would return a NaN given first, so dy is tested; a NaN dx loses the comparison by itself. With
  // both missing, tiles stays 0.
  const double d = std::isnan(dy) ? dx : std::max(dy, dx);
  int tiles = 0;
  if (!std::isnan(d)) {
    // Part tiles count as whole ones, so 3.4 becomes 4. The cap is needed because converting a
    // double beyond the int range is undefined.
    const double up = std::ceil(d);
    tiles = up >= 2147483647.0 ? std::numeric_limits<int>::max() : static_cast<int>(up);
  }

  const std::string entityKind = entity.optString("kind");
  // -1 stands for no health to show: compare puts such rows last and onDraw leaves out their bar
  // and percent.
  int percent = -1;
  if (entityKind != "npc") {
    const float f =
        static_cast<float>(NativePartyList::fraction(entity.opt("hp"), entity.opt("maxHp")));
    // Rounds halves up, so a fraction of 0.125 shows as 13.
    percent = static_cast<int>(std::floor(f * 100 + 0.5f));
  }

  const std::string target = entity.optString("target");
  const std::string self = player.optString("id");
  // 2 means the entity targets the player, 1 a party member, 0 neither. The empty check keeps an
  // entity without a target from matching a player without an id. partyIds must already hold this
  // snapshot's members.
  const int danger = !target.empty() && target == self ? 2 : panel->partyIds.count(target) ? 1 : 0;
  const int entityLevel = intOf(entity, "level", 0);

  bool changed = false;
  const int order = panel->order;
  // Name and distance count under each order because compare falls back on them. Health and threat
  // ask for a sort only when the order uses them; threat is not drawn, so under other orders its
  // change needs no repaint either.
  if (shownName != name || tiles != distance ||
      ((order == 2 || order == 3) && percent != hpPercent) || (order == 4 && danger != threat)) {
    panel->resortNeeded = true;
    changed = true;
  } else if (percent != hpPercent || entityLevel != level || selected != isSelected()) {
    changed = true;
  }
  name = shownName;
  distance = tiles;
  level = entityLevel;
  threat = danger;
  hpPercent = percent;
  kind = entityKind;

  // The selection was compared above and must not be set before that. The missing background
  // covers a row's first bind, when selected may be false on both sides.
  if (selected != isSelected() || !getBackground()) {
    setSelected(selected);
    setBackground(
        selected ? panel->frame(static_cast<int>(0xFF54262Bu), static_cast<int>(0xFFE26357u), 4)
                 : panel->frame(static_cast<int>(0x59302035u), static_cast<int>(0xFF513B53u), 4));
  }
  portrait(entity);
  if (changed) {
    // The hover tooltip: the name, the distance in tiles and the health.
    std::string tip = name + " \u00B7 " +
                      panel->activity->i18n->tp("battle.tiles", distance,
                                                panel->activity->i18n->integer(distance));
    if (hpPercent >= 0) tip += " \u00B7 " + std::to_string(hpPercent) + "%";
    tooltipText = tip;
    invalidate();
  }
}

// Looks for the image in steps of rising cost: the key already shown, the known failures, the
// panel's cache, and last a fresh portrait. portraitKey takes the new key only once the drawable
// is in place or the portrait is known to fail.
void NativeBattleList::Row::portrait(const droid::JSONObject& entity) {
  const bool player = entity.optString("kind") == "player";
  // Declared outside the try so that the handler can tell how far the lookup came.
  std::string key;
  // A row without a portrait of its own shows none, never the one it showed
  // for the creature it was given to before; the key is kept so that the
  // next bind of the same creature asks nothing again.
  const auto none = [this](const std::string& shownKey) {
    if (drawableLeft) {
      setCompoundDrawables(nullptr, nullptr, nullptr, nullptr);
      requestLayout();
    }
    portraitKey = shownKey;
  };
  try {
    std::shared_ptr<CharacterArt> art;
    CharacterLook look;
    if (player) {
      art = panel->activity->characterArt();
      look = art->look(entity.optJSONObject("wardrobe"));
      key = CharacterArt::key(look);
    } else {
      // Entities of the same kind and type share one key and so one cached bitmap, while players
      // are told apart by their look.
      key = entity.optString("kind") + "/" + entity.opt("typeId").toString();
    }
    if (key == portraitKey) return;
    // A portrait that failed fails again: its lookup (and the failure's
    // text) is not made again for every row and every state.
    if (panel->portraitFailures_.count(key)) return none(key);
    std::shared_ptr<droid::Bitmap> bitmap = panel->portraitGet(key);
    if (!bitmap) {
      bitmap = player ? art->face(look) : (panel->portraitOf ? panel->portraitOf(entity) : nullptr);
      // No bitmap is not a failure: the empty key makes the next bind ask again, where a known
      // failure keeps its key and is not retried.
      if (!bitmap) return none({});
      panel->portraitPut(key, bitmap);
    }
    auto drawable = std::make_shared<droid::BitmapDrawable>(bitmap);
    // The longer side is fitted to 19 units and the shape is kept. If that is 38 pixels, a 32 by
    // 48 bitmap gets a scale of about 0.79 and bounds of 25 by 38.
    const float s = static_cast<float>(panel->px(19)) /
                    static_cast<float>(std::max(bitmap->getHeight(), bitmap->getWidth()));
    drawable->setBounds(0, 0, static_cast<int>(std::floor(bitmap->getWidth() * s + 0.5f)),
                        static_cast<int>(std::floor(bitmap->getHeight() * s + 0.5f)));
    // Without filtering the scaled pixels keep hard edges instead of blurring.
    drawable->getPaint().setFilterBitmap(false);
    drawable->invalidateSelf();
    setCompoundDrawablePadding(panel->px(3));
    requestLayout();
    setCompoundDrawables(drawable, nullptr, nullptr, nullptr);
    portraitKey = key;
  } catch (const std::exception& e) {
    // The row stays without a portrait; the kind is remembered (within the
    // bound) and recorded once.
    none(key);
    // The key is still empty when the failure came before it was built; the kind then stands in,
    // so that repeats are logged once.
    const std::string failed = key.empty() ? entity.optString("kind") : key;
    // The size is tested first, so with the set full a new failure is neither remembered nor
    // logged.
    if (panel->portraitFailures_.size() < MAX_PORTRAITS &&
        panel->portraitFailures_.insert(failed).second) {
      FailureLog::record(panel->activity, "game", e);
    }
  }
}

// Taking a hit out and putting it back moves it to the end. After A, B, C a request for A leaves
// B, C, A, and portraitPut, which drops from the front, would lose B first. This relies on
// portraits keeping insertion order.
std::shared_ptr<droid::Bitmap> NativeBattleList::portraitGet(const std::string& key) {
  std::shared_ptr<droid::Bitmap> bitmap = portraits.get(key);
  if (!bitmap) return nullptr;
  portraits.remove(key);
  portraits.put(key, bitmap);
  return bitmap;
}

void NativeBattleList::portraitPut(const std::string& key, std::shared_ptr<droid::Bitmap> bitmap) {
  // Removing first makes a replaced key count as the newest instead of keeping its old place.
  portraits.remove(key);
  portraits.put(key, std::move(bitmap));
  while (portraits.entries.size() > MAX_PORTRAITS)
    portraits.entries.erase(portraits.entries.begin());
}

// --- Drawing -------------------------------------------------------------------------

void NativeBattleList::Row::drawText(droid::Canvas& canvas, const std::string& text, float x,
                                     float y, float size, int colour, bool bold) {
  // The row's one paint is changed and not restored, so code that measures text afterwards must
  // set typeface and size again.
  paint.setColor(colour);
  paint.setTypeface(bold ? droid::Typeface::DEFAULT_BOLD : droid::Typeface::DEFAULT);
  paint.setTextSize(size);
  canvas.drawText(text, x, y, paint);
}

// Measures with the paint as it stands, so the caller must set the typeface and size it will draw
// with. If not even the ellipsis fits, the room for text is held at 0 and the ellipsis alone is
// returned.
std::string NativeBattleList::Row::fitted(const std::string& text, float room) {
  if (paint.measureText(text) <= room) return text;
  int n = paint.breakText(text, true, std::max(room - paint.measureText(kEllipsis), 0.0f), nullptr);
  // A cut between the two units of a pair steps back one.
  if (n > 0) {
    const char16_t last = droid::jstr::charAt(text, n - 1);
    if (last >= 0xD800 && last <= 0xDBFF) --n;
  }
  return droid::jstr::substring(text, 0, std::max(n, 0)) + kEllipsis;
}

// Lays the row out from the right: L is the left edge of what is already taken there, and the name
// gets what remains after the portrait and the level.
void NativeBattleList::Row::onDraw(droid::Canvas& canvas) {
  const float h = static_cast<float>(getHeight());
  const float w = static_cast<float>(getWidth());
  const bool compact = panel->compact;
  const auto px = [this](float v) { return static_cast<float>(panel->px(v)); };

  paint.setStyle(droid::Paint::FILL);
  paint.setColor(static_cast<int>(0xFFE7DAC5u));
  // Drawn before the base class paints the portrait, so the disc lies behind it.
  canvas.drawCircle(px(13), h * 0.5f, std::min(px(10), 0.42f * h), paint);
  droid::TextView::onDraw(canvas);

  const float nameX = px(27);
  const float G = w - px(5);
  const float R = compact ? px(21) : px(29);
  // Text shrinks in a row lower than R but never grows: at half of R, k is 0.5 and the sizes
  // halve.
  const float k = std::min(h / R, 1.0f);
  const float nameSize = px(10) * k;
  const float small = px(8) * k;
  const float baselineY = (compact ? 0.53f : 0.43f) * h;
  const std::string distanceText = std::to_string(distance) + " m";
  const bool target = isSelected();

  paint.setTypeface(droid::Typeface::DEFAULT);
  paint.setTextSize(small);
  float L = G;
  // Keeps room for the target mark or the distance text plus a gap. At unit 1 and a width of 208,
  // G is 203 and a target's L is 203 - 19 = 184. The paint must already hold the small size here.
  if (!compact) L = target ? G - (px(5) + px(14)) : G - (px(5) + paint.measureText(distanceText));
  std::string levelText;
  float b = 0;
  if (!compact && level > 0) {
    levelText = panel->activity->t("battle.level", panel->activity->i18n->integer(level));
    b = px(5) + paint.measureText(levelText);
  }

  // Set ahead of fitted, which would otherwise measure the bold name in the small plain type.
  paint.setTypeface(droid::Typeface::DEFAULT_BOLD);
  paint.setTextSize(nameSize);
  const float room = std::max(L - b - px(27), 0.0f);
  drawText(canvas, fitted(name, room), nameX, baselineY, nameSize, static_cast<int>(0xFFFFF8ECu),
           true);
  if (!levelText.empty()) {
    drawText(canvas, levelText, (L - b) + px(5), baselineY, small, static_cast<int>(0xFFCDB997u),
             false);
  }
  if (!compact) {
    if (target) {
      const float r = px(4);
      const float cx = G - r - px(1), cy = h * 0.5f;
      paint.setColor(static_cast<int>(0xFFFF7463u));
      paint.setStyle(droid::Paint::STROKE);
      paint.setStrokeWidth(std::max(px(1), 1.0f));
      canvas.drawCircle(cx, cy, r, paint);
      canvas.drawLine(cx - r, cy, cx - r / 2, cy, paint);
      canvas.drawLine(cx + r / 2, cy, cx + r, cy, paint);
      canvas.drawLine(cx, cy - r, cx, cy - r / 2, paint);
      canvas.drawLine(cx, cy + r / 2, cx, cy + r, paint);
      // Back to fill, since drawText does not set the style and the percent below would be drawn
      // as outlines.
      paint.setStyle(droid::Paint::FILL);
    } else {
      drawText(canvas, distanceText, L + px(5), 0.61f * h, small, static_cast<int>(0xFFCDB997u),
               false);
    }
    if (hpPercent >= 0) {
      const std::string percent = std::to_string(hpPercent) + "%";
      paint.setTypeface(droid::Typeface::DEFAULT);
      paint.setTextSize(small);
      // L moves left by the width of the percent, so that the bar below, which ends 4 units before
      // L, does not run into it.
      L -= paint.measureText(percent);
      drawText(canvas, percent, L, 0.84f * h, small, static_cast<int>(0xFFE0D1E0u), false);
    }
  }
  if (hpPercent >= 0) {
    const float y = (compact ? 0.72f : 0.70f) * h;
    const float E = compact ? G : L - px(4);
    // In a very narrow row nothing is left between the portrait and the right-hand texts, and the
    // bar is skipped.
    if (E > px(27)) {
      const float q = std::max(px(2.5f) * k, 1.0f);
      bar = droid::RectF(px(27), y, E, y + q);
      paint.setColor(static_cast<int>(0xFF170E1Bu));
      canvas.drawRoundRect(bar, q, q, paint);
      // The same rectangle is cut to the health share: from 27 to 180 at 50% it ends at 103.5.
      bar.right = (E - px(27)) * static_cast<float>(hpPercent) / 100 + px(27);
      paint.setColor(barColour(hpPercent));
      canvas.drawRoundRect(bar, q, q, paint);
    }
  }
}

}  // namespace orvek
