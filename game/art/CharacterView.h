#pragma once
// A view that shows one character of the character art in a look, facing
// one of the four sheet rows, standing or walking in place. The frame is
// magnified by a whole factor (nearest sampling, so the pixel art keeps its
// hard edges) and centred in the content area. UI thread only.

#include <memory>

#include "droid/graphics/paint.h"
#include "droid/view/view.h"
#include "game/art/CharacterArt.h"

namespace orvek {

class CharacterView : public droid::View {
 public:
  static constexpr double WALK_SPAN = 200;  // ms per step: 80 ms a frame

  CharacterView(droid::Context* context, std::shared_ptr<CharacterArt> art, CharacterLook look);
  ~CharacterView() override;

  // Shows another look; the same look does nothing.
  void look(const CharacterLook& look);
  // The block row to draw: 0 south, 1 west, 2 east, 3 north.
  void direction(int row);
  // Starts or stops the walk cycle; the same state does nothing.
  void walking(bool walking);

  const CharacterLook& shownLook() const { return shown; }
  int facingRow() const { return facing; }
  bool isWalking() const { return animating; }

  void onDraw(droid::Canvas& canvas) override;

 private:
  std::shared_ptr<CharacterArt> art;
  CharacterLook shown;
  int facing = 0;
  bool animating = false;
  long long animatingSince = 0;
  droid::Paint paint{0};
};

}  // namespace orvek
