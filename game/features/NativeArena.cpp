#include "game/features/NativeArena.h"

#include <cstdio>
#include <memory>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/KindLog.h"
#include "game/features/NpcWindow.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

droid::JSONObject NativeArena::received{nullptr};
int64_t NativeArena::receivedAt = 0;

namespace {

constexpr int64_t kTickMs = 1000;

int64_t now() { return droid::SystemClock::elapsedRealtime(); }

// Tells a wrongly typed arena member once per kind (log and failure log).
void told(CommandContext* activity, const std::string& kind, const std::string& what) {
  static KindLog* log = new KindLog("OrvekArena");
  log->skipped(activity, "game", kind, droid::IllegalStateException(what));
}

// Refreshes the duel line once a second until the duel ends or the line
// leaves its window.
struct Tick {
  CommandContext* activity;
  std::weak_ptr<droid::View> line;
  droid::JSONObject duel;
  int64_t base;

  void run() const {
    const std::shared_ptr<droid::View> view = line.lock();
    auto* text = dynamic_cast<droid::TextView*>(view.get());
    if (!text || !view->isAttachedToWindow()) return;
    text->setText(NativeArena::duel(activity, duel, base));
    if (saturatedSub(now(), base) < duel.optLong("endsInMs", 0)) post(view.get());
  }
  void post(droid::View* view) const {
    const Tick next = *this;
    view->postDelayed(droid::Runnable([next] { next.run(); }), kTickMs);
  }
};

// The button that joins or leaves the queue: held off while its action
// waits for the reply, usable again when it is refused or cannot leave.
std::shared_ptr<droid::View> button(CommandContext* activity, const droid::JSONObject& interaction,
                                    const std::string& operation) {
  const std::string entityId = interaction.optString("entityId");
  auto cell = std::make_shared<std::weak_ptr<droid::Button>>();
  auto button = activity->windows().cartoon()->button(
      activity->t("main.arena." + operation), CartoonSkin::Kind::Gold,
      droid::Runnable([activity, cell, entityId, operation] {
        const std::shared_ptr<droid::Button> pressed = cell->lock();
        if (!pressed) return;
        pressed->setEnabled(false);
        const int sent = activity->actions().actionAfter(
            "arena", Json::obj("entityId", entityId, "operation", operation), droid::Runnable(),
            droid::Runnable([cell] {
              if (auto again = cell->lock()) again->setEnabled(true);
            }));
        if (sent == 0) pressed->setEnabled(true);
      }));
  *cell = button;
  button->setTag(droid::Obj("arena." + operation));
  return button;
}

}  // namespace

int64_t NativeArena::left(int64_t ms, int64_t base) {
  const int64_t rest = saturatedSub(saturatedAdd(ms, base), now());
  return rest < 0 ? 0 : rest;
}

std::string NativeArena::duel(CommandContext* activity, const droid::JSONObject& duel,
                              int64_t base) {
  if (!duel) return activity->t("main.arena.duel_none");
  const std::string a = plaintext::cut(duel.optString("a"), plaintext::kNameUnits);
  const std::string b = plaintext::cut(duel.optString("b"), plaintext::kNameUnits);
  const int64_t elapsed = saturatedSub(now(), base);
  const int64_t untilStart = saturatedSub(duel.optLong("startsInMs", 0), elapsed);
  // Both times are shown under a day, whatever the server counts.
  if (untilStart > 0) {
    return activity->t("main.arena.duel_starting", a, b,
                       activity->i18n->integer(ceilSeconds(sane::millis(untilStart))));
  }
  const int64_t rest = sane::millis(saturatedSub(duel.optLong("endsInMs", 0), elapsed));
  const int64_t total = ceilSeconds(rest);
  char clock[48];
  std::snprintf(clock, sizeof clock, "%lld:%02lld", static_cast<long long>(total / 60),
                static_cast<long long>(total % 60));
  return activity->t("main.arena.duel_running", a, b, std::string(clock));
}

void NativeArena::render(CommandContext* activity, const droid::JSONObject& interaction) {
  if (!interaction.has("arena")) {
    throw droid::IllegalStateException("Arena window without its arena state");
  }
  // A member of the wrong type takes its default, told once: an arena state
  // that is no object is an empty one, a registration without its place
  // in the queue shows the place's default; the rest of the window shows.
  droid::JSONObject arena = interaction.optJSONObject("arena");
  if (!arena) {
    arena = droid::JSONObject();
    told(activity, "arena state", "Arena state that is not an object");
  }
  if (!received || received.identity() != interaction.identity()) {
    received = interaction;
    receivedAt = now();
  }
  const int64_t base = receivedAt;
  const bool registered = arena.optBoolean("registered", false);
  if (registered && (!arena.has("position") || arena.isNull("position"))) {
    told(activity, "arena position", "Registered in the arena without a queue position");
  }
  I18n& i18n = *activity->i18n;
  // The server's numbers as a window shows them: times under a day, counts
  // of none or more, the place at most the queue's length.
  const std::string rules = activity->t(
      "main.arena.rules", i18n.integer(sane::seconds(arena.optLong("countdownSeconds", 0))),
      i18n.number(static_cast<double>(sane::seconds(arena.optLong("limitSeconds", 0))) / 60.0));
  auto column =
      NpcWindow::body(activity, interaction, NpcWindow::service(activity, "arena"), rules, false);
  const long long length = sane::count(arena.optLong("queue", 0));
  const std::string queue = i18n.integer(length);
  const droid::JSONObject duelState = arena.optJSONObject("duel");
  const std::string duelText = duel(activity, duelState, base);
  // Out of the queue with a duel of its own, the player is in that duel:
  // the card says the duel alone and offers no queue, which the world
  // refuses while a duel runs.
  const bool dueling = !registered && duelState;
  const std::string status =
      registered
          ? activity->t("main.arena.registered",
                        i18n.integer(sane::used(arena.optLong("position", 0), length)), queue)
          : activity->t("main.arena.unregistered", queue);
  auto caption = dueling ? NpcWindow::caption(activity, duelText, "")
                         : NpcWindow::caption(activity, status, duelText);
  if (!dueling) caption->getChildAt(0)->setTag(droid::Obj(std::string("arena.status")));
  if (caption->getChildCount() > (dueling ? 0 : 1)) {
    const std::shared_ptr<droid::View> line =
        caption->getChildAt(dueling ? 0 : 1)->shared_from_this();
    line->setTag(droid::Obj(std::string("arena.duel")));
    if (duelState) Tick{activity, line, duelState, base}.post(line.get());
  }
  std::shared_ptr<droid::View> side = std::make_shared<droid::View>(activity);
  if (!dueling) side = button(activity, interaction, registered ? "leave" : "join");
  NpcWindow::add(activity, column.get(), NpcWindow::card(activity, caption, side), 14);
  activity->windows().show(plaintext::cut(interaction.optString("name"), plaintext::kNameUnits),
                           activity->scroll(column), "arena");
}

void NativeArena::pushed(Shops& shops, const droid::JSONObject& interaction) {
  if (!interaction || interaction.optString("role") != "arena") return;
  const droid::JSONObject shown = shops.activity->state().interaction;
  if (!shown) return;
  if (shown.optString("entityId") != interaction.optString("entityId")) return;
  shops.shop(interaction);
}

}  // namespace orvek
