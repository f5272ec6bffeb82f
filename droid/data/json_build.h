#pragma once
// Building JSON containers member by member, for decoders that turn another
// format into JSON values (the game frames' MessagePack) and know how many
// members a container will get. The results are the same as those of
// `JSONObject::put` and `JSONArray::put`; only the copies are left out.

#include <cstddef>
#include <string>

#include "droid/data/json.h"

namespace droid::detail {

struct JsonBuild {
  // New contents with room for `reserve` members or elements.
  static JSONObject object(std::size_t reserve);
  static JSONArray array(std::size_t reserve);

  // As `JSONObject::put` of a value that is not nothing: a double passes the
  // number check ("Forbidden numeric value: "), a present key keeps its
  // position and takes the value, a new key is appended.
  static void put(JSONObject& object, std::string&& key, Obj&& value);
  // As `JSONArray::put`: a double passes the number check, then the value is
  // appended.
  static void append(JSONArray& array, Obj&& value);
};

}  // namespace droid::detail
