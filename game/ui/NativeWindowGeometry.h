#pragma once
// The size rule of the game's modal windows: from the screen area in HUD
// units, the window's width and the paddings of its frame (HUD units, not
// rounded; the window shell converts them with hu()).

namespace orvek {

class NativeWindowGeometry {
 public:
  // The screen area's width and height in HUD units. Portrait (w < h): 24
  // units narrower than the area; landscape: at least 28 narrower and at
  // most 850 wide, with a lower top band below 500 units of height.
  NativeWindowGeometry(float width, float height);

  float width;
  // Left and right padding of the frame.
  float side;
  // The band above the content.
  float top;
  float bottom;
  // 15 for every screen: the shell derives the frame's margins from it.
  float inset = 15;
};

}  // namespace orvek
