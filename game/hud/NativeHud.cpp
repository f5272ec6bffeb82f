/*
 * Builds the in-game HUD as a tree of views, places each by design rectangles scaled to the
 * screen, and refreshes them from snapshots of the game state. The constructor runs the build
 * steps in a fixed order, because later ones draw over or point at what earlier ones made. After
 * that, data arrives through update, which hands the snapshot to the cards, lists, meters and
 * labels, while timers posted on attach keep countdowns and the frame rate moving in between. Taps
 * go the other way, to the activity's windows and commands or out through the action sender.
 * Callbacks reach the HUD through a weak handle that the destructor empties, and most refresh
 * steps run under a guard of their own.
 */
#include "game/hud/NativeHud.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "droid/content/resources.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/hud/GuildHud.h"
#include "game/hud/HudArt.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeBossBar.h"
#include "game/hud/NativeHudParts.h"
#include "game/hud/NativeHudTargetCard.h"
#include "game/hud/NativeMinimap.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/NativeDrag.h"
#include "game/input/PlayerCommands.h"
#include "game/input/TutorialSteps.h"
#include "game/labels/WholeNumber.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/social/PartyInvitations.h"
#include "game/social/SocialFont.h"
#include "game/ui/HudSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/world/TargetSelection.h"
#include "game/world/WorldView.h"

namespace orvek {

// Picture names are appended directly to this prefix, so it must keep its closing slash.
const std::string NativeHud::KIT = "/game-assets/reference-ui-v3/";

namespace {

// An empty handle gives the fallback just as a missing key does. Callers that pass NaN can
// therefore tell "not sent" from a real 0.
double number(const droid::JSONObject& object, const std::string& key, double fallback) {
  return object ? object.optDouble(key, fallback) : fallback;
}

}  // namespace

// --- Placement helpers --------------------------------------------------------------

int NativeHud::px(float length) const { return static_cast<int>(std::floor(length * unit + 0.5f)); }

// Position and size are in HUD units relative to the parent, and each is rounded to pixels on its
// own. At a unit of 1.5, x 1 and width 1 become 2 and 2, so the right edge lands on 4, while px(2)
// is 3. Edges computed elsewhere can differ by a pixel.
void NativeHud::add(droid::FrameLayout* parent, const std::shared_ptr<droid::View>& view, float x,
                    float y, float width, float height) {
  // Naming the HUD itself as parent means its control layer. What has to stand outside that layer,
  // like the touch pad and the war overlay, calls addView directly.
  if (parent == this) parent = content.get();
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(px(width), px(height), -1);
  params->leftMargin = px(x);
  params->topMargin = px(y);
  parent->addView(view, params);
}

// Places a view on the control layer from a design rectangle, whose coordinates are relative to
// the whole HUD.
void NativeHud::add(const std::shared_ptr<droid::View>& view,
                    const NativeHudGeometry::Bounds& bounds) {
  add(content.get(), view, bounds.x, bounds.y, bounds.width, bounds.height);
}

std::shared_ptr<droid::FrameLayout> NativeHud::frame() {
  return std::make_shared<HudFrame>(activity, HudFrame::reachAt(unit));
}

// The size loses its fraction before scaling, so 9.5 is set as 9, and the result is then raised to
// the smallest text if it falls under it. The 0 passed to setTextSize means the value is already
// in pixels.
std::shared_ptr<droid::TextView> NativeHud::text(CommandContext* activity, const std::string& text,
                                                 float size, int colour, int weight) {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(text);
  view->setTextColor(colour);
  view->setTypeface(NativeGameplayWindows::font(activity, weight));
  view->setTextSize(0, std::max(SMALLEST_TEXT, static_cast<float>(activity->hu(std::trunc(size)))));
  view->setIncludeFontPadding(false);
  return view;
}

// The badge starts empty and gone, so whoever writes a count into it must also make it visible.
// The empty text is given to label only to get its font, single line and shadow.
std::shared_ptr<droid::TextView> NativeHud::countBadge(const std::string& tag) {
  auto badge = label("", 10, static_cast<int>(0xFFFFFFFFu), 700);
  badge->setGravity(droid::Gravity::CENTER);
  badge->setEllipsize(0);
  auto oval = std::make_shared<droid::GradientDrawable>();
  oval->setShape(droid::GradientDrawable::OVAL);
  oval->setColor(static_cast<int>(0xFFD8263Au));
  // At a unit under 0.5, px(1) rounds to 0 and the rim would vanish, hence the floor of one pixel.
  oval->setStroke(std::max(1, px(1)), static_cast<int>(0xFFFFF1D0u));
  badge->setBackground(oval);
  badge->setVisibility(droid::View::GONE);
  badge->setTag(droid::Obj(tag));
  return badge;
}

std::shared_ptr<droid::TextView> NativeHud::label(const std::string& value, float size, int colour,
                                                  int weight) {
  auto view = text(activity, value, size, colour, weight);
  view->setSingleLine(true);
  view->setEllipsize(3);  // at the end
  // The shadow's radius and drop are rounded to the same whole number of pixels.
  const float d = std::floor(unit + 0.5f);
  view->setShadowLayer(d, 0, d, static_cast<int>(0xFF08040Cu));
  return view;
}

std::shared_ptr<droid::TextView> NativeHud::autoLabel(float size, int colour) {
  auto view = label("", size, colour, 700);
  // Auto-size shrinks a text to fit, but never under the smallest text; a
  // text whose own size is no larger keeps the smallest.
  const int low = std::max(static_cast<int>(SMALLEST_TEXT), px(6));
  // Auto-sizing needs an upper bound above its lower one. When the scaled size does not exceed the
  // floor there is no range to shrink in, and the text gets one fixed size.
  if (px(size) > low) {
    view->setAutoSizeTextTypeUniformWithConfiguration(low, px(size), 1, 0);
  } else {
    // Replaces the size that text() set, which came from another scaling and may differ from this
    // floor.
    view->setTextSize(0, static_cast<float>(low));
  }
  return view;
}

std::shared_ptr<droid::TextView> NativeHud::pill(const std::string& key, float width, int colour) {
  // The design's width at least, and as wide as the whole text at its size
  // (never under the smallest text): a read-out is never cut.
  auto view = label("", 8.5f, colour, 700);
  // Sets the size again because text() would have cut 8.5 down to 8. Here the fraction survives:
  // at a unit of 2 the text is 17 pixels, unless the smallest text is larger.
  view->setTextSize(
      0, static_cast<float>(std::max({static_cast<int>(SMALLEST_TEXT), px(6), px(8.5f)})));
  view->setGravity(droid::Gravity::CENTER);
  view->setPadding(px(2), 0, px(2), 0);
  view->setMinWidth(px(width));
  view->setTag(droid::Obj(key));
  // The pill joins the row as it is made, so pillRow must already exist and the order of the calls
  // is the order on screen.
  pillRow->addView(view, std::make_shared<droid::LinearLayout::LayoutParams>(
                             droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::MATCH_PARENT));
  return view;
}

// Works together with holdReadingWidths. A pill is measured once at its natural width and then
// held there, so a reading that changes often does not shift the row. This method releases the
// width only when the new text no longer fits, or when regrow asks for a fresh measure. A shorter
// text keeps the wider pill.
void NativeHud::showReading(droid::TextView& pill, const std::string& text, bool regrow) {
  if (!regrow && pill.text.toString() == text) return;
  pill.setText(text);
  pill.contentDescription = text;
  const std::shared_ptr<droid::LayoutParams>& params = pill.getLayoutParams();
  // With its width still open, the pill is due to be measured around the new text anyway, so there
  // is nothing to release.
  if (!params || params->width == droid::LayoutParams::WRAP_CONTENT) return;
  // With a fixed width the text view laid out the new text in its own box;
  // a text cut there needs a wider pill.
  const droid::StaticLayout* laid = pill.layout.get();
  // A pill with no layout yet counts as not fitting, because nothing proves that the text is
  // whole.
  const bool fits =
      !regrow && laid != nullptr && laid->getLineCount() == 1 && laid->getEllipsisCount(0) == 0;
  if (!fits) {
    // The next measure pass sizes the pill to its text, and onMeasure then fixes that width again.
    params->width = droid::LayoutParams::WRAP_CONTENT;
    pill.requestLayout();
  }
}

// Fixes the ping and frame-rate pills at the width just measured. It relies on measured sizes, so
// it has to run after the children have been measured.
void NativeHud::holdReadingWidths() {
  for (droid::TextView* pill : {pingPill.get(), fpsPill.get()}) {
    // A pill that is gone takes no part in measuring, and fixing it now could hold a zero or
    // outdated width. It stays open until it is measured while shown.
    if (pill == nullptr || pill->getVisibility() == droid::View::GONE) continue;
    const std::shared_ptr<droid::LayoutParams>& params = pill->getLayoutParams();
    if (params && params->width == droid::LayoutParams::WRAP_CONTENT) {
      // Written without asking for a new layout: the width equals the one this pass has just
      // measured, so nothing moves.
      params->width = pill->getMeasuredWidth();
    }
  }
}

// The status row must start after the pills, whose width is known only once the children are
// measured. Its margin is therefore corrected here, ahead of the layout pass that reads it.
void NativeHud::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  HudFrame::onMeasure(widthMeasureSpec, heightMeasureSpec);
  holdReadingWidths();
  // Guards against a measure pass before both rows are built.
  if (!pillRow || !statusRow) return;
  auto* params = dynamic_cast<droid::MarginLayoutParams*>(statusRow->getLayoutParams().get());
  if (!params) return;
  // At a unit of 2, with the pills at x 10 and 300 pixels wide, this is 20 + 300 + 8 = 328. A
  // status row designed for x 150 would start at 300 and is pushed to 328; with narrower pills it
  // keeps its design place.
  const int after = px(geometry.connection.x) + pillRow->getMeasuredWidth() + px(4);
  params->leftMargin = std::max(px(geometry.statusRow.x), after);
}

void NativeHud::failed(const std::exception& e) {
  // Once per HUD for the same failure; the next step still runs.
  if (recorded_.insert(std::string(typeid(e).name()) + ": " + e.what()).second) {
    FailureLog::record(activity, "game", e);
  }
}

// Builds the key from the account and character current at the time of the call, so characters do
// not share a flag. Account "a", character "7" and name "x" give "character.a.7.x".
std::string NativeHud::preferenceKey(const std::string& name) const {
  return "character." + activity->state().account + "." + activity->state().characterId + "." +
         name;
}

// Without a preference store the flag is simply not kept. apply() returns before the value is
// written to disk.
void NativeHud::storeFlag(const std::string& name, bool value) {
  if (activity->preferences) {
    activity->preferences->edit().putBoolean(preferenceKey(name), value).apply();
  }
}

// --- Target ---------------------------------------------------------------------------

bool NativeHud::targetShown() const {
  if (targetCard && targetCard->getVisibility() == droid::View::VISIBLE) return true;
  return bossBar && bossBar->getVisibility() == droid::View::VISIBLE;
}

// The lower edge of the whole target area in HUD units, including the extra depth the card
// reports. With y 10, height 60 and a depth of 40 it is 110. It does not check that anything is
// shown, so callers ask targetShown first.
float NativeHud::targetBottom() const {
  return geometry.target.y + geometry.target.height + (targetCard ? targetCard->below : 0.0f);
}

// Returns nothing while the list is hidden or has not yet been placed, so a caller cannot mistake
// a default rectangle for a real one.
std::optional<NativeHudGeometry::Bounds> NativeHud::partyListBounds() const {
  if (!partyList || partyList->getVisibility() != droid::View::VISIBLE || !partyList->placement)
    return std::nullopt;
  const NativePartyList::Placement& at = *partyList->placement;
  return NativeHudGeometry::Bounds{at.x, at.y, at.width, at.height};
}

std::optional<NativeHudGeometry::Bounds> NativeHud::bossBarBounds() const {
  if (!bossBar || bossBar->getVisibility() != droid::View::VISIBLE) return std::nullopt;
  const NativeHudGeometry::Bounds& card = geometry.target;
  const float below = targetCard ? targetCard->below : 0.0f;
  // While the card reports extra depth, the bar and the card count as one block with the card's
  // full width.
  if (below > 0) return NativeHudGeometry::Bounds{card.x, card.y, card.width, below + card.height};
  // Alone, the bar is centred in the card's place: a card at x 100, 200 wide, with a bar of 160
  // gives x 120. The height stays that of the card's place, not of the drawn art.
  return NativeHudGeometry::Bounds{card.x + (card.width - bossBar->barWidth) * 0.5f, card.y,
                                   bossBar->barWidth, card.height};
}

// Appends, in screen pixels, the rectangles the HUD covers. The vector is not cleared first, so a
// caller may already have entries in it. Three sources are read in turn: the control layer, other
// layers over it, and the war overlay's painted areas.
void NativeHud::labelCover(std::vector<droid::Rect>& out) const {
  // Inside this method the name hides the HUD's own add functions: it records a rectangle and
  // places nothing.
  const auto add = [&](const droid::View* view) {
    if (view && view == bossBar.get() && content && view->isShown()) {
      // The boss bar from its title down to the last of its parts shown (its
      // track, or the target's line under it), not the empty rest of its box:
      // where it stands, laid out yet or not (the frame that shows it first
      // lays it out after the world has drawn).
      const NativeHudGeometry::Bounds& card = geometry.target;
      const bool info =
          bossBar->infoLabel && bossBar->infoLabel->getVisibility() == droid::View::VISIBLE;
      // With a bar 200 wide, the art ends at 16 + 33 = 49 and the target's line at 16 + 28.5 + 14
      // = 58.5. The cap keeps the cover within the card's place.
      const float height =
          std::min(card.height, info ? bossBar->boxHeight() : bossBar->drawnHeight());
      int at[2] = {0, 0};
      content->getLocationOnScreen(at);
      const int left = at[0] + px(card.x + (card.width - bossBar->barWidth) * 0.5f);
      const int top = at[1] + px(card.y);
      out.emplace_back(left, top, left + px(bossBar->barWidth), top + px(height));
      return;
    }
    // Other views count only once laid out, since before that they have neither a size nor a
    // reliable position.
    if (!view || !view->isShown() || view->getWidth() <= 0 || view->getHeight() <= 0) return;
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    out.emplace_back(at[0], at[1], at[0] + view->getWidth(), at[1] + view->getHeight());
  };
  // The control layer's views (hidden for a spectator, whose layer is); a
  // view as large as the layer would be a layer itself, not something shown.
  if (content) {
    for (int i = 0; i < content->getChildCount(); ++i) {
      const droid::View* child = content->getChildAt(i);
      if (child->getWidth() >= content->getWidth() && child->getHeight() >= content->getHeight())
        continue;
      add(child);
    }
  }
  // What a layer laid over the HUD shows (the tutorial's card and marks).
  for (int i = 0; i < getChildCount(); ++i) {
    // (The war overlay is a view of its own, not a layer of views.)
    const auto* layer = dynamic_cast<const droid::ViewGroup*>(getChildAt(i));
    // The control layer was handled by the loop above; taking it again here would record its views
    // twice.
    if (!layer || layer == content.get() || !layer->isShown()) continue;
    for (int j = 0; j < layer->getChildCount(); ++j) add(layer->getChildAt(j));
  }
  if (guildHud && guildHud->isShown()) {
    int at[2] = {0, 0};
    guildHud->getLocationOnScreen(at);
    // These areas are in HUD units. Left and top round down, right and bottom round up, so a
    // partly covered pixel counts as covered: at a unit of 1.5, 3 to 5 becomes 4 to 8.
    for (const droid::RectF& r : guildHud->painted()) {
      out.emplace_back(at[0] + static_cast<int>(std::floor(r.left * unit)),
                       at[1] + static_cast<int>(std::floor(r.top * unit)),
                       at[0] + static_cast<int>(std::ceil(r.right * unit)),
                       at[1] + static_cast<int>(std::ceil(r.bottom * unit)));
    }
  }
}

// The local choice is cleared first, so both the action and the redraw run with no target
// selected. The redraw reuses the last snapshot instead of waiting for the next one; without a
// snapshot only the action goes out.
void NativeHud::cancelTarget() {
  activity->state().targetId.clear();
  if (sendAction) sendAction("cancelAttack", droid::JSONObject());
  if (activity->state().snapshot) update(activity->state().snapshot);
}

// The timers hold the HUD weakly: one that outlives it runs nothing.
void NativeHud::buildTicks() {
  const std::weak_ptr<NativeHud*> weak = self_;
  // The shared handle owns just a pointer to the HUD. Locking it shows that the destructor has not
  // emptied it, but does not keep the HUD alive, so these timers must run on the thread that
  // destroys the HUD.
  cooldownTick = droid::Runnable([weak] {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* hud = *self;
    // Posted again before the visibility test, so the timer keeps running while the HUD is hidden
    // and the countdowns resume within a tenth of a second of showing again.
    hud->postDelayed(hud->cooldownTick, 100);
    // Only while the countdowns can be seen.
    if (hud->activity->state().gameBuilt.load() &&
        hud->content->getVisibility() == droid::View::VISIBLE && hud->isAttachedToWindow() &&
        hud->windowVisibility == droid::View::VISIBLE) {
      hud->refreshCooldowns();
    }
  });
  fpsTick = droid::Runnable([weak] {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* hud = *self;
    // Posting comes before the work, so a failed reading does not end the timer.
    hud->postDelayed(hud->fpsTick, 1000);
    hud->guard([hud] { hud->updateFps(droid::SystemClock::uptimeMillis()); });
  });
  // Unlike the two timers above, this one does not post itself again here: one run makes one
  // refresh, and it is skipped until the game is built and a snapshot exists.
  statusTick = droid::Runnable([weak] {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* hud = *self;
    if (!hud->activity->state().gameBuilt.load() || !hud->activity->state().snapshot) return;
    hud->guard([hud] { hud->refreshStatus(hud->activity->state().snapshot); });
  });
}

// The profile frame: name, level, the three meters and their texts, and the
// pin label over the hotbar.
void NativeHud::buildProfile() {
  const std::weak_ptr<NativeHud*> weak = self_;
  profileFrame = frame();
  add(profileFrame, geometry.profile);
  nameLabel = autoLabel(12, static_cast<int>(0xFFFFFFFFu));
  levelLabel = autoLabel(12, static_cast<int>(0xFFFFB660u));
  levelLabel->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::RIGHT);
  // Name and level share one line of the frame: the name ends at 81, the level starts at 82 and is
  // aligned right to 124. Both shrink to fit instead of running into each other.
  add(profileFrame.get(), nameLabel, 0, 0, 81, 15);
  add(profileFrame.get(), levelLabel, 82, 0, 42, 15);

  hpMeter = std::make_shared<Meter>(
      this,
      std::vector<int>{static_cast<int>(0xFFFF7063u), static_cast<int>(0xFFDB1219u),
                       static_cast<int>(0xFF780611u)},
      0.5f);
  mpMeter = std::make_shared<Meter>(
      this,
      std::vector<int>{static_cast<int>(0xFF62D4FFu), static_cast<int>(0xFF087BE3u),
                       static_cast<int>(0xFF073575u)},
      0.5f);
  xpMeter = std::make_shared<Meter>(
      this, std::vector<int>{static_cast<int>(0xFFE979FFu), static_cast<int>(0xFFA124EBu)}, 0.5f);
  add(profileFrame.get(), hpMeter, 1, 19, 123, 10);
  add(profileFrame.get(), mpMeter, 1, 33, 123, 10);
  add(profileFrame.get(), xpMeter, 1, 48, 123, 4);

  hpText = autoLabel(9.5f, static_cast<int>(0xFFFFFFFFu));
  mpText = autoLabel(9.5f, static_cast<int>(0xFFFFFFFFu));
  hpText->setGravity(droid::Gravity::CENTER);
  mpText->setGravity(droid::Gravity::CENTER);
  // At least one line of the smallest text high, about the bar's middle.
  const float line = std::max(13.0f, 1.25f * SMALLEST_TEXT / unit);
  add(profileFrame.get(), hpText, 0, 23.5f - line / 2, 124, line);
  add(profileFrame.get(), mpText, 0, 37.5f - line / 2, 124, line);

  pinLabel = label("", 12, static_cast<int>(0xFFFFDD96u), 700);
  pinLabel->setBackgroundColor(static_cast<int>(0xCB25152Bu));
  pinLabel->setGravity(droid::Gravity::CENTER);
  pinLabel->setVisibility(droid::View::GONE);
  const auto& hotbar = geometry.hotbar;
  // The label belongs to the control layer, not the profile frame. It starts 20 units above the
  // hotbar and is 18 high, which leaves a gap of 2.
  add(content.get(), pinLabel, hotbar.x, hotbar.y - 20, hotbar.width, 18);

  profileFrame->setClickable(true);
  profileFrame->setLongClickable(true);
  profileFrame->setOnClickListener([weak](droid::View*) {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* hud = *self;
    hud->guard([hud] {
      // The presence of the key alone decides, whatever its value, and it is looked up at each tap
      // because the player record changes with the snapshots.
      if (hud->activity->state().player().has("collectionAttributes")) {
        if (hud->sendAction) hud->sendAction("profileSkins", droid::JSONObject());
      } else {
        hud->activity->windows().inventory();
      }
    });
  });
  // Returning true consumes the long press, so lifting the finger does not also run the click
  // listener above.
  profileFrame->setOnLongClickListener([](droid::View*) {
    // The game menu opens from here.
    return true;
  });
  // Stands until the first update, which replaces it with a text that also reads out the
  // experience.
  profileFrame->contentDescription = activity->t("hud.open_profile");
}

// The row of connection, frame-rate, bonus and diamond pills.
void NativeHud::buildPills() {
  // Has to come first, because pill() adds each read-out to this row.
  pillRow = activity->row();
  {
    auto background = std::make_shared<droid::GradientDrawable>(
        droid::GradientDrawable::TOP_BOTTOM,
        std::vector<int>{static_cast<int>(0xDA512039u), static_cast<int>(0xD632172Au)});
    background->setCornerRadius(static_cast<float>(px(7)));
    pillRow->setBackground(background);
    auto divider = std::make_shared<droid::GradientDrawable>();
    divider->setColor(static_cast<int>(0x90F4DCC9u));
    // At a unit of 0.7 the design's 0.65 rounds to 0 pixels, so the line is kept at least one
    // pixel wide.
    divider->setSize(std::max(1, px(0.65f)), px(9));
    pillRow->setDivider(divider);
    pillRow->setShowDividers(droid::LinearLayout::SHOW_DIVIDER_MIDDLE);
    pillRow->setDividerPadding(px(3));
    // Only the height is fixed. The width follows the pills, and onMeasure moves the status row
    // out of their way.
    auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
        droid::LayoutParams::WRAP_CONTENT, px(geometry.connection.height), -1);
    params->leftMargin = px(geometry.connection.x);
    params->topMargin = px(geometry.connection.y);
    content->addView(pillRow, params);
  }
  pingPill = pill("hud.ping", geometry.connection.width, static_cast<int>(0xFFFFFFFFu));
  pingPill->setCompoundDrawablePadding(px(2));
  fpsPill = pill("hud.fps", geometry.fps.width, static_cast<int>(0xFFFFFFFFu));
  // No rate is measured before the first tick: the pill says so from the
  // start, never showing an empty half.
  showReading(*fpsPill, fpsText(-1));
  bonusPill = pill("hud.event.bonus", 35, static_cast<int>(0xFFFFCA55u));
  // It shows the event badge, and there is none until the status row has one.
  bonusPill->setVisibility(droid::View::GONE);
  // Whether this pill exists is decided once, from the world at build time. On other worlds
  // diamondsPill stays empty, which is why update tests it.
  if (activity->state().worldDocument && activity->state().worldDocument.has("campfires")) {
    diamondsPill = pill("hud.diamonds", 49, static_cast<int>(0xFFFFFFFFu));
    auto diamond = std::make_shared<droid::BitmapDrawable>(HudArt::diamond(activity));
    // setCompoundDrawables draws at the bounds the picture already has, so they must be set before
    // the call.
    diamond->setBounds(0, 0, px(10), px(10));
    diamondsPill->setCompoundDrawables(diamond, nullptr, nullptr, nullptr);
    diamondsPill->setCompoundDrawablePadding(px(2));
  }
}

void NativeHud::buildMinimap() {
  // The panel outlives a rebuild for a new size on the same world.
  const auto* previous = dynamic_cast<const NativeHud*>(activity->hudControls());
  // The worlds are compared by identity, not content: the panel is kept only for the very same
  // document object. The cast gives null when the activity holds no HUD of this kind.
  if (previous && previous->minimap && activity->state().worldDocument &&
      previous->minimap->worldDocument.identity() == activity->state().worldDocument.identity()) {
    minimap = previous->minimap;
  } else {
    minimap =
        std::make_shared<NativeMinimap>(activity, activity->state().worldDocument, activity->i18n);
  }
  // Also needed for a reused panel, which has to move from the former HUD's layer to this one.
  minimap->place(content.get(), geometry);
}

// Two HUDs on the same world share one panel, and building the second takes it from the first.
// Calling this on the HUD that stays in use brings the panel back; when it is already there
// nothing happens.
void NativeHud::keepMinimap() {
  if (minimap && minimap->getParent() != content.get()) minimap->place(content.get(), geometry);
}

// The mail and events shortcuts.
void NativeHud::buildShortcuts() {
  const std::weak_ptr<NativeHud*> weak = self_;
  mailButton = button("mail", geometry.mail, droid::Runnable([weak] {
                        auto self = weak.lock();
                        if (self && (*self)->sendAction) {
                          (*self)->sendAction("socialView", Json::obj("view", std::string("mail")));
                        }
                      }),
                      activity->t("menu.mail"));
  eventsButton = button("events", geometry.bell, droid::Runnable([weak] {
                          if (const auto self = weak.lock()) (*self)->activity->windows().events();
                        }),
                        activity->t("menu.events"));
  // The list is filled across several build steps: mail and events here, then party, then menu.
  // Moving a step in the constructor changes its order.
  shortcutButtons.push_back(mailButton);
  shortcutButtons.push_back(eventsButton);
}

// The touch pad stands on the HUD itself, hidden; its resets reach it all the same.
void NativeHud::buildPad() {
  pad = std::make_shared<DirectionPad>(this);
  {
    const auto& box = geometry.joystick;
    auto params =
        std::make_shared<droid::FrameLayout::LayoutParams>(px(box.width), px(box.height), -1);
    params->leftMargin = px(box.x);
    params->topMargin = px(box.y);
    // Standing on the HUD and not on the control layer, the pad is unaffected when that layer is
    // hidden, and it draws above it.
    addView(pad, params);
  }
  pad->setVisibility(droid::View::GONE);
}

// The chat button with its unread badge, the bag and the party buttons.
void NativeHud::buildSideButtons() {
  const std::weak_ptr<NativeHud*> weak = self_;
  chatButton = button("chat", geometry.chat, droid::Runnable([this] { this->activity->chat(); }),
                      activity->t("hud.open_chat"));
  chatBadge = countBadge("hud.chat.unread");
  const auto& chat = geometry.chat;
  // The badge overlaps the button's upper right corner: 15 of its 20 units lie over the button's
  // width, 5 stick out to the right and 4 above.
  add(content.get(), chatBadge, chat.x + chat.width - 15, chat.y - 4, 20, 20);

  bagButton = button("bag", geometry.bag, droid::Runnable([weak] {
                       const auto self = weak.lock();
                       if (!self) return;
                       TutorialSteps* tutorial = (*self)->activity->tutorial();
                       // When the tutorial takes the tap as its exercise, the bag window must not
                       // open as well.
                       if (tutorial && tutorial->practice("inventory")) return;
                       (*self)->activity->windows().inventory();
                     }),
                     activity->t("hud.open_bag"));
  partyButton = button("party", geometry.party, droid::Runnable([weak] {
                         if (const auto self = weak.lock()) (*self)->activity->windows().team();
                       }),
                       activity->t("menu.team"));
  shortcutButtons.push_back(partyButton);
}

// The menu, attack, loot and guild buttons.
void NativeHud::buildActionButtons() {
  const std::weak_ptr<NativeHud*> weak = self_;
  menuButton = button("menu", geometry.menu, droid::Runnable([weak] {
                        if (const auto self = weak.lock()) (*self)->activity->windows().menu();
                      }),
                      activity->t("hud.game_menu"));
  shortcutButtons.push_back(menuButton);
  // The tap handler stays the same when update gives this button its cancel look; only the picture
  // and the description change.
  attackButton = button("attack", geometry.attack, droid::Runnable([weak] {
                          auto self = weak.lock();
                          if (self) (*self)->activity->commands().attackSelected();
                        }),
                        activity->t("hud.basic_attack"));
  // The extra face is made just for this class, and the class is read once at build time. For
  // others godFace stays empty, so each later use tests it.
  if (Json::text(activity->state().player(), "classId") == "deus") {
    godFace = std::make_shared<GodAttackFace>(this);
    static_cast<droid::FrameLayout*>(attackButton.get())
        ->addView(godFace, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
  }

  lootButton = std::make_shared<RoundButton>(
      this,
      activity->windows().hudSkin->picture(activity->updater,
                                           "/game-assets/hud-actions/loot-collect.webp"),
      "hud.loot", activity->t("hud.collect_loot"), droid::Runnable([weak] {
        auto self = weak.lock();
        if (self) (*self)->activity->commands().collectLoot();
      }));
  add(lootButton, geometry.loot);
  guildButton =
      std::make_shared<RoundButton>(this, HudArt::guild(activity), "hud.guild",
                                    activity->t("royal.ranking.guild"), droid::Runnable([weak] {
                                      auto self = weak.lock();
                                      if (self && (*self)->sendAction) {
                                        (*self)->sendAction("guildPanel", droid::JSONObject());
                                      }
                                    }));
  add(guildButton, geometry.guild);
}

// The target card and the boss bar.
void NativeHud::buildTargetCards() {
  targetCard = std::make_shared<TargetCard>(this);
  // The card is added before the boss bar, so where the two overlap the bar is on top.
  add(targetCard, geometry.target);
  targetCard->heightPx = px(geometry.target.height);
  // Must exist before the placement below, which reads its width and height from it.
  bossBar = std::make_shared<NativeBossBar>(this);
  {
    const auto& target = geometry.target;
    // Its box ends with its target line, so that a card below it is not
    // under its box.
    add(content.get(), bossBar, target.x + (target.width - bossBar->barWidth) * 0.5f, target.y,
        bossBar->barWidth, std::min(target.height, bossBar->boxHeight()));
  }
}

// The party list and the battle list.
void NativeHud::buildLists() {
  const std::weak_ptr<NativeHud*> weak = self_;
  CommandContext* owner = activity;
  partyList = std::make_shared<NativePartyList::Overlay>(
      activity, activity->i18n, geometry, SocialFont::weight(activity, 700),
      SocialFont::weight(activity, 500), [weak](const std::string& id) {
        auto self = weak.lock();
        if (!self) return;
        NativeHud* hud = *self;
        // The choice is stored locally before the action is sent, so whatever the sender reads
        // from the state already names the new target.
        hud->activity->state().targetId = id;
        if (hud->sendAction) hud->sendAction("selectTarget", Json::obj("targetId", id));
      });
  add(content.get(), partyList, NativePartyList::LEFT, 0, NativePartyList::WIDTH, 0);

  // The battle list places itself; it sees the world view's last frame,
  // the target card and the party list through the HUD, held weakly.
  battleList = std::make_shared<NativeBattleList>(activity, geometry);
  // Captures the activity, not the HUD, and asks for the scene at each call, because there may be
  // none. An empty result tells the list that it has no camera.
  battleList->camera = [owner]() -> std::optional<NativeBattleList::Camera> {
    const WorldView* view = owner->scene();
    if (!view) return std::nullopt;
    return NativeBattleList::Camera{view->cameraX.load(), view->cameraY.load(),
                                    view->tileSize.load(), static_cast<float>(view->getWidth()),
                                    static_cast<float>(view->getHeight())};
  };
  // Gives no edge when neither card nor bar is shown, so that the list does not keep clear of an
  // empty place.
  battleList->targetBottom = [weak]() -> std::optional<float> {
    const auto self = weak.lock();
    if (!self || !(*self)->targetShown()) return std::nullopt;
    return (*self)->targetBottom();
  };
  // A plain pointer without ownership: it is good for immediate use and must not be stored beyond
  // the HUD's life.
  battleList->partyList = [weak]() -> NativePartyList::Overlay* {
    const auto self = weak.lock();
    return self ? (*self)->partyList.get() : nullptr;
  };
  content->addView(battleList, std::make_shared<droid::FrameLayout::LayoutParams>(0, 0, -1));
}

// --- Construction -------------------------------------------------------------------

NativeHud::NativeHud(CommandContext* owner, int width, int height)
    : HudFrame(owner, 0),
      geometry(width, height, owner->getResources().getDisplayMetrics().density),
      unit(geometry.unit),
      activity(owner),
      self_(std::make_shared<NativeHud*>(this)) {
  activity->hudScale = geometry.scale;
  // Every HUD action leaves through the activity's action sender, and the
  // player's target is the one the world scene's selection resolves.
  sendAction = [owner](const std::string& name, const droid::JSONObject& payload) {
    owner->commands().action(name, payload);
  };
  sendActionAfter = [owner](const std::string& name, const droid::JSONObject& payload,
                            droid::Runnable onSuccess) {
    owner->commands().actionAfter(name, payload, std::move(onSuccess));
  };
  targetOf = [](const droid::JSONObject& snapshot, const std::string& key) {
    return TargetSelection::target(snapshot, key);
  };
  // The base class is constructed before the unit is known, so it starts with a reach of 0 and
  // gets the real one here.
  reach = HudFrame::reachAt(unit);

  // Only creates the timers. They are first posted when the HUD is attached to a window.
  buildTicks();
  targetOf = &TargetSelection::target;

  // Every build step below places its views on this layer, so it has to exist before them. Being
  // added first, it also lies beneath the pad and the war overlay.
  content = frame();
  addView(content, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);

  buildProfile();

  buildPills();

  statusRow = activity->row();
  statusRow->setGravity(droid::Gravity::CENTER_VERTICAL);
  statusRow->setTag(droid::Obj(std::string("hud.status")));
  statusRow->setVisibility(droid::View::GONE);
  add(statusRow, geometry.statusRow);

  buildMinimap();

  buildShortcuts();

  buildHotbar();

  buildPad();

  buildSideButtons();

  buildMountSoon();
  buildToggles();
  support(0, geometry.heal);
  support(1, geometry.speed);
  for (int i = 0; i < 5; ++i) {
    const NativeHudGeometry::Bounds* spell[] = {
        &geometry.spell1, &geometry.spell2, &geometry.spell3, &geometry.spell4, &geometry.spell5};
    spells.push_back(std::make_shared<SpellButton>(this, i, *spell[i]));
  }

  buildActionButtons();

  buildTargetCards();

  buildLists();

  buildFloatingSlots(width, height);
  buildMinimapToggles();
  // Over the party and mail buttons and the shortcuts toggle, whichever shows.
  partyMark = countBadge("hud.party.invites");
  // The zero position is provisional; placeMarks moves both marks once the two exist.
  add(content.get(), partyMark, 0, 0, 20, 20);
  mailMark = countBadge("hud.mail.unread");
  add(content.get(), mailMark, 0, 0, 20, 20);
  placeMarks();

  // The guild-war overlay draws above the control layer.
  guildHud = std::make_shared<GuildHud>(this, profileFrame.get());
  addView(guildHud, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);

  // The first fill comes after all the build steps, because update uses the target card, the
  // lists, the minimap and the war overlay without testing that they exist.
  if (activity->state().snapshot) update(activity->state().snapshot);
  placeKeyBadges();
}

NativeHud::~NativeHud() {
  // Nothing queued outlives the HUD, attached or not.
  removeCallbacks(cooldownTick);
  removeCallbacks(fpsTick);
  removeCallbacks(statusTick);
  // From here on the weak handles no longer lock, so a listener or timer that something else still
  // holds does nothing.
  self_.reset();
}

// --- Timers -------------------------------------------------------------------------

void NativeHud::onAttachedToWindow() {
  HudFrame::onAttachedToWindow();
  // The posted timers then repeat by themselves. statusTick is not started here.
  post(cooldownTick);
  post(fpsTick);
}

// Stopping the timers here also keeps a later attach from starting a second chain beside the
// first, which would double the rate of refreshes.
void NativeHud::onDetachedFromWindow() {
  removeCallbacks(cooldownTick);
  removeCallbacks(fpsTick);
  removeCallbacks(statusTick);
  HudFrame::onDetachedFromWindow();
}

// --- Refresh ------------------------------------------------------------------------

void NativeHud::update(const droid::JSONObject& snapshot) {
  // An empty snapshot leaves the HUD as it was; nothing is blanked.
  if (!snapshot) return;
  const droid::JSONObject player = Json::object(snapshot, "player");
  guard([this] { activity->refreshChat(); });

  // A guild-war spectator sees only the war's overlay; nothing else refreshes.
  bool spectating = false;
  // If the test itself fails, the flag stays false and the normal refresh goes on.
  guard([&] { spectating = GuildScene::spectator(player); });
  if (spectating) {
    // A status refresh may still be queued from before the player began to watch; it would refresh
    // a row that is no longer kept up.
    removeCallbacks(statusTick);
    guard([&] { guildHud->accept(player); });
    return;
  }

  guard([this] { refreshToggles(); });
  guard([&] { setPartyInvites(PartyInvitations::count(snapshot)); });

  guard([&] {
    droid::JSONObject target{nullptr};
    // Uses the target named in the snapshot's player record, not the local choice. After
    // cancelTarget the button therefore keeps its cancel look until a snapshot without that target
    // arrives.
    if (targetOf) target = targetOf(snapshot, Json::text(player, "target"));
    const std::string kind = Json::text(target, "kind");
    const bool mode = target && (kind == "player" || kind == "gvg");
    // Pictures and descriptions are set only when the mode flips, not on each snapshot.
    if (mode == cancelMode) return;
    cancelMode = mode;
    if (mode) {
      attackButton->setBackground(activity->windows().hudSkin->pictureImage(
          activity->updater, "/game-assets/hud-cartoon/pvp-cancel.webp"));
      attackButton->contentDescription = activity->t("hud.cancel_attack");
      if (godFace) godFace->setVisibility(droid::View::GONE);
    } else {
      attackButton->setBackground(activity->windows().hudSkin->pictureImage(
          activity->updater, KIT + "hud-btn-attack.webp"));
      attackButton->contentDescription = activity->t("hud.basic_attack");
      if (godFace) godFace->setVisibility(droid::View::VISIBLE);
    }
  });

  guard([&] { targetCard->update(snapshot); });
  guard([&] { partyList->update(snapshot); });
  // Runs after the target card and the party list, because the battle list reads where both of
  // them end and should see this snapshot's state.
  guard([&] { battleList->update(snapshot, partyList.get()); });
  guard([&] { refreshStatus(snapshot); });

  guard([&] {
    const droid::JSONObject pin = Json::object(player, "genesisPin");
    const std::string code = activity->i18n->code();
    // The texts are keyed by language code, except that "pt-BR" is stored under "pt". A language
    // without a text gives an empty string, which hides the label.
    const std::string text = Json::text(pin, code == "pt-BR" ? "pt" : code);
    pinLabel->setText(text);
    pinLabel->setVisibility(text.empty() ? droid::View::GONE : droid::View::VISIBLE);
  });

  guard([&] {
    nameLabel->setText(plaintext::cut(Json::text(player, "name"), plaintext::kNameUnits));
    // A missing player or level reads as level 1, and the value is limited before it is formatted.
    const long long level =
        sane::count(player && player.has("level") ? player.optLong("level", 1) : 1);
    levelLabel->setText(
        droid::jstr::trim(activity->t("hud.profile_name", activity->i18n->integer(level), "")));
  });

  guard([&] {
    // NaN marks a value that was not sent, so the fractions below come out as NaN too instead of a
    // false 0. Only the experience needed has a default: 25 points without it count as 25 of 100.
    const double nan = std::nan("");
    const double hp = number(player, "hp", nan), maxHp = number(player, "maxHp", nan);
    const double mp = number(player, "mp", nan), maxMp = number(player, "maxMp", nan);
    const double exp = number(player, "exp", nan), next = number(player, "nextLevelExp", 100);
    auto& i18n = *activity->i18n;
    // The meters' texts read 0 to nine digits (a missing value 0).
    const auto shown = [&i18n](double value) {
      return i18n.integer(static_cast<long long>(sane::amount(value)));
    };
    // Hit points round up, so 0.4 still reads 1 and not 0. Mana rounds down, so 9.9 reads 9 and
    // never promises a point that is not there.
    hpText->setText(activity->t("hud.meter", shown(std::ceil(hp)), shown(std::ceil(maxHp))));
    mpText->setText(activity->t("hud.meter", shown(std::floor(mp)), shown(std::ceil(maxMp))));
    // Above 1 the maximum is a divisor: 50 of 200 gives 0.25. With a maximum of 1 or less, or
    // none, the value is taken as the fraction itself, so 0.6 stays 0.6 and nothing is divided by
    // zero.
    hpMeter->set(maxHp > 1 ? hp / maxHp : hp);
    mpMeter->set(maxMp > 1 ? mp / maxMp : mp);
    const double x = next > 1 ? exp / next : exp;
    xpMeter->set(x);
    // A missing experience reads as 0 in the text; the bar follows the fraction rule.
    const double percent = std::isfinite(x) ? x * 100 : 0.0;
    const std::string percentText = activity->t("hud.percent", percent);
    xpMeter->contentDescription = percentText;
    profileFrame->contentDescription = activity->t("hud.open_profile") + " · XP " + percentText;
  });

  if (diamondsPill) {
    guard([&] {
      const long long diamonds = sane::count(player ? player.optLong("diamonds", 0) : 0);
      diamondsPill->setText(activity->i18n->integer(diamonds));
    });
  }

  refreshCooldowns();

  // A hidden minimap is skipped to save the work, so after it is shown again it catches up with
  // the next snapshot passed here.
  if (minimap->getVisibility() == droid::View::VISIBLE) guard([&] { minimap->update(snapshot); });

  guard([this] { updateConnection(); });
  guard([&] { guildHud->accept(player); });
}

// Tells whether a screen point lies on a control's design rectangle. It tests the geometry and not
// the views, so a control counts even while its view is hidden.
bool NativeHud::controlAt(float x, float y) const {
  if (!NativeDrag::inside(this, x, y)) return false;
  int at[2] = {0, 0};
  getLocationOnScreen(at);
  const float unit = geometry.unit;
  // Turns screen pixels into HUD units: with the HUD at 100 and a unit of 2, x 150 becomes 25.
  const float u = (x - static_cast<float>(at[0])) / unit;
  const float v = (y - static_cast<float>(at[1])) / unit;
  for (const NativeHudGeometry::Bounds* r : geometry.controls()) {
    // The left and top edges belong to a control, the right and bottom ones do not, so a point on
    // the border of two adjoining controls falls to just one.
    if (r->x <= u && u < r->x + r->width && r->y <= v && v < r->y + r->height) return true;
  }
  return false;
}

// Returns the index in slots, or -1 when the point is on none of them.
int NativeHud::hotbarSlotAt(float x, float y) const {
  // In binding order: a hotbar slot wins over a floating hotkey above it.
  for (size_t i = 0; i < slots.size(); ++i) {
    const auto& slot = slots[i];
    // An empty entry is skipped but keeps its place, so the returned index still matches the
    // binding.
    if (slot && NativeDrag::inside(slot->frame.get(), x, y)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvek
