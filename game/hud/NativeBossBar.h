#pragma once
// The boss bar: the painted health bar of the nearest boss on screen on the
// player's floor, or of the selected target when it is such a boss, at the
// top of the HUD over the target card's place. For the selected boss it
// also shows a line with level and experience (or guild-war points) and hit
// points, and a "×" that drops the target. When another target is selected
// the bar stands below the card. UI thread only.

#include <memory>
#include <string>
#include <unordered_map>

#include "droid/data/json.h"
#include "droid/graphics/paint.h"
#include "droid/view/view_group.h"
#include "game/hud/HudFrame.h"

namespace droid {
class Bitmap;
class TextView;
}  // namespace droid

namespace orvek {

class CommandContext;
class NativeHud;

class NativeBossBar : public HudFrame {
 public:
  // The track in a 400 x 66 design frame stretched over the view.
  class Art : public droid::View {
   public:
    // Loads "orvek-cues/bossbar_progress.png" and
    // "orvek-cues/bossbar_bar_background.png"; a picture that does not decode
    // throws IllegalStateException with its file name.
    explicit Art(CommandContext* activity);
    ~Art() override;
    void onDraw(droid::Canvas& canvas) override;

    droid::Paint paint{3};
    std::shared_ptr<droid::Bitmap> progress;
    std::shared_ptr<droid::Bitmap> barBackground;
    double fraction = 0;
  };

  explicit NativeBossBar(NativeHud* hud);
  ~NativeBossBar() override;

  // Refreshes the bar for the snapshot and the selected target record (an
  // empty handle for none); true when it now stands for that target.
  bool update(const droid::JSONObject& snapshot, const droid::JSONObject& target);
  // The entity of the boss to show: the target when it is an on-screen boss,
  // else the nearest (ties by the byte-wise smaller "id"); an empty handle
  // when there is none.
  droid::JSONObject visibleBoss(const droid::JSONObject& snapshot,
                                const std::string& targetId) const;

  NativeHud* hud;
  // Boss type id -> the experience the catalogue gives for it.
  std::unordered_map<std::string, int32_t> bossXp;
  std::shared_ptr<Art> art;
  std::shared_ptr<droid::TextView> nameLabel, percentLabel, infoLabel;
  std::shared_ptr<droid::View> cancelButton;
  float barWidth;

  // Where the bar's drawing ends below its top (HUD units) while it does not
  // stand for the target: the end of its art.
  float drawnHeight() const { return 16 + 66 * barWidth / 400; }
  // Where its last part, the target's line, ends (HUD units).
  float boxHeight() const { return 16 + 57 * barWidth / 400 + 14; }
};

}  // namespace orvek
