#pragma once
// The player's friends (VIP) list as the snapshot carries it: the array
// "vip" of its "social" section, in the server's order. Static reads over
// the snapshot or list they are given; nothing is kept between calls. The
// friends window and the HUD's target card read it. UI thread.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class VipModel {
 public:
  VipModel() = delete;

  // The entries: every object of "social"."vip" whose "key" is not empty,
  // as handles sharing the snapshot's objects.
  static std::vector<droid::JSONObject> entries(const droid::JSONObject& snapshot);
  // How many entries are online ("devizu" true).
  static int devizu(const droid::JSONObject& snapshot);
  // Some entry's "key" is exactly `key` (letter case included).
  static bool contains(const droid::JSONObject& snapshot, const std::string& key);
  // The name of the entry's class in the catalogue's "classes": the first
  // class of its "classId" with a name, cut as a name. A class the
  // catalogue does not hold is inconsistent data that costs only its entry:
  // it shows the class id, and `missing` (when given) is set.
  static std::string className(const droid::JSONObject& entry, const droid::JSONObject& catalog,
                               bool* missing = nullptr);
  // The entries of page `index` (held to the pages there are) of `size`.
  static std::vector<droid::JSONObject> page(const std::vector<droid::JSONObject>& list, int index,
                                             int size);
  // The number of pages of `size`, at least 1.
  static int pages(const std::vector<droid::JSONObject>& list, int size);
};

}  // namespace orvek
