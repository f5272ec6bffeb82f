#pragma once
// Null-safe helpers over the JSON values and the payload builder of the game.
//
// `object` and `array` give the child container under a key and never an
// empty handle, so state can be read in chains without checks; what they
// return for a missing child is new and attached to nothing. `list` and
// `find` give handles that share the array's elements. `obj` builds every
// action payload and request body from alternating keys and values.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class Json {
 public:
  Json() = delete;

  static droid::JSONObject object(const droid::JSONObject& parent, const std::string& key);
  static droid::JSONArray array(const droid::JSONObject& parent, const std::string& key);
  // The text under the key: a string as it is, a number or a truth value as
  // its text; missing, null, an object or a list give the empty text.
  static std::string text(const droid::JSONObject& parent, const std::string& key);

  // The objects of an array in order; other elements are skipped.
  static std::vector<droid::JSONObject> list(const droid::JSONArray& array);
  // A list a server sent, held to what its window shows: its first `most`
  // objects in order (other elements are skipped), as a new array sharing
  // them, and how many objects past them were left out.
  struct Head {
    droid::JSONArray rows;
    int leftOut = 0;
  };
  static Head head(const droid::JSONArray& array, int most);
  // The first object whose "id" text equals `id` byte for byte.
  static droid::JSONObject find(const droid::JSONArray& array, const std::string& id);

  // Puts every key of the source into the target (the source wins; new keys
  // follow the target's own). Values are shared, not copied.
  static void merge(droid::JSONObject target, const droid::JSONObject& source);
  // A new object with the source's keys; nested containers are shared.
  static droid::JSONObject copy(const droid::JSONObject& source);

  // A new object from key, value, key, value, ...
  static droid::JSONObject objv(const std::vector<droid::Obj>& list);

  template <class... Args>
  static droid::JSONObject obj(const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      return droid::JSONObject();
    } else {
      std::vector<droid::Obj> list;
      list.reserve(sizeof...(Args));
      (list.push_back(toObj(args)), ...);
      return objv(list);
    }
  }

 private:
  template <class T>
  static droid::Obj toObj(const T& value) {
    return droid::Obj(value);
  }
};

}  // namespace orvek
