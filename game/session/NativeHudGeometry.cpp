/*
 * Computes the whole HUD layout once, in the constructor: first the unit that fits the reference
 * screen into the viewport, then the viewport's size in those units, then each rectangle measured
 * from an edge or the middle. Later steps read earlier ones, so the order of the assignments
 * matters. The remaining methods only derive from the finished values.
 */
#include "game/session/NativeHudGeometry.h"

#include <algorithm>

#include "droid/lang/exceptions.h"
#include "game/common/TextSize.h"
#include "game/labels/NativeStatusIcons.h"

namespace orvek {

namespace {

using Bounds = NativeHudGeometry::Bounds;

// A round button placed by its centre.
Bounds centred(float cx, float cy, float size) {
  return {cx - size / 2, cy - size / 2, size, size};
}

}  // namespace

NativeHudGeometry::NativeHudGeometry(int w, int h, float density) {
  // Written as a negation so that a NaN density is refused as well.
  if (w < 1 || h < 1 || !(density > 0))
    throw droid::IllegalArgumentException("Invalid HUD viewport");
  portrait = w < h;
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  // The smaller ratio wins, so the reference fits both ways and the other side gains room. For
  // 1846 x 1080 pixels the ratios are 2.54 and 2, so the unit is 2 and the HUD measures 923 x 540
  // units.
  unit = portrait ? std::min(fh / 836.0f, fw / 470.5f) : std::min(fh / 426.0f, fw / 923.0f);
  scale = unit / density;
  width = fw / unit;
  height = fh / unit;

  const float W = width;
  const float H = height;
  // base() reads `portrait` and `height`, so both must be set by now.
  const float B = base();
  const float Y = portrait ? H - 61 : H - 48;
  // With the slot of 40 this is 313 units.
  const float hotbarWidth = 7 * slot + 33;

  profile = {26, 10, 124, 54};
  connection = {25, 69, 46, 15};
  fps = {71, 69, 41, 15};
  resource = {112, 69, 88, 15};
  statusRow = {resource.x + resource.width + 4, connection.y, NativeStatusIcons::rowWidth(), 15};
  minimap = {W - 142, 6, 136, 96};
  shortcuts = {W - 180, 4, 32, 32};
  chat = {W - 180, 41, 32, 32};
  bag = {W - 180, 78, 32, 32};
  follow = {W - 41, 107, 35, 26};
  pvp = {W - 83, 107, 35, 26};
  // The clock and coordinate strips stand under the minimap beside the pvp
  // button, each at least a line of the smallest text high; the shortcut
  // row keeps below the second with a little air, however small the unit.
  stripHeight = std::max(pvp.height * 0.5f - 1, 1.25f * kSmallestText / unit);
  // Strips of 12 units end too early to matter (107 + 24 + 5 = 136), so the row stays at 138;
  // strips of 15 push it to 142.
  const float row = std::max(138.0f, pvp.y + 2 * stripHeight + 2 + 3);
  mount = {W - 35, row, 29, 29};
  guild = {W - 68, row, 29, 29};
  menu = {W - 101, row, 29, 29};
  party = {W - 134, row, 29, 29};
  bell = {W - 167, row, 29, 29};
  mail = {W - 200, row, 29, 29};
  // In portrait the card stands below the left-hand row, which ends at 84.
  target = portrait ? Bounds{(W - 440) / 2, 90, 240, 84} : Bounds{W / 2 - 120, 8, 240, 84};
  hotbar = {(W - hotbarWidth) / 2, Y, hotbarWidth, 39};
  notice = {(W - hotbarWidth) / 2, Y - 26, hotbarWidth, 22};
  joystick = {34, portrait ? H - 241 : H - 132, 112, 112};
  attack = centred(W - 86, B - 105, 76);
  loot = centred(W - 36, B - 62, 37);
  heal = centred(W - 104, B - 225, 35);
  speed = centred(W - 59, B - 225, 35);
  spell1 = centred(W - 101, B - 176, 38);
  spell2 = centred(W - 56, B - 176, 38);
  spell3 = centred(W - 137, B - 151, 38);
  spell4 = centred(W - 157, B - 120, 38);
  spell5 = centred(W - 149, B - 74, 38);
}

std::vector<const NativeHudGeometry::Bounds*> NativeHudGeometry::controls() const {
  // Must be kept in step with CONTROL_NAMES, which is matched by position. The pointers are valid
  // only while this geometry lives.
  return {&profile, &notice, &connection, &fps,    &resource, &minimap, &hotbar, &joystick,
          &chat,    &mail,   &bell,       &bag,    &party,    &menu,    &heal,   &speed,
          &attack,  &spell1, &spell2,     &spell3, &spell4,   &spell5,  &target, &loot,
          &mount,   &follow, &pvp,        &guild,  &shortcuts};
}

NativeHudGeometry::Bounds NativeHudGeometry::floatingHotkey(int index) const {
  static constexpr float lift[4] = {185, 147, 108, 69};
  // An index out of range takes the nearest button: 7 gives button 3.
  const int i = std::clamp(index, 0, 3);
  return centred(width - 208, base() - lift[i], 31);
}

NativeHudGeometry::Bounds NativeHudGeometry::mapToggleBounds() const {
  return {minimap.x + minimap.width - 26, minimap.y + 3, 23, 23};
}

}  // namespace orvek
