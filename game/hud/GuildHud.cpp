/*
 * Keeps the guild-war overlay in step with the player snapshots. accept() compares each snapshot
 * with the stored war, enters, updates or leaves it, and hides or restores the HUD's own minimap
 * and content to suit. setPanels() moves the neighbouring HUD panels by what column() measures, so
 * the war and the panel flags must be stored before it runs. The fade is a small state machine on
 * posted steps, started by beginFade() and moved on by advanceFade(). Steps run through guard()
 * record their failure and let the overlay go on.
 */
#include "game/hud/GuildHud.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>

#include "droid/graphics/shader.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/hud/HudArt.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeBossBar.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudTargetCard.h"
#include "game/hud/NativeMinimap.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

GuildHud::GuildHud(NativeHud* owner, droid::FrameLayout* profileFrame)
    : droid::View(owner->activity),
      hud(owner),
      activity(owner->activity),
      self_(std::make_shared<GuildHud*>(this)) {
  paint.setFlags(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
  paint.setColor(static_cast<int>(0xFF000000u));
  paint.setStyle(droid::Paint::FILL);
  paint.setStrokeWidth(0);
  paint.setStrokeMiter(4);
  paint.setTextSize(12);
  paint.setTextScaleX(1);

  // The fade holds the overlay weakly: a step that outlives it runs nothing.
  const std::weak_ptr<GuildHud*> weak = self_;
  fadeRunnable = droid::Runnable([weak] {
    auto self = weak.lock();
    if (self) (*self)->guard("game", [&] { (*self)->advanceFade(); });
  });

  const auto& geometry = hud->geometry;
  hudWidth = geometry.width;
  hudHeight = geometry.height;

  rankBadge = std::make_shared<droid::ImageView>(activity);
  rankBadge->setScaleType(droid::ImageView::FIT_CENTER);
  rankBadge->setVisibility(droid::View::GONE);
  rankBadge->setTag(droid::Obj(std::string("hud.profile.rank")));
  hud->add(profileFrame, rankBadge, geometry.profile.width + 6, 6, 42, 42);

  // In portrait the panel is centred in the space left of the mail button: with mail.x at 300 it
  // is 290 wide and starts at 5. In landscape it has a fixed width and is centred on the whole
  // HUD.
  if (geometry.portrait) {
    panelWidth = std::min(geometry.mail.x - 10, 322.0f);
    panelX = (geometry.mail.x - panelWidth) * 0.5f;
    panelY = geometry.statusRow.y + geometry.statusRow.height + 3;
  } else {
    panelWidth = 322;
    panelX = (hudWidth - 322) * 0.5f;
    panelY = 13;
  }
  // The gradients are laid out in HUD coordinates, so they can be built only once the panel's
  // place is known.
  headerShader = std::make_shared<droid::LinearGradient>(
      panelX, 0, panelX + panelWidth, 0,
      std::vector<int>{static_cast<int>(0xFF18294Au), static_cast<int>(0xFF21172Eu),
                       static_cast<int>(0xFF351626u), static_cast<int>(0xFF4B1823u)},
      std::vector<float>{0, 0.43f, 0.57f, 1.0f}, droid::Shader::CLAMP);
  badgeShader = std::make_shared<droid::LinearGradient>(
      0, panelY, 0, panelY + 40, static_cast<int>(0xFF442435u), static_cast<int>(0xFF291824u),
      droid::Shader::CLAMP);
  paint.setTextAlign(droid::Paint::CENTER);
  paint.setTypeface(NativeGameplayWindows::font(activity, 700));

  setTag(droid::Obj(std::string("hud.gvg")));
  contentDescription = label("war");
  setVisibility(droid::View::GONE);
}

GuildHud::~GuildHud() {
  removeCallbacks(fadeRunnable);
  // Expires the weak handles held by the fade step and by the cave request's callback, so a late
  // call finds nothing to run on.
  self_.reset();
}

void GuildHud::onDetachedFromWindow() {
  removeCallbacks(fadeRunnable);
  // Also disarms a pending cave request: its callback acts only while the fade is still Hold.
  fade = Fade::None;
  droid::View::onDetachedFromWindow();
}

// A step that throws is cut short, but its caller goes on. Failures are told apart by type and
// message, so one that repeats on each snapshot is recorded once.
void GuildHud::guard(const char* stage, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    // The texts kept are few and short: a server text in a failure message
    // costs no more than a line, and past the bound nothing more is kept.
    if (recorded_.size() <= kRecordedBound &&
        recorded_.insert(FailureLog::cut(std::string(typeid(e).name()) + ": " + e.what(), 160))
            .second) {
      FailureLog::record(activity, stage, e);
    }
  }
}

void GuildHud::unknown(const std::string& what) {
  // Shares the set and its bound with guard(); the prefix keeps these values apart from failure
  // texts.
  if (recorded_.size() > kRecordedBound || !recorded_.insert("unknown: " + what).second) return;
  FailureLog::record(activity, "game", droid::IllegalStateException("Unknown war value: " + what));
}

std::string GuildHud::label(const std::string& key) const { return activity->t("gvg." + key); }

std::string GuildHud::phaseText(const std::string& phase) {
  if (activity->i18n && activity->i18n->has("gvg." + phase)) return label(phase);
  unknown("phase " + phase);
  return phase;
}

std::string GuildHud::two(long long n) {
  // 7 reads "07" and 12 reads "12". Negative numbers are not catered for, which is why time()
  // bounds its input first.
  return n > 9 ? std::to_string(n) : "0" + std::to_string(n);
}

std::string GuildHud::time(long long seconds) {
  // A war's clock reads under a day.
  seconds = sane::seconds(seconds);
  // Minutes are not folded into hours: 3725 seconds read "62:05".
  return two(seconds / 60) + ":" + two(seconds % 60);
}

droid::JSONObject GuildHud::teamOf(long long side) const {
  const droid::JSONArray teams = Json::array(war, "teams");
  // A spectator's side is negative, so it ends here with an empty object whose fields read as
  // their defaults.
  if (side < 0 || side >= static_cast<long long>(teams.length())) return droid::JSONObject();
  const droid::JSONObject team = teams.optJSONObject(static_cast<int>(side));
  return team ? team : droid::JSONObject();
}

// A missing side reads as 0 and counts as taking part.
bool GuildHud::spectating() const { return war && war.optLong("side", 0) < 0; }

// --- Snapshots ----------------------------------------------------------------------

void GuildHud::accept(const droid::JSONObject& player) {
  guard("game", [&] {
    const long long value = player ? Json::object(player, "warStyle").optLong("rank", 0) : 0;
    // Rank 0 means no badge. A value out of range, such as 16, is recorded and also shown as no
    // badge.
    int shown = value >= 1 && value <= kMaxRank ? static_cast<int>(value) : 0;
    if (value != 0 && shown == 0) unknown("rank " + std::to_string(value));
    // Leaves only this badge step; the war part below still runs.
    if (shown == rank) return;
    rank = shown;
    if (rank != 0) {
      // The badges stand in one column, 96 apart: rank 3 is cut at y = 2688.
      rankBadge->setImageBitmap(
          HudArt::crop(activity, HudArt::kWarSheet, 672, 2400 + 96 * rank, 96, 96));
    }
    rankBadge->setVisibility(rank != 0 ? droid::View::VISIBLE : droid::View::GONE);
  });

  const droid::JSONObject g = Json::object(player, "gvg");
  if (g.length() > 0 && g.has("id")) {
    const long long x = player.optLong("x", 0), y = player.optLong("y", 0);
    // Compares the object itself and not its content, so a new gvg object goes on even if it reads
    // the same. The position counts too, since a step on the map needs a redraw.
    if (war && g.identity() == war.identity() && x == selfX && y == selfY) return;
    if (!war) {
      ++artDecodes;
      // Each picture has its own guard, so one that fails to load stops neither the other nor the
      // entry into the war.
      guard("game", [&] { mapArt = HudArt::sheet(activity, HudArt::kWarMap); });
      guard("game", [&] { strip = HudArt::crop(activity, HudArt::kWarSheet, 0, 3936, 768, 96); });
      hud->minimap->setVisibility(droid::View::GONE);
      hud->mapToggle->setVisibility(droid::View::GONE);
      hud->refreshMinimapShortcuts();
      setVisibility(droid::View::VISIBLE);
    }
    const long long side = g.optLong("side", 0);
    bool fresh = true, caveFlipped = false;
    if (war) {
      const long long stored = war.optLong("side", 0);
      // Fresh means starting over: another war, a change between player and spectator, or the
      // result phase, where each snapshot that gets this far closes the panels again. Moving from
      // side 0 to side 1 is not fresh.
      fresh = Json::text(war, "id") != Json::text(g, "id") || (stored < 0) != (side < 0) ||
              Json::text(g, "phase") == "result";
      if (!fresh) caveFlipped = war.optBoolean("inCave", false) != g.optBoolean("inCave", false);
    }
    // Stored after the comparisons above, which need the old war, and before setPanels, which
    // reads the new one.
    war = g;
    selfX = x;
    selfY = y;
    if (fresh) {
      beginFade(Fade::None);
      hud->content->setVisibility(side < 0 ? droid::View::INVISIBLE : droid::View::VISIBLE);
      bigMap = false;
      pingKind = 0;
      setPanels(false, false);
    } else if (caveFlipped && fade == Fade::Hold) {
      // The changed flag shows that the move has happened, so the black opens now instead of
      // waiting out its hold.
      beginFade(Fade::In);
    }
    ++redraws;
    invalidate();
    return;
  }
  if (!war) return;
  beginFade(Fade::None);
  // Cleared before setPanels below, which then returns the HUD's panels to a zero offset.
  war = droid::JSONObject(nullptr);
  strip.reset();
  mapArt.reset();
  bigMapArt.reset();
  board_.reset();
  boardArt_.reset();
  stamps.reset();
  hud->content->setVisibility(droid::View::VISIBLE);
  setVisibility(droid::View::GONE);
  hud->minimap->setVisibility(droid::View::VISIBLE);
  hud->mapToggle->setVisibility(droid::View::VISIBLE);
  hud->refreshMinimapShortcuts();
  setPanels(false, false);
}

void GuildHud::setPanels(bool panels, bool treasury) {
  panelsOpen = panels;
  treasuryOpen = panels && treasury;
  const bool portrait = hud->geometry.portrait;
  // The card and the boss bar stand below the score bar; the open panels
  // hold them out of sight rather than push them down over the world.
  const int dy = war ? hud->px(portrait ? 46 : 51) : 0;
  hud->targetCard->setTranslationY(static_cast<float>(dy));
  hud->bossBar->setTranslationY(static_cast<float>(dy));
  const bool held = war && panelsOpen;
  // Acts only when the hold changes. Views that are GONE are skipped, or ending the hold would
  // bring up a card that had nothing to show.
  if (held != hud->targetHeld) {
    hud->targetHeld = held;
    for (droid::View* view : {static_cast<droid::View*>(hud->targetCard.get()),
                              static_cast<droid::View*>(hud->bossBar.get())}) {
      if (view->getVisibility() == droid::View::GONE) continue;
      view->setVisibility(held ? droid::View::INVISIBLE : droid::View::VISIBLE);
    }
  }
  if (portrait) {
    // The party and battle lists beside the panels go down below them.
    const float below = treasuryOpen ? 245 : panelsOpen ? 126 : 46;
    const int push = war ? hud->px(below) : 0;
    hud->battleList->setGuildOffset(push, hud->partyList.get());
    hud->partyList->setTranslationY(static_cast<float>(push));
  }
  // The battle list keeps clear of the panel column as it now stands.
  if (war) {
    const droid::RectF c = column();
    hud->battleList->setGuildPanel(hud->px(c.left), hud->px(c.right), hud->px(c.bottom),
                                   hud->partyList.get());
  } else {
    hud->battleList->setGuildPanel(0, 0, 0, hud->partyList.get());
  }
}

droid::RectF GuildHud::column() const {
  const bool watching = spectating();
  const float top = watching ? 13.0f : panelY;
  // With panelY at 13, a player's column ends at 56 when closed, 132 with the panels and 254 with
  // the treasury.
  float bottom = treasuryOpen ? panelY + 241
                 : panelsOpen ? top + (watching ? 89.0f : 119.0f)
                              : top + 43;
  droid::RectF out(panelX - 2, top - 3, panelX + panelWidth + 2, bottom);
  if (watching && Json::text(war, "phase") != "result") out.unionWith(exitButton());
  return out;
}

// --- Fade ---------------------------------------------------------------------------

void GuildHud::beginFade(Fade state) {
  // Dropping the pending step first keeps a single one in the queue; a leftover could end the new
  // state early.
  removeCallbacks(fadeRunnable);
  fade = state;
  fadeStart = droid::SystemClock::uptimeMillis();
  // Hold posts one step after 3000 ms, its longest stay; Out and In post one per frame, and None
  // posts nothing.
  if (state != Fade::None) postDelayed(fadeRunnable, state == Fade::Hold ? 3000 : 16);
  invalidate();
}

void GuildHud::advanceFade() {
  const int64_t elapsed = droid::SystemClock::uptimeMillis() - fadeStart;
  switch (fade) {
    case Fade::None:
      return;
    case Fade::Out: {
      if (elapsed < 180) {
        postDelayed(fadeRunnable, 16);
        invalidate();
        return;
      }
      // Hold begins before the request goes out, because an unsent one calls reopen at once and
      // that acts only in Hold. The start time read below then marks this very hold.
      beginFade(Fade::Hold);
      // An error answer or an unsent request clears the screen at once,
      // unless a newer fade has begun meanwhile.
      const std::weak_ptr<GuildHud*> weak = self_;
      const int64_t held = fadeStart;
      auto reopen = [weak, held] {
        auto self = weak.lock();
        if (!self) return;
        GuildHud* view = *self;
        if (view->fade == Fade::Hold && view->fadeStart == held) view->beginFade(Fade::In);
      };
      // The first callback is empty: after a successful request the black opens when accept() sees
      // inCave change.
      const int sent = activity->actions().actionAfter("gvg", Json::obj("op", "cave"),
                                                       droid::Runnable(), droid::Runnable(reopen));
      if (sent == 0) reopen();
      return;
    }
    case Fade::Hold:
      // No elapsed check is needed, as this step runs only when the hold's full delay is over.
      beginFade(Fade::In);
      return;
    case Fade::In:
      if (elapsed >= 220) {
        beginFade(Fade::None);
      } else {
        postDelayed(fadeRunnable, 16);
        invalidate();
      }
      return;
  }
}

}  // namespace orvek
