#pragma once
// The banner of a server broadcast over the HUD: a golden sender line with
// an orange glow, flanked by two gold lines that start at small diamonds
// and fade outwards, and under it the message in centred lines whose face
// runs through a moving colour gradient with a white shine sweeping across,
// with six twinkling sparkles. It pops in, holds for the display time, then
// rises and fades out; a new broadcast replaces the current one at once.
// No background: everything is glyphs, lines and sparkles over the game.
//
// The layout rules are BroadcastLayout's. What is costly but changes only
// with the text or the size (halos, outlines, the sender and its ornaments)
// is drawn once into two cached layers (BroadcastBannerDraw.cpp); a frame
// draws the layers, the live message face and the sparkles.
//
// Held by a std::shared_ptr (it adds itself to the HUD frame through it).
// UI thread only; its ticks are posted on itself.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/text.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "game/common/TextSize.h"
#include "game/session/NativeHudGeometry.h"

namespace orvek {

class GameContext;

class BroadcastBanner : public droid::View {
 public:
  // No text of the banner is drawn under this many pixels.
  static constexpr float SMALLEST_TEXT = kSmallestText;
  // The colours the message face runs through (the last repeats the first).
  static const std::vector<int> FLOW;
  // The longest broadcast shown, in UTF-16 units: more than the widest band
  // holds at the smallest text size within the display time.
  static constexpr int MAX_TEXT = 600;

  // One ornament line with its diamond, in view pixels.
  struct Ornament {
    float from = 0;
    float to = 0;
    float diamond = 0;
  };
  // One sparkle of a frame: its centre and radius in view pixels, its alpha.
  struct Spark {
    float x = 0;
    float y = 0;
    float r = 0;
    int alpha = 0;
  };

  explicit BroadcastBanner(GameContext* activity);
  ~BroadcastBanner() override;

  // Where the boss bar, or the party list, stands while it shows (HUD
  // units), else nothing.
  using BossBar = std::optional<NativeHudGeometry::Bounds>;

  // Shows the broadcast in the HUD frame, replacing any current one. With no
  // free band the banner hides, the broadcast is dropped and the failure is
  // recorded.
  void show(droid::FrameLayout* frame, const NativeHudGeometry& geometry, bool targetShown,
            const BossBar& bossBar, const std::string& text,
            const BossBar& partyList = std::nullopt);
  // Places a visible banner again for a new geometry without touching its
  // timeline; nothing while hidden. No free band: as in show().
  void reflow(droid::FrameLayout* frame, const NativeHudGeometry& geometry, bool targetShown,
              const BossBar& bossBar, const BossBar& partyList = std::nullopt);
  // Stops, hides and takes the banner out of its frame.
  void release();

  // One placement; throws IllegalStateException when there is no band.
  void place(droid::FrameLayout* frame, const NativeHudGeometry& geometry, bool targetShown,
             const BossBar& bossBar, const BossBar& partyList);
  // Lays the message out for a band width in HUD units (memoised).
  void lay(float width);
  // The banner's height in HUD units for a band width in HUD units.
  float height(float width);
  // The message laid out at a text size in HUD units and a width in pixels.
  std::shared_ptr<droid::StaticLayout> build(float size, float px);
  // One animation step.
  void tick();
  // Draws both cached layers for the message top g (pixels).
  void buildCache(float g);
  void diamond(droid::Canvas& canvas, float x, float y, float r);
  void sparkle(droid::Canvas& canvas, float x, float y, float r);
  // The top of the message in view pixels: 8 units, and the sender's line
  // more under a sender.
  float messageTop() const { return (sender.empty() ? 8 : 8 + senderLine) * unit; }
  // The sparkles t ms into the broadcast, in their table's order; none for
  // one that is off at that moment.
  std::array<std::optional<Spark>, 6> sparkles(int64_t t) const;
  // The opacity of the glow layer t ms into the broadcast: 150 to 255.
  static int glowAlpha(int64_t t);

  void onDraw(droid::Canvas& canvas) override;
  void onDetachedFromWindow() override;

  GameContext* activity;
  droid::TextPaint senderPaint;
  droid::TextPaint messagePaint;
  droid::Paint ornamentPaint;
  droid::Paint sparklePaint;
  droid::Matrix shaderMatrix;
  droid::Path shapePath;
  droid::Runnable ticker;
  std::string sender;
  std::string message;
  float unit = 1;
  // The sender's line in HUD units: 17, more where the sender is drawn at
  // the smallest text size on a small HUD.
  float senderLine = 17;
  float messageSize = 18;
  float laidWidth = -1;
  float messageLeft = 0;
  float messageRight = 0;
  float senderBaseline = 0;
  float senderMiddle = 0;
  std::shared_ptr<droid::StaticLayout> layout;
  std::shared_ptr<droid::LinearGradient> flowShader;
  std::shared_ptr<droid::LinearGradient> shineShader;
  int64_t shownAt = 0;
  int64_t hideAt = 0;
  std::array<std::shared_ptr<droid::LinearGradient>, 2> ornamentShaders;
  std::array<std::optional<Ornament>, 2> ornaments;
  std::shared_ptr<droid::Bitmap> glowBitmap;
  std::shared_ptr<droid::Bitmap> crispBitmap;
  std::string cacheKey;
  const void* cacheLayout = nullptr;
  int cacheWidth = 0;
  int cacheHeight = 0;

 private:
  // No band (or no layout) for the broadcast: hidden, dropped, recorded.
  void fail(const std::exception& e);
};

}  // namespace orvek
