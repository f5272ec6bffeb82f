#pragma once
// The game's notice and broadcast banner, as the activity shows them: each
// made on first use and kept until the world is left or the activity ends
// (the next use then makes a new one). The activity hands in what they stand
// over. UI thread only.

#include <memory>
#include <optional>
#include <string>

#include "droid/data/json.h"
#include "droid/view/view_group.h"
#include "game/session/NativeHudGeometry.h"

namespace orvek {

class BroadcastBanner;
class GameContext;
class HudNotice;

class Notifier {
 public:
  // What the notices stand over in the world: the game's root frame and the
  // HUD's geometry, with whether its target card or boss bar shows, and
  // where the boss bar stands while it shows.
  struct Hud {
    droid::FrameLayout* root;
    const NativeHudGeometry* geometry;
    bool targetShown;
    std::optional<NativeHudGeometry::Bounds> bossBar;
    // Where the party list stands while it shows.
    std::optional<NativeHudGeometry::Bounds> partyList;
  };

  explicit Notifier(GameContext* activity);
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // A notice now: over the HUD when there is one, with its receipt (an empty
  // handle for none); else at the top of the content root, without it.
  // News shows without a mark.
  void show(const std::string& text, bool error, droid::JSONObject receipt,
            const std::optional<Hud>& hud, droid::FrameLayout* contentRoot, bool news = false);
  // A broadcast in the banner over the HUD. While a window is open over
  // the game (`covered`) it waits, and shows once the window has closed.
  void broadcast(const std::string& text, const Hud& hud, bool covered = false);
  // A window opened over the game: a broadcast on screen would lie under
  // it, so it is taken down and waits to be shown again from its start.
  void cover();
  // No window is open over the game any more: a broadcast that waited
  // shows now.
  void uncover(const Hud& hud);
  // The notice placed again over the HUD (nothing while it does not show
  // there).
  void reflowNotice(const Hud& hud);
  // The notice and the banner placed again over the HUD.
  void reflow(const Hud& hud);
  // The notice's window back on top.
  void raise();
  // Hides the notice.
  void clear();
  // Releases and drops the notice and the banner.
  void release();

  GameContext* activity;
  std::shared_ptr<HudNotice> notice;
  std::shared_ptr<BroadcastBanner> banner;
  // The broadcast on screen, and the one that waits for a window to close
  // (empty for none).
  std::string broadcastShown;
  std::string broadcastWaiting;
};

}  // namespace orvek
