// The game connection's listener side of the activity: every state message
// is stamped on the connection's thread and handed out on the UI thread in
// one fixed order of named steps; replies run the callbacks of the actions
// they answer; the connection's state, round trip and failures reach the
// HUD and the player.
#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/audio/NativeAudio.h"
#include "game/audio/NativeSoundPolicy.h"
#include "game/character/OriginTitle.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"
#include "game/core/ChatUnread.h"
#include "game/core/EventText.h"
#include "game/core/FeedbackText.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/features/Community.h"
#include "game/features/FeatureWindows.h"
#include "game/features/NativeArena.h"
#include "game/features/NativeGenesis.h"
#include "game/features/NativeHunts.h"
#include "game/features/NativeTutorial.h"
#include "game/features/Shops.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeLoot.h"
#include "game/net/Api.h"
#include "game/pvp/GuildScene.h"
#include "game/screens/NativeTrainingSkills.h"
#include "game/trade/NativeTrade.h"
#include "game/windows/FeatureRouting.h"
#include "game/windows/NativeMail.h"
#include "game/windows/NativeTeam.h"
#include "game/windows/NativeVip.h"

namespace orvek {

namespace {

constexpr int64_t kHudInterval = 100;

// A failure reported by reference, copied with its class name and text, for
// when it is not the exception in flight.
class CapturedFailure : public droid::RuntimeException {
 public:
  explicit CapturedFailure(const std::exception& e)
      : droid::RuntimeException(e.what()), name(FailureLog::className(e)) {}
  const char* javaName() const noexcept override { return name.c_str(); }

  std::string name;
};

// The exception in flight when it is `e` itself, else a copy of `e`.
std::exception_ptr capture(const std::exception& e) {
  if (std::exception_ptr inFlight = std::current_exception()) {
    try {
      std::rethrow_exception(inFlight);
    } catch (const std::exception& thrown) {
      if (&thrown == &e) return inFlight;
    } catch (...) {
    }
  }
  return std::make_exception_ptr(CapturedFailure(e));
}

}  // namespace

// What the steps of one hand-out share.
struct MainActivity::HandOut {
  droid::JSONObject previous{nullptr};
  droid::JSONObject snapshot{nullptr};
  droid::JSONObject message{nullptr};
  int64_t receivedAt = 0;
  int64_t receivedMs = 0;
  bool welcome = false;
  // The message answers the player's own "interact".
  bool interactionReply = false;
  // Where the message's interaction goes.
  InteractionRoute route = InteractionRoute::None;
  // The player's origin title differs from the stored snapshot's.
  bool originChanged = false;
};

namespace {

// The guild war a player takes part in, empty when none.
std::string warId(const droid::JSONObject& player) {
  const droid::JSONObject gvg = player ? player.optJSONObject("gvg") : droid::JSONObject(nullptr);
  return gvg ? gvg.optString("id") : std::string();
}

// Closes the war's own server-built window when it is the open one.
void closeWarWindow(MainActivity& a) {
  if (a.windowKey == "plunder" && a.lastFeature && a.lastFeature.optString("view") == "gvg") {
    a.closeDialog();
  }
}

}  // namespace

// The hand-out's steps; a class of the activity's own, so that each step
// reaches what the activity keeps for itself.
struct MainActivity::Steps {
  using Step = void (*)(MainActivity&, HandOut&);
  struct NamedStep {
    const char* name;
    Step run;
    // Runs for a frame whose snapshot a later one replaced before the UI
    // thread took it: the steps that answer the frame itself.
    bool thin = false;
  };
  static const std::array<NamedStep, 27> kSteps;
};

// The steps in their order.
const std::array<MainActivity::Steps::NamedStep, 27> MainActivity::Steps::kSteps = {{
    {"movement release",
     [](MainActivity& a, MainActivity::HandOut& h) {
       const bool floorChanged =
           h.previous && intOf(Json::object(h.previous, "player"), "floor", 0) !=
                             intOf(Json::object(h.snapshot, "player"), "floor", 0);
       if (floorChanged || h.welcome) {
         a.releaseMovement();
         // A target or an armed ground target of the floor left behind.
         a.targetId.clear();
         a.commands().areaSelection.clear();
       }
       // A guild war's own window does not follow the player off its floor.
       if (floorChanged) closeWarWindow(a);
     }},
    {"origin title",
     [](MainActivity& a, MainActivity::HandOut& h) {
       if (!h.previous || !h.snapshot.has("player")) return;
       const droid::JSONObject before = Json::object(h.previous, "player");
       const droid::JSONObject after = Json::object(h.snapshot, "player");
       // Two states that both lack the title have nothing to compare.
       if (!before.has("originTitle") && !after.has("originTitle")) return;
       try {
         h.originChanged = !OriginTitle::same(before, after);
       } catch (const std::exception& e) {
         // A malformed title counts as unchanged, and is recorded once per
         // text rather than on every state that carries it.
         const std::string text = e.what();
         if (a.originTitleFailures_.count(text) || a.originTitleFailures_.size() >= 16) return;
         a.originTitleFailures_.insert(text);
         FailureLog::record(&a, "game", e);
       }
     }},
    {"guild war",
     [](MainActivity& a, MainActivity::HandOut& h) {
       const droid::JSONObject before =
           h.previous ? Json::object(h.previous, "player") : droid::JSONObject(nullptr);
       const droid::JSONObject after = Json::object(h.snapshot, "player");
       // Joining or leaving a war, turning spectator or back, or being held by
       // the war stops what the player was doing; a war that goes on does not.
       const bool stop = warId(before) != warId(after) ||
                         GuildScene::spectator(before) != GuildScene::spectator(after) ||
                         (GuildScene::locked(after) && !GuildScene::locked(before));
       if (!stop) return;
       a.stopMoving();
       a.targetId.clear();
       a.commands().areaSelection.clear();
       closeWarWindow(a);
     }},
    {"store", [](MainActivity& a, MainActivity::HandOut& h) { a.snapshot = h.snapshot; }},
    {"hunts",
     [](MainActivity& a, MainActivity::HandOut&) {
       if (a.windowKey == "hunts") a.hunts_->update();
     }},
    {"party window", [](MainActivity& a, MainActivity::HandOut&) { NativeTeam::follow(&a); }},
    {"off-screen target",
     [](MainActivity& a, MainActivity::HandOut&) {
       a.commands().dropTargetOffScreen();
       a.commands().approachStep();
     }},
    {"receipt time",
     [](MainActivity& a, MainActivity::HandOut& h) { a.snapshotReceivedAt = h.receivedAt; }},
    {"sound cues",
     [](MainActivity& a, MainActivity::HandOut& h) {
       if (a.audio) a.audio->accept(h.snapshot, h.welcome);
     }},
    {"events",
     [](MainActivity& a, MainActivity::HandOut& h) { a.acceptEvents(h.snapshot, h.welcome); }},
    {"unread reset",
     [](MainActivity& a, MainActivity::HandOut& h) {
       if (!h.welcome) return;
       a.chatUnread_->reset();
       // The world tells again what waits.
       NativeMail::unread.reset();
     }},
    {"unread chat",
     [](MainActivity& a, MainActivity::HandOut& h) {
       const int count = a.chatUnread_->accept(h.snapshot, NativeChatPopover::shownTab(&a));
       if (a.hud_) a.hud_->setChatUnread(count);
     }},
    {"party invitations",
     [](MainActivity& a, MainActivity::HandOut& h) {
       for (const std::string& name : a.partyInvitations_.accept(h.snapshot, h.welcome)) {
         // An invitation is news, no outcome of the player's.
         a.offerFeedback(a.t("main.party.invited_notice", name), false, false,
                         droid::JSONObject(nullptr), true);
       }
     }},
    {"trade", [](MainActivity& a, MainActivity::HandOut& h) { NativeTrade::sync(&a, h.message); }},
    {"vip", [](MainActivity& a, MainActivity::HandOut&) { NativeVip::sync(&a); }},
    {"world",
     [](MainActivity& a, MainActivity::HandOut& h) {
       if (a.worldView_) a.worldView_->accept(h.snapshot, h.welcome, h.receivedMs);
     }},
    {"welcome",
     [](MainActivity& a, MainActivity::HandOut& h) {
       // Forgetting the last viewport makes the next send go out unchanged.
       if (!h.welcome) return;
       a.commands().lastViewport = {0, 0};
       a.commands().sendViewport();
       // The tutorial shows again once the world welcomes the player.
       if (!a.tutorialGuide_) return;
       try {
         a.tutorialGuide_->connected(true);
       } catch (const std::exception& e) {
         FailureLog::record(&a, "game", e);
       }
     }},
    {"action error", [](MainActivity& a, MainActivity::HandOut& h) { a.actionError(h.message); },
     true},
    {"interaction",
     [](MainActivity& a, MainActivity::HandOut& h) {
       const int reply = intOf(h.message, "reply", 0);
       h.interactionReply = reply != 0 && reply == a.commands().pendingInteraction;
       if (h.interactionReply) a.commands().pendingInteraction = 0;
       h.route = a.interactionRoute(h.message, h.interactionReply);
       if (h.route == MainActivity::InteractionRoute::Shop) {
         a.shops_->shop(h.message.optJSONObject("interaction"));
       } else if (h.route == MainActivity::InteractionRoute::Arena) {
         // The open arena window follows what the state says of its master:
         // the frame's own, else a new one the state took in a frame that a
         // later one replaced on its way (such a frame keeps no state).
         droid::JSONObject pushed =
             Json::object(h.message, "state").optJSONObject("interaction");
         if (!pushed && h.snapshot && h.previous) {
           const droid::JSONObject now = h.snapshot.optJSONObject("interaction");
           const droid::JSONObject before = h.previous.optJSONObject("interaction");
           if (now && now.identity() != before.identity()) pushed = now;
         }
         NativeArena::pushed(*a.shops_, pushed);
       }
     },
     true},
    {"genesis",
     [](MainActivity& a, MainActivity::HandOut& h) {
       // A conversation or the journal; a section that is no object is skipped.
       if (!h.message) return;
       if (const droid::JSONObject section = h.message.optJSONObject("genesis")) {
         a.genesis_->genesisWindow(section);
       }
     },
     true},
    {"feature",
     [](MainActivity& a, MainActivity::HandOut& h) {
       if (h.message && h.message.has("feature")) a.feature(Json::object(h.message, "feature"));
     },
     true},
    {"reply callbacks", [](MainActivity& a, MainActivity::HandOut& h) { a.runReply(h.message); },
     true},
    {"inventory",
     [](MainActivity& a, MainActivity::HandOut&) {
       // The stand-alone window first, then one shown beside a window. Each
       // is held while it syncs.
       if (const std::shared_ptr<NativeInventory> window = a.inventoryWindow) window->sync();
       if (const std::shared_ptr<InventoryPanel> beside = a.windowInventory.lock()) beside->sync();
     }},
    {"loot window", [](MainActivity& a, MainActivity::HandOut&) { NativeLoot::follow(&a); }},
    {"mail mark",
     [](MainActivity& a, MainActivity::HandOut&) {
       if (a.hud_) a.hud_->setUnreadLetters(NativeMail::unread.count());
     }},
    {"hud",
     [](MainActivity& a, MainActivity::HandOut&) {
       const int64_t now = droid::SystemClock::uptimeMillis();
       if (now - a.lastHudUpdate_ <= kHudInterval) return;
       a.lastHudUpdate_ = now;
       a.updateHud();
     }},
    {"character board",
     [](MainActivity& a, MainActivity::HandOut& h) {
       if (h.originChanged && a.openDialog && a.openDialog->isShowing() &&
           a.windowKey == "attributes") {
         a.attributes();
       }
     }},
}};

std::vector<std::string> MainActivity::handOutSteps() {
  std::vector<std::string> names;
  names.reserve(Steps::kSteps.size());
  for (const Steps::NamedStep& step : Steps::kSteps) names.emplace_back(step.name);
  return names;
}

// --- On the connection's threads ------------------------------------------------------

void MainActivity::message(droid::JSONObject snapshot, droid::JSONObject message) {
  const int64_t receivedAt = droid::SystemClock::elapsedRealtime();
  const int64_t receivedMs = droid::SystemClock::uptimeMillis();
  // However far behind the UI thread is, only a few states wait for it.
  if (undelivered_.push(std::move(snapshot), std::move(message), receivedAt, receivedMs) &&
      !destroyed) {
    handler.post(stateTaker_);
  }
}

void MainActivity::status(bool connected) {
  ui(droid::Runnable([this, connected] { connectionChanged(connected); }));
}

void MainActivity::latency() {
  ui(droid::Runnable([this] {
    if (hud_ && gameBuilt) hud_->updateConnection();
  }));
}

void MainActivity::error(std::exception_ptr failure) {
  FailureLog::record(this, "connection", failure);
  if (api) toast(api->localizedError(failure), true);
  // The return to the character list clears the notice: the failure is
  // kept for the list's status line.
  ui(droid::Runnable([this, failure] {
    if (gameBuilt) connectionEnd_ = failure;
  }));
}

void MainActivity::failure(const std::exception& e) {
  FailureLog::record(this, "game", e);
  const std::exception_ptr captured = capture(e);
  ui(droid::Runnable([this, captured] {
    const std::string id = characterId;
    stopWorld();
    showStartError(captured, droid::Runnable([this, id] { enterCharacter(id); }));
  }));
}

// --- On the UI thread -------------------------------------------------------------------

void MainActivity::deliverState() {
  // One full state a turn of the loop, so that drawing and input go on
  // between. The thin entries before it (frames whose states later ones
  // replaced) take no turn of their own: their steps run in this one.
  while (!destroyed) {
    bool more = false;
    std::optional<StateQueue::Entry> entry = undelivered_.pop(more);
    if (const size_t dropped = undelivered_.takeDropped()) {
      droid::Log::w("OrvekGame", std::to_string(dropped) + " replaced states dropped unread");
    }
    if (!entry) return;
    if (!entry->thin()) {
      if (more) handler.post(stateTaker_);
      handOut(std::move(entry->snapshot), std::move(entry->message), entry->receivedAt,
              entry->receivedMs, entry->welcome);
      return;
    }
    if (gameBuilt && snapshot) {
      HandOut h;
      h.previous = snapshot;
      h.snapshot = snapshot;
      h.message = std::move(entry->message);
      runSteps(h, true);
    }
    if (!more) return;
  }
}

void MainActivity::handOut(droid::JSONObject snapshot, droid::JSONObject message,
                           int64_t receivedAt, int64_t receivedMs, bool welcome) {
  if (!gameBuilt || !snapshot) return;
  if (!message) message = droid::JSONObject();
  HandOut h;
  h.previous = this->snapshot;
  h.snapshot = std::move(snapshot);
  h.message = std::move(message);
  h.receivedAt = receivedAt;
  h.receivedMs = receivedMs;
  h.welcome = welcome || h.message.optBoolean("welcome", false);
  releaseEntitiesThrough(releases_);
  runSteps(h, false);
  // The state before is let go of off this thread, where this hand-out may
  // hold its last handle: unless the entity index keeps it, which hands
  // over the states it stops keeping itself. (The frame shares its rows
  // with the stored state.)
  if (!entitiesKept(h.previous)) releases_->release(std::move(h.previous));
  // So is the message: the rows of a delta end with it.
  releases_->release(std::move(h.message));
}

void MainActivity::runSteps(HandOut& h, bool thin) {
  for (const Steps::NamedStep& step : Steps::kSteps) {
    if (thin && !step.thin) continue;
    try {
      step.run(*this, h);
    } catch (const std::exception& e) {
      FailureLog::record(this, "game", e);
    } catch (...) {
      FailureLog::record(this, "game", std::current_exception());
    }
  }
}

void MainActivity::updateHud() {
  if (!gameBuilt || !snapshot || !hud_) return;
  hud_->update(snapshot);
  refreshTraining();
  if (tutorialGuide_) tutorialGuide_->sync(false);
  if (deathDue()) FeatureWindows::deathWindow(this);
}

void MainActivity::feature(const droid::JSONObject& message) {
  FeatureRouting::feature(this, *hunts_, rankingSection_, message);
}

void MainActivity::refreshTraining() {
  // Held for the call: a new set of class bonuses reopens the window from
  // inside refresh, and the reopening releases the page.
  const std::shared_ptr<NativeTrainingSkills> page = trainingSkills;
  if (!page || windowKey != "skills") return;
  try {
    page->refresh();
  } catch (const std::exception& e) {
    // Once per page and text: the same fault repeats at every update.
    if (trainingFailures_.page.lock() != page) {
      trainingFailures_.page = page;
      trainingFailures_.texts.clear();
    }
    if (trainingFailures_.texts.insert(e.what()).second) FailureLog::record(this, "game", e);
  }
}

bool MainActivity::deathDue() const {
  const droid::JSONObject self = player();
  if (!self.has("hp") || self.isNull("hp")) return false;
  if (self.optDouble("hp", 0) > 0) return false;
  if (Json::object(self, "gvg").has("id")) return false;
  return windowKey != "death";
}

MainActivity::InteractionRoute MainActivity::interactionRoute(const droid::JSONObject& message,
                                                              bool replyMatched) const {
  const bool showing = openDialog && openDialog->isShowing();
  if (message.has("interaction") && (replyMatched || (npcWindow(windowKey) && showing))) {
    return InteractionRoute::Shop;
  }
  if (windowKey == "arena" && showing) return InteractionRoute::Arena;
  return InteractionRoute::None;
}

void MainActivity::releaseMovement() {
  if (hud_) hud_->resetJoystick();
  commands().moving = false;
  commands().heldDirection = {0, 0};
  commands().heldDirectionKeys.clear();
}

void MainActivity::actionError(const droid::JSONObject& message) {
  if (!message.has("error")) return;
  if (audio) {
    try {
      audio->sound("fail");
    } catch (const std::exception& e) {
      // A cue the metadata lacks stays silent; it is told once.
      if (loggedOnce_.first("cue fail")) droid::Log::w("OrvekGame", e.what());
    }
  }
  std::string text;
  try {
    text = FeedbackText::actionError(message.optString("error"), i18n);
  } catch (const std::exception& e) {
    FailureLog::record(this, "game", e);
    text = t("transport.request_failed");
  }
  queueFeedback(text, true);
}

void MainActivity::runReply(const droid::JSONObject& message) {
  const int reply = intOf(message, "reply", 0);
  if (reply == 0) return;
  droid::Runnable success;
  droid::Runnable failed;
  if (auto found = commands().replySuccess.find(reply); found != commands().replySuccess.end()) {
    success = std::move(found->second);
    commands().replySuccess.erase(found);
  }
  if (auto found = commands().replyError.find(reply); found != commands().replyError.end()) {
    failed = std::move(found->second);
    commands().replyError.erase(found);
  }
  (message.has("error") ? failed : success).run();
}

void MainActivity::acceptEvents(const droid::JSONObject& snapshot, bool welcome) {
  // The server keeps its recent events in every state: each id takes effect
  // once. What the first state or a welcome lists happened before.
  const bool quiet = welcome || !eventsPrimed_;
  eventsPrimed_ = true;
  // A welcome, or community news, brings the community cards up to date.
  bool refresh = welcome;
  const droid::JSONArray events = Json::array(snapshot, "events");
  for (int i = 0; i < events.length(); ++i) {
    const droid::JSONObject row = events.optJSONObject(i);
    if (!row) continue;
    std::string id = row.has("id") ? row.opt("id").toString() : "null";
    if (!takenEvents_.insert(id).second) continue;
    takenOrder_.push_back(std::move(id));
    if (quiet) continue;
    // One malformed row is told and stays taken; the rows after it run.
    if (row.optString("type") == "community") refresh = true;
    try {
      acceptEvent(row);
    } catch (const std::exception& e) {
      FailureLog::record(this, "game", e);
    }
  }
  if (refresh) community_->cards(false);
  constexpr size_t kRemembered = 1000;
  while (takenOrder_.size() > kRemembered) {
    takenEvents_.erase(takenOrder_.front());
    takenOrder_.pop_front();
  }
}

void MainActivity::acceptEvent(const droid::JSONObject& row) {
  const std::string type = row.optString("type");
  if (const droid::JSONObject feedback = row.optJSONObject("feedback")) {
    if (audio) {
      const std::string cue = NativeSoundPolicy::feedback(row, feedback);
      if (!cue.empty()) {
        try {
          audio->sound(cue);
        } catch (const std::exception& e) {
          // A cue the metadata lacks stays silent; it is told once.
          if (loggedOnce_.first("cue " + cue)) droid::Log::w("OrvekGame", e.what());
        }
      }
    }
    const bool failed = feedback.optBoolean("error", false);
    const bool news = EventText::news(row);
    offerFeedback(eventText(droid::Obj(row)), failed, type == "loot" && !failed,
                  feedback.optJSONObject("itemReceipt"), news);
    // A letter that waits or arrives marks the mail until it is read.
    if (type == "mail" && news && !failed) NativeMail::heard(this, row);
  }
  if (type == "broadcast") showBroadcast(eventText(droid::Obj(row)));
}

std::string MainActivity::eventText(const droid::Obj& event) {
  return EventText::eventText(
      event, i18n,
      [this](const std::string& key) {
        if (loggedOnce_.first("event key " + key)) {
          droid::Log::w("OrvekGame", "event text without a translation: " + key);
        }
      },
      state().player().optString("sex"));
}

void MainActivity::connectionChanged(bool connected) {
  if (hud_ && gameBuilt) hud_->updateConnection();
  if (connected) return;
  if (tutorialGuide_) {
    try {
      tutorialGuide_->connected(false);
    } catch (const std::exception& e) {
      FailureLog::record(this, "game", e);
    }
  }
  commands().pendingInteraction = 0;
  commands().replySuccess.clear();
  std::map<int32_t, droid::Runnable> waiting;
  waiting.swap(commands().replyError);
  for (auto& [sequence, callback] : waiting) {
    try {
      callback.run();
    } catch (const std::exception& e) {
      FailureLog::record(this, "game", e);
    }
  }
  releaseMovement();
  if (worldView_) worldView_->resetMotion();
}

}  // namespace orvek
