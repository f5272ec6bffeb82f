#pragma once
// Building JSON containers member by member, for decoders that turn another
// format into JSON values (the game frames' MessagePack) and know how many
// members a container will get. The results are the same as those of
// `JSONObject::put` and `JSONArray::put`; only the copies are left out.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "droid/data/json.h"

namespace droid::detail {

// A record that a caller derives from an array's values and keeps with them
// (the game's row index of a row list), so that the next pass over the same
// contents need not derive it again. Any change of the contents drops it.
struct JsonMemo {
  virtual ~JsonMemo() = default;
};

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

  // The place of the key's value, for a decoder to fill in: a present key's
  // (which keeps its position), else a new member holding nothing. The
  // decoder must fill it, then pass it to `check`.
  static Obj& slot(JSONObject& object, std::string_view key);
  // A new element holding nothing, to be filled and checked the same way.
  static Obj& slot(JSONArray& array);
  // The number check of a filled place ("Forbidden numeric value: ").
  static void check(const Obj& value);

  // Appends the elements [begin, end) of `from` (shared, as handles).
  static void appendRange(JSONArray& array, const JSONArray& from, std::size_t begin,
                          std::size_t end);

  // The record kept with the array's contents, or null (also for an empty
  // handle).
  static const JsonMemo* memo(const JSONArray& array) noexcept;
  // Keeps the record with the array's contents until they change.
  static void keep(JSONArray& array, std::shared_ptr<const JsonMemo> memo);
};

}  // namespace droid::detail
