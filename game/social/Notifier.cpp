/*
 * Makes the notice and the banner when they are first needed and passes calls on to them. A
 * broadcast's text moves between two strings: cover copies it from the shown one to the waiting
 * one, and uncover sends it back through broadcast. There is no queue, so at most one text waits.
 */
#include "game/social/Notifier.h"

#include <utility>

#include "game/social/BroadcastBanner.h"
#include "game/social/HudNotice.h"

namespace orvek {

Notifier::Notifier(GameContext* activity) : activity(activity) {}

Notifier::~Notifier() { release(); }

void Notifier::show(const std::string& text, bool error, droid::JSONObject receipt,
                    const std::optional<Hud>& hud, droid::FrameLayout* contentRoot, bool news) {
  if (!notice) notice = std::make_shared<HudNotice>(activity);
  notice->unmarked = news && !error;
  if (hud) {
    notice->presentHud(hud->root, *hud->geometry, false, hud->targetShown, text, error,
                       std::move(receipt));
  } else {
    notice->presentScreen(contentRoot, text, error);
  }
}

void Notifier::broadcast(const std::string& text, const Hud& hud, bool covered) {
  if (covered) {
    // The newest broadcast replaces any other, as it does on screen.
    broadcastWaiting = text;
    return;
  }
  broadcastWaiting.clear();
  if (!banner) banner = std::make_shared<BroadcastBanner>(activity);
  broadcastShown = text;
  banner->show(hud.root, *hud.geometry, hud.targetShown, hud.bossBar, text, hud.partyList);
}

void Notifier::cover() {
  // broadcastShown keeps its text after the banner has hidden itself, so this check is what stops
  // a finished broadcast from coming back when the window closes.
  if (!banner || banner->getVisibility() != droid::View::VISIBLE) return;
  broadcastWaiting = broadcastShown;
  banner->release();
}

void Notifier::uncover(const Hud& hud) {
  if (broadcastWaiting.empty()) return;
  // Moved to a local because broadcast takes a reference and clears broadcastWaiting before it
  // reads the text; passing the member itself would show an empty banner.
  const std::string text = std::move(broadcastWaiting);
  broadcastWaiting.clear();
  broadcast(text, hud, false);
}

void Notifier::reflowNotice(const Hud& hud) {
  if (notice) notice->reflowHud(hud.root, *hud.geometry, false, hud.targetShown);
}

void Notifier::reflow(const Hud& hud) {
  reflowNotice(hud);
  if (banner) {
    banner->reflow(hud.root, *hud.geometry, hud.targetShown, hud.bossBar, hud.partyList);
  }
}

void Notifier::raise() {
  if (notice) notice->raise();
}

void Notifier::clear() {
  if (notice) notice->clear();
}

void Notifier::release() {
  if (notice) {
    notice->release();
    notice.reset();
  }
  if (banner) {
    banner->release();
    banner.reset();
  }
  broadcastShown.clear();
  broadcastWaiting.clear();
}

}  // namespace orvek
