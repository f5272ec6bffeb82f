#pragma once
// The world's creature and ground art, drawn with the canvas:
//   ratSheet     32 x 32 frames, 4 columns, rows "S", "O", "N", "L" (idle)
//   ratDeath     32 x 32 frames, 4 in one row (the fall, held on the last)
//   guardSheet   32 x 48 frames, 2 columns, 8 rows "N" .. "NO" clockwise
//   teleportRing 32-px strip of 7 frames (the first two unused)
//   lootPouch    32-px square frames, 4 in one row
//   petCard      32-px square frames, 4 columns, row 0 idle, row 1 running
//   gem          a 64 x 64 picture shown at pixel ratio 2

#include <memory>

#include "droid/graphics/bitmap.h"

namespace creatures {

std::shared_ptr<droid::Bitmap> ratSheet();
std::shared_ptr<droid::Bitmap> ratDeath();
std::shared_ptr<droid::Bitmap> guardSheet();
std::shared_ptr<droid::Bitmap> teleportRing();
std::shared_ptr<droid::Bitmap> lootPouch();
std::shared_ptr<droid::Bitmap> petCard();
std::shared_ptr<droid::Bitmap> gem();
// The local world's items, 64 x 64 each: a backpack, a short sword and a
// health potion.
std::shared_ptr<droid::Bitmap> backpack();
std::shared_ptr<droid::Bitmap> shortSword();
// The merchant's wand, helmet, shield and boots, and the archer's bow.
std::shared_ptr<droid::Bitmap> wand();
std::shared_ptr<droid::Bitmap> staff();
std::shared_ptr<droid::Bitmap> bow();
std::shared_ptr<droid::Bitmap> helmet();
std::shared_ptr<droid::Bitmap> shield();
std::shared_ptr<droid::Bitmap> boots();
std::shared_ptr<droid::Bitmap> healthPotion();
// The upgrade rune, a carved stone; the real-money shop's OD, a heap of
// crystals; and the hunting ticket, a torn stub.
std::shared_ptr<droid::Bitmap> upgradeRune();
std::shared_ptr<droid::Bitmap> odCrystals();
std::shared_ptr<droid::Bitmap> huntTicket();

}  // namespace creatures
