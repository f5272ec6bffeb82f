#pragma once
// Notices and the feedback line: the short texts the player is told (a
// refused action, a reward, a lost connection) and the server's broadcasts.
// The activity implements it; every area that tells the player something
// reaches it through GameContext::notices().

#include <optional>
#include <string>

#include "droid/data/json.h"
#include "game/session/NativeHudGeometry.h"

namespace orvek {

class Notices {
 public:
  virtual ~Notices() = default;

  // A notice; from any thread. In the world it takes its turn in the
  // feedback queue, outside it shows at once.
  virtual void toast(const std::string& text, bool error) = 0;
  void toast(const std::string& text) { toast(text, false); }
  // News, as toast: what came to the player rather than how an act of hers
  // went (a letter waiting, a speaker's last words), shown without the mark
  // of a success.
  virtual void tell(const std::string& text) = 0;
  // Shows a notice now (UI thread): over the HUD in the world, with the
  // payload (an item receipt); else at the top of the screen, hiding itself
  // after its display time.
  virtual void showToast(const std::string& text, bool error, droid::JSONObject payload) = 0;
  // A server broadcast for the banner over the HUD; from any thread. Dropped
  // outside the world and while there is no HUD.
  virtual void showBroadcast(const std::string& text) = 0;
  // Re-place the notice after the HUD or the window stack changed; bring it
  // to the front. Nothing to do while there is no notice.
  virtual void reflowNotice() = 0;
  virtual void raiseNotice() = 0;
  // The HUD's target card or boss bar appeared, went or moved: the notice and
  // the banner are placed again over that HUD's geometry, with where the
  // boss bar now stands (nothing while it is hidden), while the game's root
  // frame exists.
  virtual void reflowOverHud(const NativeHudGeometry& geometry, bool targetShown,
                             const std::optional<NativeHudGeometry::Bounds>& bossBar) = 0;
  // Offers a message to the feedback queue and schedules its display: an
  // error at once, information after 120 ms (several offers, one pass).
  virtual void queueFeedback(const std::string& text, bool error, bool force,
                             droid::JSONObject payload) = 0;
  void queueFeedback(const std::string& text, bool error) {
    queueFeedback(text, error, false, droid::JSONObject(nullptr));
  }
  // Forgets all feedback and hides the notice.
  virtual void clearFeedback() = 0;
};

}  // namespace orvek
