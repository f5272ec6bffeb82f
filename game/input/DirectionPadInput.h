#pragma once
// The touch direction pad's maths: one tracked pointer turned into one of
// the four grid directions, with a dead zone around the centre and a
// hysteresis near the diagonals. The HUD's pad view feeds it its touches.

#include <functional>

namespace orvek {

class DirectionPadInput {
 public:
  explicit DirectionPadInput(std::function<void(int, int)> callback);

  // A pointer went down at (x, y) on a pad of the given size.
  void press(int pointerId, float x, float y, float width, float height);
  void move(int pointerId, float x, float y, float width, float height);
  void release(int pointerId);
  // Forgets the pointer; an active direction becomes (0, 0).
  void cancel();
  // Sets the direction directly; reports it when it changed.
  void update(int dx, int dy);

  int trackedPointer() const { return pointer_; }
  int dx() const { return dx_; }
  int dy() const { return dy_; }

 private:
  void choose(float x, float y, float width, float height);

  std::function<void(int, int)> callback_;
  int pointer_ = -1;
  int dx_ = 0;
  int dy_ = 0;
};

}  // namespace orvek
