/*
 * Shows one boss from each snapshot with its name, health and percent. The constructor gathers the
 * boss ids and their xp from the catalogue and lays out the art and labels. On update, visibleBoss
 * picks the player's target if it is a boss on screen, else the nearest one, and the result goes
 * into the labels and into Art, which repaints only when the health fraction changes. The returned
 * flag tells the caller whether the bar stands for the target itself.
 */
#include "game/hud/NativeBossBar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudTargetCard.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/labels/GuildLabels.h"
#include "game/labels/WholeNumber.h"
#include "game/session/GameState.h"
#include "game/world/Camera.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// Throws with the file's name when the asset gives no stream or no bitmap, so Art is never built
// with an image missing. The stream is closed before that test, and so also when decoding yields
// nothing.
std::shared_ptr<droid::Bitmap> cue(CommandContext* activity, const std::string& file) {
  auto stream = activity->getAssets().open("orvek-cues/" + file);
  std::shared_ptr<droid::Bitmap> bitmap;
  if (stream) {
    bitmap = droid::BitmapFactory::decodeStream(*stream);
    stream->close();
  }
  if (!bitmap) throw droid::IllegalStateException(file);
  return bitmap;
}

}  // namespace

// --- Art ------------------------------------------------------------------------------

NativeBossBar::Art::Art(CommandContext* activity) : droid::View(activity) {
  progress = cue(activity, "bossbar_progress.png");
  barBackground = cue(activity, "bossbar_bar_background.png");
}

NativeBossBar::Art::~Art() = default;

void NativeBossBar::Art::onDraw(droid::Canvas& canvas) {
  const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  // The positions below are in a 400 by 66 space, stretched to the view's real size.
  const float sx = w / 400, sy = h / 66;
  const droid::RectF track(45 * sx, 26 * sy, 355 * sx, 46 * sy);
  paint.setColor(static_cast<int>(0xFF200911u));
  canvas.drawRect(track, paint);
  canvas.save();
  // The track runs from 45 to 355, so half health clips at 45 + 155 = 200. The dark track drawn
  // before stays visible beyond that, and restore lifts the clip so that the frame image is drawn
  // whole.
  canvas.clipRect(45 * sx, 26 * sy, (45 + 310 * static_cast<float>(fraction)) * sx, 46 * sy);
  paint.setColor(static_cast<int>(0xFFC82D08u));
  canvas.drawRect(track, paint);
  if (barBackground) canvas.drawBitmap(*barBackground, nullptr, track, &paint);
  canvas.restore();
  if (progress) canvas.drawBitmap(*progress, nullptr, droid::RectF(0, 0, w, h), &paint);
}

// --- The bar ------------------------------------------------------------------------------

NativeBossBar::NativeBossBar(NativeHud* owner)
    : HudFrame(owner->activity, HudFrame::reachAt(owner->unit)), hud(owner) {
  CommandContext* activity = hud->activity;
  const NativeHudGeometry& geometry = hud->geometry;
  // In portrait 208 units are left free beside the bar: a width of 360 gives 152, while 480 would
  // give 272 and is held at 270.
  barWidth = geometry.portrait ? std::min(geometry.width - 200 - 8, 270.0f) : 300.0f;

  const droid::JSONObject catalog = activity->state().catalog;
  const droid::JSONArray bossIds = Json::array(Json::object(catalog, "prismatic"), "bossIds");
  for (int i = 0; i < bossIds.length(); ++i) {
    const droid::Obj id = bossIds.opt(i);
    // Listed ids go in first with 0 xp, so the loop below also accepts them when their role is not
    // boss. An id without a monster record keeps the 0.
    if (const auto* text = std::get_if<std::string>(&id)) bossXp.emplace(*text, 0);
  }
  for (const droid::JSONObject& monster : Json::list(Json::array(catalog, "monsters"))) {
    const std::string id = monster.optString("id");
    if (monster.optString("role") == "boss" || bossXp.count(id)) {
      bossXp[id] = intOf(monster, "xp", 0);
    }
  }

  setTag(droid::Obj(std::string("hud.boss")));
  setVisibility(droid::View::GONE);

  art = std::make_shared<Art>(activity);
  // The height follows the art's 400 to 66 shape. The percent and info labels use rows 36 and 57
  // of the same art, scaled and moved down by its offset of 16: at a width of 300 the percent
  // starts at 27 + 16 - 8 = 35.
  hud->add(this, art, 0, 16, barWidth, 66 * barWidth / 400);
  nameLabel = hud->label("", 13, static_cast<int>(0xFFFFEFCFu), 700);
  percentLabel = hud->label("", 11, static_cast<int>(0xFFFFFFFFu), 700);
  infoLabel = hud->label("", 10, static_cast<int>(0xFFFFEBC1u), 700);
  for (const auto& label : {nameLabel, percentLabel, infoLabel})
    label->setGravity(droid::Gravity::CENTER);
  hud->add(this, nameLabel, 26, 0, barWidth - 52, 17);
  hud->add(this, percentLabel, 0, 36 * barWidth / 400 + 16 - 8, barWidth, 16);
  hud->add(this, infoLabel, 10, 57 * barWidth / 400 + 16, barWidth - 20, 14);

  NativeHud* h = hud;
  // The button is made by the target card, which must therefore exist before this bar is built.
  // The callback keeps the HUD's pointer and does not touch the bar.
  auto button = hud->targetCard->small("\u00D7", [h](droid::View*) { h->cancelTarget(); });
  button->setTextSize(0, static_cast<float>(hud->px(17)));
  button->contentDescription = activity->t("hud.cancel_target");
  cancelButton = button;
  hud->add(this, cancelButton, barWidth - 25, 0, 24, 22);
}

NativeBossBar::~NativeBossBar() = default;

// Returns the target at once if it passes the tests, otherwise the passing boss nearest to the
// player, or a null object when none passes.
droid::JSONObject NativeBossBar::visibleBoss(const droid::JSONObject& snapshot,
                                             const std::string& targetId) const {
  const droid::JSONObject player = Json::object(snapshot, "player");
  const NativeHudGeometry& geometry = hud->geometry;
  const int W = hud->px(geometry.width), H = hud->px(geometry.height);
  const float tile = Camera::tileSize(W, H, hud->activity->state().cameraStep);
  const double px = player.optDouble("x", 0), py = player.optDouble("y", 0);
  const auto [camX, camY] =
      WorldView::playerCamera(W, H, tile, static_cast<float>(px), static_cast<float>(py),
                              hud->activity->state().worldDocument, player);
  const long long floor = player.optLong("floor", 0);

  droid::JSONObject best(nullptr);
  std::string bestId;
  double bestDistance = 0;
  for (const auto& entry : entitiesById(snapshot).entries()) {
    const EntityRead& e = entry.value.value;
    if (!e.livingMonster || e.floorLong != floor) continue;
    // A row with a war kind must be Boss or Mini and is not looked up in the catalogue; only rows
    // without one are judged by their type id.
    if (e.gvgKind != EntityRead::GvgKind::None
            ? e.gvgKind != EntityRead::GvgKind::Boss && e.gvgKind != EntityRead::GvgKind::Mini
            : !bossXp.count(e.typeId)) {
      continue;
    }
    const double ex = e.x, ey = e.y;
    const double sx = (ex + 0.5) * tile + camX, sy = (ey + 0.5) * tile + camY;
    // Written as a negation so that a NaN position is rejected too.
    if (!(sx >= 0 && sx < W && sy >= 0 && sy < H)) continue;
    const std::string& id = entry.value.id;
    if (id == targetId) return entry.row;
    // Squared distances are enough for comparing, so no root is taken: 3 and 4 tiles away gives
    // 25.
    const double d = (ex - px) * (ex - px) + (ey - py) * (ey - py);
    // At equal distance the smaller id wins, so the choice does not depend on the order of the
    // rows and the bar does not flip between two bosses.
    if (!best || d < bestDistance || (d == bestDistance && id < bestId)) {
      best = entry.row;
      bestId = id;
      bestDistance = d;
    }
  }
  return best;
}

// Returns true only when the boss shown is the target, even if the bar is held invisible at that
// moment.
bool NativeBossBar::update(const droid::JSONObject& snapshot, const droid::JSONObject& target) {
  const std::string targetId = target ? target.optString("id") : std::string();
  const droid::JSONObject boss = visibleBoss(snapshot, targetId);
  if (!boss) {
    if (getVisibility() != droid::View::GONE) setVisibility(droid::View::GONE);
    return false;
  }
  const bool isTarget = target && boss.optString("id") == targetId;
  // The bar keeps the card's place whatever else shows: a card for another
  // target stands below it (NativeHud::TargetCard::update).
  const int visibility = hud->targetHeld ? droid::View::INVISIBLE : droid::View::VISIBLE;
  // INVISIBLE keeps the bar's space in the layout while the target is held; GONE, used when there
  // is no boss, gives it up.
  if (getVisibility() != visibility) setVisibility(visibility);

  const double hp = boss.optDouble("hp"), maxHp = boss.optDouble("maxHp");
  const double fraction = std::min(hp / maxHp, 1.0);
  if (fraction != art->fraction) {
    art->fraction = fraction;
    art->invalidate();
  }
  CommandContext* activity = hud->activity;
  I18n& i18n = *activity->i18n;
  nameLabel->setText(GuildLabels::name(i18n, activity->state().catalog, boss));
  const double v = hp * 100 / maxHp;
  // Rounds up so that a boss with 1 of 1000 health shows 1% and not 0%. Whatever is not below 100
  // shows 100, including the infinity from a maxHp of 0.
  const long long percent = v < 100 ? static_cast<long long>(std::ceil(v)) : 100;
  percentLabel->setText(std::to_string(percent) + "%");

  const int shown = isTarget ? droid::View::VISIBLE : droid::View::GONE;
  cancelButton->setVisibility(shown);
  infoLabel->setVisibility(shown);
  // The name and percent are already set for a boss that is not the target; the info line is
  // hidden then and need not be built.
  if (!isTarget) return false;

  std::string head;
  // War structures show points in place of level and xp. For other bosses an xp below 1 leaves the
  // level alone, and a missing level counts as 1.
  if (!GuildLabels::kind(boss).empty()) {
    head = GuildLabels::points(i18n, boss);
  } else {
    const auto found = bossXp.find(boss.optString("typeId"));
    const int32_t xp = found == bossXp.end() ? 0 : found->second;
    const std::string level = i18n.integer(boss.optLong("level", 1));
    head = xp >= 1 ? activity->t("hud.target_monster", level, i18n.integer(xp))
                   : activity->t("hud.target_level", level);
  }
  // Health is rounded up here as in the percent, so 0.4 left reads as 1 and not as 0.
  const std::string meter = activity->t("hud.meter", i18n.integer(saturate64(std::ceil(hp))),
                                        i18n.integer(saturate64(std::ceil(maxHp))));
  infoLabel->setText(head + " \u00B7 " + meter);
  return true;
}

}  // namespace orvek
