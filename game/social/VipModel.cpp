/*
 * Reads the friends list out of a snapshot, looks up class names in the catalogue and cuts a list
 * into pages. The online count and the key search both go through entries, so a row without a key
 * does not exist for either.
 */
#include "game/social/VipModel.h"

#include <algorithm>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"

namespace orvek {

std::vector<droid::JSONObject> VipModel::entries(const droid::JSONObject& snapshot) {
  std::vector<droid::JSONObject> out;
  for (const droid::JSONObject& entry :
       Json::list(Json::array(Json::object(snapshot, "social"), "vip"))) {
    if (!entry.optString("key").empty()) out.push_back(entry);
  }
  return out;
}

int VipModel::devizu(const droid::JSONObject& snapshot) {
  int online = 0;
  for (const droid::JSONObject& entry : entries(snapshot)) {
    if (entry.optBoolean("devizu", false)) ++online;
  }
  return online;
}

bool VipModel::contains(const droid::JSONObject& snapshot, const std::string& key) {
  if (key.empty()) return false;
  for (const droid::JSONObject& entry : entries(snapshot)) {
    if (entry.optString("key") == key) return true;
  }
  return false;
}

std::string VipModel::className(const droid::JSONObject& entry, const droid::JSONObject& catalog,
                                bool* missing) {
  const std::string id = Json::text(entry, "classId");
  for (const droid::JSONObject& type : Json::list(Json::array(catalog, "classes"))) {
    if (Json::text(type, "id") != id) continue;
    std::string name = plaintext::name(type, "name");
    // A class with the right id but an empty name does not end the search; a later one with the
    // same id may still supply it.
    if (!name.empty()) return name;
  }
  if (missing) *missing = true;
  return plaintext::cut(id, plaintext::kNameUnits);
}

int VipModel::pages(const std::vector<droid::JSONObject>& list, int size) {
  const long long n = static_cast<long long>(list.size());
  const long long s = std::max(size, 1);
  // Rounds up: 21 entries at size 10 give (21 + 9) / 10 = 3 pages, and an empty list gives 0,
  // raised to 1.
  return static_cast<int>(std::max<long long>(1, (n + s - 1) / s));
}

std::vector<droid::JSONObject> VipModel::page(const std::vector<droid::JSONObject>& list, int index,
                                              int size) {
  const int last = pages(list, size) - 1;
  const long long at = std::max(0, std::min(index, last));
  const long long s = std::max(size, 1);
  const long long n = static_cast<long long>(list.size());
  // With 21 entries, size 10 and index 5, the page is held to 2, so start is 20 and end is 21. An
  // empty list gives 0 and 0, an empty page.
  const long long start = std::min(at * s, n);
  const long long end = std::min(start + s, n);
  return {list.begin() + start, list.begin() + end};
}

}  // namespace orvek
