#pragma once
// The localised display names of monsters and non-player characters, and
// the texts the overhead name renderer needs of the current language. Built
// whole by the world view whenever the catalogue or the language changes and
// never changed afterwards: readers share it by pointer to const.

#include <string>
#include <unordered_map>

#include "droid/lang/system.h"

namespace orvek {

struct NativeNameRendererNames {
  // "monsters/" + id and "npcs/" + id -> the entry's localised "name".
  std::unordered_map<std::string, std::string> names;
  // The text of "world.level_short".
  std::string levelShort;
  // The language's locale when the table was built.
  droid::Locale locale;
  // A number of its own for each table the world view builds, so that what
  // was measured with one table is known to hold for it alone; 0 for a
  // table built elsewhere, whose measures are not kept.
  unsigned long long serial = 0;
};

}  // namespace orvek
