#pragma once
// The local world's skill icons: one 64 x 64 picture per class and slot.
// A class's five skills share its frame colour and emblem; the slot sets the
// backdrop's shade and the marks around the emblem, so every icon differs.

#include <array>
#include <memory>

#include "droid/graphics/bitmap.h"

namespace skills {

// The classes that have skills, in the catalogue's order.
constexpr std::array<const char*, 6> kClasses{"guerreiro", "mago",      "arqueiro",
                                              "ladino",    "sacerdote", "paladino"};
constexpr int kSlots = 5;

// The icon of `slot` (0 .. kSlots - 1) of class `klass` (an index of kClasses).
std::shared_ptr<droid::Bitmap> icon(int klass, int slot);

}  // namespace skills
