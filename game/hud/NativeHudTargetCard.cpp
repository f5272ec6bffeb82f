/*
 * Builds the card of the selected target once and then fills it from each snapshot. update() first
 * lets the boss bar claim the target, then sets the card's visibility and place, tells the notices
 * when the covered area changed, and only then writes the texts, the health and the height. The
 * buttons keep no target record: their listeners read the HUD's current state at the click.
 * Actions leave through the HUD's handlers sendAction and sendActionAfter, which may be unset.
 */
#include "game/hud/NativeHudTargetCard.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/hud/NativeBossBar.h"
#include "game/hud/NativeHudParts.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/labels/GuildLabels.h"
#include "game/labels/WholeNumber.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/social/NativePartyList.h"
#include "game/social/VipModel.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/TextGround.h"
#include "game/world/TargetSelection.h"

namespace orvek {

// The card starts hidden and is shown by update(). Children are placed in HUD units through
// hud->add, and those added later lie over the earlier ones.
NativeHud::TargetCard::TargetCard(NativeHud* owner)
    : HudFrame(owner->activity, HudFrame::reachAt(owner->unit)), hud(owner) {
  CommandContext* activity = hud->activity;
  setTag(droid::Obj(std::string("hud.target")));
  setClickable(true);
  setVisibility(droid::View::GONE);
  // Nothing under the card shows through its texts.
  TextGround::under(*this,
                    NativeGameplayWindows::box(activity, static_cast<int>(0xD8241529u),
                                               static_cast<int>(0xFFB99258u), 8),
                    NativeGameplayWindows::box(activity, static_cast<int>(0xFF241529u),
                                               static_cast<int>(0xFFB99258u), 8),
                    false);

  nameLabel = hud->label("", 13, static_cast<int>(0xFFFFF4DEu), 700);
  detailLabel = hud->label("", 10, static_cast<int>(0xFFE8D2A6u), 500);
  healthMeter = std::make_shared<Meter>(
      hud,
      std::vector<int>{static_cast<int>(0xFFFF6B70u), static_cast<int>(0xFFDC0B17u),
                       static_cast<int>(0xFF7D0611u)},
      0.5f);
  healthLabel = hud->label("", 10, static_cast<int>(0xFFFFFFFFu), 700);
  healthLabel->setGravity(droid::Gravity::CENTER);
  // Each line at least one line of the smallest text high, about its
  // design middle.
  const float line = 1.25f * SMALLEST_TEXT / hud->unit;
  const auto lineAt = [&](const std::shared_ptr<droid::TextView>& view, float y, float width,
                          float height) {
    // A line that must grow does so evenly about its middle. For y 21 and height 12 with a
    // smallest line of 16, the view starts at 19 and is 16 tall, so its middle stays at 27.
    const float tall = std::max(height, line);
    hud->add(this, view, 10, y + (height - tall) / 2, width, tall);
  };
  lineAt(nameLabel, 5, 196, 16);
  lineAt(detailLabel, 21, 196, 12);
  hud->add(this, healthMeter, 10, 36, 220, 11);
  // Added after the meter, so the numbers are drawn over the bar.
  lineAt(healthLabel, 35, 220, 13);

  // The listeners keep this plain pointer, so the card's buttons must not be clicked after the HUD
  // is gone.
  NativeHud* h = hud;
  auto close = small("\u00D7", [h](droid::View*) { h->cancelTarget(); });
  // small() has already set a caption size and a box, so both are replaced only after it returns.
  close->setTextSize(0, static_cast<float>(hud->px(17)));
  close->setBackground(nullptr);
  close->contentDescription = activity->t("hud.cancel_target");
  hud->add(this, close, 208, 1, 30, 28);

  // The record behind VIP and message is looked up again at the click.
  auto current = [h]() {
    // Without a lookup handler the result is a null record, which the listeners treat like a
    // target that has left the snapshot.
    return h->targetOf ? h->targetOf(h->activity->state().snapshot, h->activity->state().targetId)
                       : droid::JSONObject(nullptr);
  };
  auto send = [h](const std::string& name, const droid::JSONObject& payload) {
    if (h->sendAction) h->sendAction(name, payload);
  };
  // The helpers are captured by copy because they are locals of the constructor, while the
  // listener runs long after it.
  vipButton = small("", [h, current, send](droid::View*) {
    const droid::JSONObject target = current();
    if (!target) return;
    const std::string key = TargetSelection::characterKey(target);
    // Membership is tested at the click, so the action follows the state of that moment even if
    // the caption was written for an earlier snapshot.
    if (h->targetCard->inVip(key)) {
      send("vipRemove", Json::obj("key", key));
      return;
    }
    if (!h->sendActionAfter) return;
    // The friend named once the server took the addition.
    const std::string name = plaintext::cut(target.optString("name"), plaintext::kNameUnits);
    // The answer may come after the screen has ended, so the callback holds the context weakly and
    // then shows no notice.
    const std::weak_ptr<CommandContext> owner = h->activity->sharedCommandContext();
    h->sendActionAfter("vipAdd", Json::obj("key", key), droid::Runnable([owner, name] {
                         if (const std::shared_ptr<CommandContext> self = owner.lock()) {
                           self->notices().toast(self->t("vip.added", name), false);
                         }
                       }));
  });
  partyButton = small(activity->t("hud.target.party"), [h, send, current](droid::View*) {
    // Needs only the target's id, so the test also works when the record itself is gone; the
    // notice then carries an empty name.
    const GameState& state = h->activity->state();
    // A member of the player's own party has nothing to be invited to.
    if (NativePartyList::member(state.snapshot, state.targetId)) {
      const droid::JSONObject target = current();
      const std::string name =
          target ? plaintext::cut(target.optString("name"), plaintext::kNameUnits) : "";
      h->activity->notices().toast(h->activity->t("hud.target.party_member", name), true);
      return;
    }
    send("partyInvite", Json::obj("targetId", state.targetId));
  });
  messageButton = small(activity->t("hud.target.message"), [h, current](droid::View*) {
    const droid::JSONObject target = current();
    if (target) h->activity->privateChat(TargetSelection::characterKey(target));
  });
  tradeButton = small(activity->t("hud.target.trade"), [h, send](droid::View*) {
    send("tradeRequest", Json::obj("targetId", h->activity->state().targetId));
  });

  actionRow = activity->row();
  const std::shared_ptr<droid::Button> buttons[] = {vipButton, partyButton, messageButton,
                                                    tradeButton};
  // Where the captions keep the smallest size over the design's, the row
  // takes the card's whole width: each button as wide as its caption and
  // an even share of the rest.
  const bool kept = static_cast<float>(hud->px(10)) < SMALLEST_TEXT;
  for (size_t i = 0; i < 4; ++i) {
    // With width 0 and weight 1 the four buttons share the row equally: 224 units less three gaps
    // of 4 leave 53 for each. With WRAP_CONTENT the weight shares out only what the captions leave
    // over.
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
        kept ? droid::LayoutParams::WRAP_CONTENT : 0, droid::LayoutParams::MATCH_PARENT, 1.0f);
    params->rightMargin = i + 1 < 4 ? hud->px(kept ? 2.0f : 4.0f) : 0;
    actionRow->addView(buttons[i], params);
  }
  hud->add(this, actionRow, kept ? 4 : 8, 54, kept ? 232 : 224, 24);
}

NativeHud::TargetCard::~TargetCard() = default;

std::shared_ptr<droid::Button> NativeHud::TargetCard::small(
    const std::string& text, std::function<void(droid::View*)> onClick) {
  CommandContext* activity = hud->activity;
  auto button = std::make_shared<droid::Button>(activity);
  button->setText(text);
  button->setAllCaps(false);
  button->setTypeface(NativeGameplayWindows::font(activity, 700));
  // Unit 0 means pixels, so the size follows the HUD's scale and not the system's font scale, with
  // SMALLEST_TEXT as the lower limit.
  button->setTextSize(0, std::max(SMALLEST_TEXT, static_cast<float>(hud->px(10))));
  button->setTextColor(static_cast<int>(0xFFFFE7B8u));
  button->setPadding(0, 0, 0, 0);
  // A text view and its base view each keep a minimum size of their own. Both pairs are cleared,
  // or the button's default minimum could exceed the low row.
  button->setMinWidth(0);
  button->setMinHeight(0);
  button->setMinimumWidth(0);
  button->setMinimumHeight(0);
  button->setSingleLine(true);
  button->setBackground(NativeGameplayWindows::box(activity, static_cast<int>(0xCC3A2240u),
                                                   static_cast<int>(0xFFB99258u), 5));
  button->setOnClickListener(std::move(onClick));
  return button;
}

bool NativeHud::TargetCard::inVip(const std::string& key) {
  // Reads the snapshot held by the state, not the one passed to update().
  return VipModel::contains(hud->activity->state().snapshot, key);
}

void NativeHud::TargetCard::update(const droid::JSONObject& snapshot) {
  CommandContext* activity = hud->activity;
  droid::JSONObject target = hud->targetOf ? hud->targetOf(snapshot, activity->state().targetId)
                                           : droid::JSONObject(nullptr);
  // Whether the card shows and where the bar stands are noted before anything changes, so that the
  // comparison further down sees the step from old to new.
  const bool wasShown = hud->targetShown();
  const std::optional<NativeHudGeometry::Bounds> barWas = hud->bossBarBounds();
  // When the bar takes the target, the target becomes null here, and the rest of the method
  // handles the card as if nothing were selected.
  if (hud->bossBar && hud->bossBar->update(snapshot, target)) target = droid::JSONObject(nullptr);
  // A held target makes the card invisible and not gone, so its texts and height below are still
  // kept current for the moment it shows.
  const int visibility = !target           ? droid::View::GONE
                         : hud->targetHeld ? droid::View::INVISIBLE
                                           : droid::View::VISIBLE;
  if (getVisibility() != visibility) setVisibility(visibility);
  // Beside a boss bar for another creature, the card stands below the bar,
  // which keeps its place.
  const bool underBar =
      target && hud->bossBar && hud->bossBar->getVisibility() != droid::View::GONE;
  // Two units of gap below the bar: a bar drawn 30 units high moves the card down by 32.
  const float drop = underBar ? 2 + hud->bossBar->drawnHeight() : 0;
  // The layout is touched only when the distance changes, since each setLayoutParams asks for a
  // new layout pass.
  if (drop != below) {
    below = drop;
    if (auto params =
            std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(getLayoutParams())) {
      params->topMargin = hud->px(hud->geometry.target.y + drop);
      setLayoutParams(params);
    }
  }
  // The notice and the broadcast banner keep clear of the card and of the
  // boss bar while they show, wherever the bar stands.
  const bool shown = hud->targetShown();
  const std::optional<NativeHudGeometry::Bounds> bar = hud->bossBarBounds();
  const bool barMoved = bar.has_value() != barWas.has_value() ||
                        (bar && (bar->y != barWas->y || bar->height != barWas->height));
  // Must come before the return for a missing target, or the notices would keep avoiding a card
  // that has just gone.
  if (shown != wasShown || barMoved) activity->notices().reflowOverHud(hud->geometry, shown, bar);
  if (!target) return;

  I18n& i18n = *activity->i18n;
  const bool isPlayer = Json::text(target, "kind") == "player";
  const std::string levelText = i18n.integer(target.optLong("level", 1));
  // A structure is recognised by its guild label and takes precedence over the player test for the
  // detail line.
  const bool structure = !GuildLabels::kind(target).empty();

  nameLabel->setText(plaintext::cut(GuildLabels::name(i18n, activity->state().catalog, target),
                                    plaintext::kNameUnits));
  if (structure) {
    detailLabel->setText(GuildLabels::points(i18n, target));
  } else if (isPlayer) {
    // The staff title wins, then the localised class name, and last the bare class id, so the line
    // is not left without a title while an id is there.
    std::string title = target.optString("staffTitle");
    if (title.empty()) {
      title = activity->state().className(target.optString("classId"), target.optString("sex"),
                                          *activity->i18n);
    }
    if (title.empty()) title = target.optString("classId");
    detailLabel->setText(activity->t("hud.target_player", levelText, title));
  } else {
    const droid::JSONObject monster =
        Json::find(Json::array(activity->state().catalog, "monsters"), target.optString("typeId"));
    // A creature that the catalogue does not know counts as 0 experience, and the line then gives
    // only its level.
    const long long xp = monster ? monster.optLong("xp", 0) : 0;
    detailLabel->setText(xp < 1 ? activity->t("hud.target_level", levelText)
                                : activity->t("hud.target_monster", levelText, i18n.integer(xp)));
  }

  double hp = target.optDouble("hp", 0);
  // Written as a negated comparison so that not a number is caught along with negative values.
  if (!(hp >= 0)) hp = 0;
  double max = target.optDouble("maxHp", 1);
  // At least 1, which keeps the division for the meter defined.
  if (!(max >= 1)) max = 1;
  healthMeter->set(hp / max);
  // Rounded up so that a target barely alive does not read as 0: 0.4 of 80 fills 0.005 of the
  // meter and shows 1 of 80.
  healthLabel->setText(activity->t("hud.meter", i18n.integer(saturate64(std::ceil(hp))),
                                   i18n.integer(saturate64(std::ceil(max)))));

  int height;
  if (isPlayer) {
    actionRow->setVisibility(droid::View::VISIBLE);
    vipButton->setText(activity->t(inVip(TargetSelection::characterKey(target))
                                       ? "hud.target.vip_remove"
                                       : "hud.target.vip_add"));
    height = hud->px(hud->geometry.target.height);
  } else {
    actionRow->setVisibility(droid::View::GONE);
    // Ends above the action row, which starts at 54 units, so no empty strip remains under the
    // health bar.
    height = hud->px(52);
  }
  if (height != heightPx) {
    heightPx = height;
    auto old = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(getLayoutParams());
    if (old) {
      // Copied from the current parameters so that the top margin set above for the boss bar is
      // kept.
      auto params = std::make_shared<droid::FrameLayout::LayoutParams>(*old);
      params->height = height;
      setLayoutParams(params);
    }
  }
}

}  // namespace orvek
