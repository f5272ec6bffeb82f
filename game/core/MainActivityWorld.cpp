// Entering and leaving the world: from the first presented state to a built
// game with its connection, and back to the character list.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/content/assets.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/audio/NativeAudio.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/GameFrame.h"
#include "game/core/MainActivity.h"
#include "game/core/NativeLoading.h"
#include "game/core/NativeStartError.h"
#include "game/diag/FailureLog.h"
#include "game/diag/StoredSetting.h"
#include "game/features/NativeTutorial.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/login/LoginUI.h"
#include "game/net/Api.h"
#include "game/net/GameSocket.h"
#include "game/net/GameTerrain.h"
#include "game/net/Protocol2.h"
#include "game/social/BroadcastBanner.h"
#include "game/trade/NativeTrade.h"
#include "game/world/Terrain.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

constexpr const char* kTag = "MainActivity";
constexpr long long kViewportSettleMs = 200;
constexpr int kDefaultCamera = 2;

// The per-character preference key of a setting.
std::string characterKey(const MainActivity& activity, const std::string& name) {
  return "character." + activity.account + "." + activity.characterId + "." + name;
}

// A stored setting of the wrong type is recorded and forgotten, one out of
// range is put back to its default and logged, so that one bad value never
// keeps a player out of the world.
int storedInt(MainActivity& activity, const std::string& key, int fallback, int low, int high) {
  const int value = StoredSetting::number(&activity, *activity.preferences, key, fallback);
  if (value >= low && value <= high) return value;
  droid::Log::w(kTag, "Stored setting " + key + " was invalid and is reset");
  activity.preferences->edit().putInt(key, fallback).apply();
  return fallback;
}

}  // namespace

void MainActivity::begin(droid::JSONObject first) {
  NativeLoading::show(this);
  // The game connection's first full state holds about the rows of this
  // one: the memory of its tree is made ready now, before the terrain's
  // task on the same worker and so before the connection, so that its
  // decode on the connection's new thread waits on no new page.
  const auto rows = static_cast<std::size_t>(std::max(Json::array(first, "entities").length(), 0));
  loader.execute(droid::Runnable([rows] { droid::readyJsonMemory(rows * kStateRowBytes); }));
  snapshot = first;
  snapshotReceivedAt = droid::SystemClock::elapsedRealtime();
  request("/api/game/world", droid::JSONObject(nullptr),
          [this, first](droid::JSONObject reply, std::exception_ptr failure) {
            const droid::Runnable retry([this, first] { begin(first); });
            if (failure) {
              FailureLog::record(this, "world", failure);
              showStartError(failure, retry);
              return;
            }
            worldDocument = reply;
            syncTerrain(first, retry);
          });
}

void MainActivity::syncTerrain(droid::JSONObject first, droid::Runnable retry) {
  // The terrain file of the first state may still have to be fetched: that
  // happens on `loader`, never on the UI thread, and the game is built once
  // the map holds its tiles.
  std::weak_ptr<MainActivity> weak = sharedActivity();
  const std::shared_ptr<Updater> store = updater;
  const droid::JSONObject map = Json::object(first, "map");
  loader.execute(droid::Runnable([weak, store, first, map, retry] {
    std::shared_ptr<MainActivity> self = weak.lock();
    if (!self || self->destroyed) return;
    MainActivity* activity = self.get();
    droid::JSONObject resolved = Json::copy(map);
    std::exception_ptr failure;
    try {
      Terrain::install(store);
      Terrain::resolve(resolved);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    activity->ui(droid::Runnable([activity, first, resolved, retry, failure]() mutable {
      if (failure) {
        FailureLog::record(activity, "world", failure);
        activity->showStartError(failure, retry);
        return;
      }
      if (first.has("map")) first.put("map", droid::Obj(resolved));
      activity->enterWorld(first);
    }));
  }));
}

void MainActivity::enterWorld(droid::JSONObject first) {
  if (!buildGame()) return;
  socket = std::make_shared<GameSocket>(api, this);
  try {
    worldView_->accept(first);
  } catch (const std::exception& e) {
    // A first state the world cannot show is a failed game.
    failure(e);
    return;
  }
  worldView_->paused = !resumed_;
  if (!resumed_ && audio) audio->pause();
  resumeStore().edit().putBoolean("playing", true).apply();
  socket->start();
}

bool MainActivity::buildGame() {
  gameBuilt = true;

  // A player that cannot be made (or fails on the first state) is recorded,
  // and the world is entered without sound.
  try {
    if (audio) audio->close();
    audio.reset();
    droid::AssetManager assets = getAssets();
    audio = std::make_shared<NativeAudio>(assets, *preferences, droid::File(getFilesDir()));
    audio->accept(snapshot, true);
    if (resumed_) audio->sound("login");
  } catch (const std::exception&) {
    FailureLog::record(this, "game", std::current_exception());
    if (audio) audio->close();
    audio.reset();
  }

  cameraStep = storedInt(*this, characterKey(*this, "camera"), kDefaultCamera, 1, 4);

  // The hotkey slots of the character (the command layer's reading rules).
  commands().loadSlots();
  // A new tutorial from the stored "tutorialDone", the earlier one dropped.
  tutorialGuide_.reset();
  tutorialGuide_ = std::make_shared<NativeTutorial>(this);

  contentFrame =
      std::make_shared<GameFrame>(this, std::static_pointer_cast<ChatHost>(sharedActivity()));
  try {
    worldView_ = std::make_shared<WorldView>(this, updater, catalog, worldDocument, this);
  } catch (const std::exception& e) {
    failure(e);
    return false;
  }
  {
    // A long press on a ground item drags it; every other touch goes on to
    // the world view's own taps.
    std::weak_ptr<MainActivity> weak = sharedActivity();
    worldView_->setOnTouchListener([weak](droid::View* view, droid::MotionEvent& event) {
      const std::shared_ptr<MainActivity> self = weak.lock();
      return self && self->commands().groundTouch(view, event);
    });
  }
  {
    // The open window, the open chat, a broadcast on screen and what the
    // HUD shows (its bars, cards, controls, the battle list and the war's
    // panels) cover the world's labels: none is drawn through them.
    std::weak_ptr<MainActivity> weak = sharedActivity();
    worldView_->labelCover = [weak](std::vector<droid::Rect>& out) {
      const std::shared_ptr<MainActivity> self = weak.lock();
      if (!self) return;
      const auto add = [&out](const droid::View* view) {
        if (!view || !view->isShown() || view->getWidth() <= 0 || view->getHeight() <= 0) return;
        int at[2] = {0, 0};
        view->getLocationOnScreen(at);
        out.emplace_back(at[0], at[1], at[0] + view->getWidth(), at[1] + view->getHeight());
      };
      if (self->openDialog && self->openDialog->isShowing())
        add(self->openDialog->getWindow()->getDecorView());
      if (const auto chat = NativeChatPopover::open(self.get())) add(chat->root.get());
      add(self->notifier_.banner.get());
      if (self->hud_) self->hud_->labelCover(out);
    };
  }
  worldView_->genesisIndicators =
      StoredSetting::flag(this, *preferences, characterKey(*this, "genesisIndicators"), true);
  worldView_->cameraStep = cameraStep;
  worldView_->frameRate(storedInt(*this, "fps", 60, INT_MIN, INT_MAX));
  contentFrame->addView(
      worldView_, std::make_shared<droid::FrameLayout::LayoutParams>(
                      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1));
  // A change of the world view's size tells the server the new viewport
  // once the size has stayed for 200 ms.
  worldView_->addOnLayoutChangeListener(
      [this](droid::View*, int l, int t, int r, int b, int ol, int ot, int oright, int ob) {
        if (r - l == oright - ol && b - t == ob - ot) return;
        if (commands().viewportSettled.empty()) return;
        // Through the activity's own queue, which its end empties: the view
        // may outlive the activity.
        handler.removeCallbacks(commands().viewportSettled);
        handler.postDelayed(commands().viewportSettled, kViewportSettleMs);
      });
  setContentView(contentFrame);
  screenRoot.reset();
  // The HUD is built on the next loop turn, for the frame's laid-out size,
  // and again whenever that size changes.
  watchHud(contentFrame);
  return true;
}

void MainActivity::enterCharacter(const std::string& id) {
  characterId = id;
  droid::JSONObject body;
  body.put("characterId", id);
  request("/api/game/start", body, [this, id](droid::JSONObject reply, std::exception_ptr failure) {
    const droid::Runnable retry([this, id] { enterCharacter(id); });
    if (failure) {
      FailureLog::record(this, "start", failure);
      showStartError(failure, retry);
      return;
    }
    // Any failure of the reply (also a malformed state) is a failed start,
    // never the end of the process.
    try {
      begin(Protocol2::received(reply));
    } catch (const std::exception&) {
      const std::exception_ptr caught = std::current_exception();
      FailureLog::record(this, "start", caught);
      showStartError(caught, retry);
    }
  });
}

void MainActivity::stopWorld() {
  connectionEnd_ = nullptr;
  endWindowCalls();
  NativeChatPopover::forget(this);
  resumeStore().edit().remove("playing").apply();
  clearFeedback();
  notifier_.release();
  if (audio) {
    audio->close();
    audio.reset();
  }
  commands().controller->releaseAll();
  commands().controller->stopWalking();
  stopMoving();
  gameBuilt = false;
  if (tutorialGuide_) tutorialGuide_->connected(false);
  hudScale = 1.0f;
  if (socket) {
    socket->close();
    socket.reset();
  }
  undelivered_.clear();
  // Outside the world no terrain is resolved on the UI thread: the next entry
  // fetches its terrain on `loader` and installs the loader again.
  GameTerrain::install(nullptr);
  if (worldView_) worldView_->paused = true;
  handler.removeCallbacks(commands().viewportSettled);
  NativeTrade::clear(this);
  closeDialog();
}

void MainActivity::characters() {
  request("/api/game/leave", droid::JSONObject(),
          [this](droid::JSONObject, std::exception_ptr failure) {
            if (failure) {
              toast(api->localizedError(failure), true);
              return;
            }
            stopWorld();
            accountUI()->showCharacters();
          });
}

void MainActivity::disconnected(GameSocket* which) {
  ui(droid::Runnable([this, which] {
    if (!gameBuilt || which != socket.get()) return;
    const std::exception_ptr why = std::exchange(connectionEnd_, nullptr);
    stopWorld();
    accountUI()->showCharacters(why);
  }));
}

void MainActivity::showStartError(std::exception_ptr failure, droid::Runnable retry) {
  NativeStartError::show(this, api->localizedError(failure), std::move(retry));
}

}  // namespace orvek
