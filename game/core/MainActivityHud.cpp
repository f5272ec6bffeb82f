// The HUD's life in the world: one HUD per size of the content frame, a
// rebuild after layout changes that change the size, and the open window
// rendered again after a rebuild that was asked for.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "droid/view/view_misc.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/features/FeatureWindows.h"
#include "game/features/NativeHunts.h"
#include "game/features/Shops.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeHud.h"
#include "game/input/NativeBindingPicker.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeLoot.h"
#include "game/screens/CharacterEditor.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeGameMenu.h"
#include "game/windows/NativeSettingsWindow.h"
#include "game/windows/NativeSkillsBook.h"

namespace orvek {

namespace {

// A size whose HUD build failed is laid out again this long after, at most
// this many times in a row; later layout passes still try it.
constexpr long long kHudRetryMs = 250;
constexpr int kHudRetries = 5;

// Whether the frame still is the activity's content frame at the size a
// check saw, and that size still has no HUD.
bool stillNew(const MainActivity& activity, const droid::FrameLayout* frame, int width,
              int height) {
  return activity.contentFrame.get() == frame && frame->getWidth() == width &&
         frame->getHeight() == height &&
         (width != activity.hudWidth || height != activity.hudHeight);
}

// One step of putting a HUD in place: its failure is recorded and the steps
// after it still run.
void guardStep(MainActivity& activity, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    FailureLog::record(&activity, "game", e);
  }
}

}  // namespace

void MainActivity::watchHud(const std::shared_ptr<droid::FrameLayout>& frame) {
  if (!frame) return;
  // A new frame has no HUD at any size, the last HUD's size too: whichever
  // of its first layout and the build posted here runs first, one builds.
  hudWidth = 0;
  hudHeight = 0;
  // The activity outlives its content frame, so the listener may hold it as
  // a plain pointer; the frame itself is held weakly. Every layout pass of
  // the window looks at the frame's size, not only a pass that changed it:
  // a size whose build failed is tried again at the next pass.
  const std::weak_ptr<droid::FrameLayout> weak = frame;
  // A frame that is no longer the content frame takes its listener away,
  // found by the identity of its own callable (as requestWindowReflow's).
  auto identity = std::make_shared<const void*>(nullptr);
  const droid::Runnable listener([this, weak, identity] {
    std::shared_ptr<droid::FrameLayout> current = weak.lock();
    if (destroyed) return;
    if (!current || contentFrame != current) {
      if (contentFrame) {
        std::erase_if(contentFrame->getViewTreeObserver().globalLayoutListeners,
                      [&](const droid::Runnable& r) { return r.identity() == *identity; });
      }
      return;
    }
    const int width = current->getWidth();
    const int height = current->getHeight();
    if (width <= 0 || height <= 0 || !stillNew(*this, current.get(), width, height)) return;
    // Only the size that stays builds: a later layout of another size
    // makes this check find a different frame size and do nothing.
    current->post(droid::Runnable([this, weak, width, height] {
      std::shared_ptr<droid::FrameLayout> held = weak.lock();
      if (destroyed || !held || !stillNew(*this, held.get(), width, height)) return;
      buildHud(width, height);
    }));
  });
  *identity = listener.identity();
  frame->getViewTreeObserver().addOnGlobalLayoutListener(listener);
  frame->post(droid::Runnable([this, weak] {
    std::shared_ptr<droid::FrameLayout> held = weak.lock();
    if (destroyed || !held) return;
    buildHud(held->getWidth(), held->getHeight());
  }));
}

void MainActivity::buildHud(int width, int height) {
  if (width <= 0 || height <= 0 || !gameBuilt || !contentFrame) return;
  // The old HUD stays until the new one stands: a build that fails leaves it
  // on screen and the size without a HUD, so that the next layout pass tries
  // again. It is still the activity's while the new one is made, so that the
  // new one takes its minimap over (its zoom with it).
  std::shared_ptr<NativeHud> old = hud_;
  const float oldScale = hudScale;
  std::shared_ptr<NativeHud> built;
  try {
    built = std::make_shared<NativeHud>(this, width, height);
  } catch (const std::exception& e) {
    FailureLog::record(this, "game", e);
  }
  if (built && standHud(built)) {
    // The size has its HUD only once that HUD stands in the frame.
    hudWidth = width;
    hudHeight = height;
    hudFailures_ = 0;
    hudFailedSize_ = {0, 0};
    old.reset();
    guardStep(*this, [this] { updateHud(); });
    guardStep(*this, [this] { commands().attachKeybinds(); });
  } else {
    hud_ = std::move(old);
    hudScale = oldScale;
    // A build that took the minimap over and then failed gives it back.
    if (hud_) guardStep(*this, [this] { hud_->keepMinimap(); });
    retryHud(width, height);
  }
  // The notice and the banner stand over the new HUD.
  if (hud_) {
    notifier_.reflow({contentFrame.get(), &hud_->geometry, hud_->targetShown(),
                      hud_->bossBarBounds(), hud_->partyListBounds()});
  }
  // A window that was closed or replaced since the request is not rendered
  // again; the request is used up either way.
  std::string key;
  key.swap(reflowKey_);
  if (!key.empty() && covered() && key == windowKey) {
    try {
      reflowWindow(key);
    } catch (const std::exception& e) {
      FailureLog::record(this, "game", e);
    }
  }
}

bool MainActivity::standHud(const std::shared_ptr<NativeHud>& built) {
  // A walk under way stops with the old controls; a failure there keeps no
  // HUD out.
  if (hudView_) guardStep(*this, [this] { stopMoving(); });
  // The frame-rate pill samples the world view while there is one.
  built->frameSource = [this] {
    if (!worldView_) return NativeHud::FrameSource{};
    return NativeHud::FrameSource{worldView_.get(), &worldView_->paused,
                                  &worldView_->framesPublished};
  };
  // The battle list's creatures are drawn from their idle frames.
  built->battleList->portraitOf = [this](const droid::JSONObject& entity) {
    return actorPortrait(entity);
  };
  const auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1);
  try {
    hud_ = built;
    if (hudView_) contentFrame->removeView(hudView_.get());
    contentFrame->addView(built, params);
    hudView_ = built;
    return true;
  } catch (const std::exception& e) {
    FailureLog::record(this, "game", e);
  }
  // The new HUD did not get in: it leaves, and the old one stands again.
  guardStep(*this, [&] {
    if (built->getParent()) contentFrame->removeView(built.get());
    if (hudView_ && !hudView_->getParent()) contentFrame->addView(hudView_, params);
  });
  return false;
}

void MainActivity::retryHud(int width, int height) {
  // Not left to whatever next lays the frame out (a quiet world may not for
  // a long while): the frame's own layout pass builds the size again.
  if (hudFailedSize_ != std::make_pair(width, height)) {
    hudFailedSize_ = {width, height};
    hudFailures_ = 0;
  }
  if (++hudFailures_ > kHudRetries) return;
  if (hudRetry_.empty()) {
    hudRetry_ = droid::Runnable([this] {
      if (!destroyed && gameBuilt && contentFrame) contentFrame->requestLayout();
    });
  }
  handler.removeCallbacks(hudRetry_);
  handler.postDelayed(hudRetry_, kHudRetryMs);
}

void MainActivity::requestWindowReflow(const std::string& key) {
  reflowKey_ = key;
  if (!contentFrame) return;
  // A one-shot listener: on its first pass it removes itself, found by the
  // identity of its own callable. The observer runs a copy of its list, so
  // the callable stays alive until that pass is over.
  auto identity = std::make_shared<const void*>(nullptr);
  const droid::Runnable listener([this, identity] {
    if (contentFrame) {
      std::erase_if(contentFrame->getViewTreeObserver().globalLayoutListeners,
                    [&](const droid::Runnable& r) { return r.identity() == *identity; });
    }
    if (gameBuilt && contentFrame) buildHud(contentFrame->getWidth(), contentFrame->getHeight());
  });
  *identity = listener.identity();
  contentFrame->getViewTreeObserver().addOnGlobalLayoutListener(listener);
  contentFrame->requestLayout();
}

void MainActivity::reflowWindow(const std::string& key) {
  // Each window renders itself again through its own operation, and joins
  // this table with its window. A key without an entry does nothing.
  using Renderer = void (*)(MainActivity&);
  // The windows that a feature message built are built again from the last one.
  static const Renderer feature = [](MainActivity& a) {
    if (a.lastFeature) a.feature(a.lastFeature);
  };
  static const std::unordered_map<std::string, Renderer> renderers = {
      {"skills", [](MainActivity& a) { NativeSkillsBook::skills(&a); }},
      {"settings", [](MainActivity& a) { NativeSettingsWindow::settings(&a); }},
      {"binding-list", [](MainActivity& a) { NativeSettingsWindow::bindingEditor(&a); }},
      {"appearance", [](MainActivity& a) { CharacterEditor::open(&a); }},
      {"attributes", [](MainActivity& a) { a.attributes(); }},
      {"hunts", [](MainActivity& a) { a.hunts_->show(); }},
      {"shop", [](MainActivity& a) { a.shops_->renderShop(); }},
      {"merchants", [](MainActivity& a) { a.merchants(); }},
      {"team", [](MainActivity& a) { a.team(); }},
      {"events", [](MainActivity& a) { a.events(); }},
      {"community", [](MainActivity& a) { NativeGameMenu::reopenCommunity(&a); }},
      {"pass", [](MainActivity& a) { FeatureWindows::pass(&a); }},
      {"death", [](MainActivity& a) { FeatureWindows::deathWindow(&a); }},
      {"ranking", feature},
      {"mail", feature},
      {"plunder", feature},
      {"inventory", [](MainActivity& a) { NativeInventory::open(&a); }},
      {"loot", [](MainActivity& a) { NativeLoot::open(&a, a.lootBag); }},
      {"binding",
       [](MainActivity& activity) {
         if (activity.commands().bindingSlot >= 0) NativeBindingPicker::reflow(&activity);
       }},
  };
  const auto found = renderers.find(key);
  if (found != renderers.end()) found->second(*this);
}

}  // namespace orvek
