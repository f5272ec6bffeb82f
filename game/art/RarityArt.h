#pragma once
// The rounded rarity frame around an item's art: from the outside in, a thin
// line of the outline colour, a band of the rarity colour and the fill. On
// the pulsing rarities the band shows the light pulse colour for the first
// 600 ms of every cycle; the frame schedules one redraw per colour change
// while it is drawn and visible, and nothing otherwise. UI thread only; made
// with std::make_shared.

#include <cstdint>
#include <memory>

#include "droid/data/json.h"
#include "droid/graphics/drawable.h"
#include "game/art/RarityLook.h"

namespace orvek {

class RarityArt : public droid::GradientDrawable {
 public:
  static constexpr int HIGHLIGHT = 600;  // ms of pulse colour per cycle

  // Colours are ARGB, sizes pixels.
  RarityArt(RarityLook look, int fill, int outline, int border, int radius, int seed);
  ~RarityArt() override;

  // The frame of an item's "rarity", pulsing in the phase of its "id"; null
  // for an empty item or a rarity without a frame.
  static std::shared_ptr<RarityArt> frame(const droid::JSONObject& item, int fill, int outline,
                                          int border, int radius);

  void draw(droid::Canvas& canvas) override;
  bool setVisible(bool visible, bool restart) override;

  const RarityLook& rarity() const { return look; }
  int lineWidth() const { return line; }
  int strokeWidthPx() const { return stroke; }
  int pulseOffset() const { return offset; }
  bool isHighlighted() const { return highlighted; }
  long long nextSwitchAt() const { return nextSwitch; }

 private:
  const droid::Runnable& redraw();

  RarityLook look;
  int line = 1;
  int stroke = 2;
  int offset = 0;
  uint32_t pulse = 0;
  droid::Paint linePaint;
  bool highlighted = false;
  long long nextSwitch = 0;
  droid::Runnable runnable;
};

}  // namespace orvek
