#pragma once
// The local world's skill icons: one 64 x 64 picture per class and skill.
// A class's skills share its frame colour; each skill has an emblem of its
// own, drawn after what the skill does (a strike, a flame, a shield ...).

#include <array>
#include <memory>

#include "droid/graphics/bitmap.h"

namespace skills {

// The classes that have skills, in the catalogue's order, and how many
// skills each has there (the god class chooses among eight).
constexpr std::array<const char*, 8> kClasses{"guerreiro", "mago",     "arqueiro", "ladino",
                                              "sacerdote", "paladino", "deus",     "guardiao"};
constexpr std::array<int, 8> kSlots{5, 5, 5, 5, 5, 5, 8, 2};

// The icon of skill `slot` (0 .. kSlots[klass] - 1) of class `klass` (an
// index of kClasses).
std::shared_ptr<droid::Bitmap> icon(int klass, int slot);

}  // namespace skills
