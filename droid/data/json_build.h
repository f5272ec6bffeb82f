#pragma once
// Building JSON containers member by member, for decoders that turn another
// format into JSON values (the game frames' MessagePack) and know how many
// members a container will get. The results are the same as those of
// `JSONObject::put` and `JSONArray::put`; only the copies are left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "droid/data/json.h"

namespace droid::detail {

// A record that a caller derives from an array's values and keeps with them
// (the game's row index of a row list), so that the next pass over the same
// contents need not derive it again. Any change of the contents drops it.
struct JsonMemo {
  virtual ~JsonMemo() = default;
};

// Fills the members of new contents in the order a decoder reads them. Each
// member is marked as owning something only when the fill ends, by what it
// then holds: letting go of the object later
// touches only the members that need it (a row of numbers and short texts
// owns nothing). Names are checked for repeats by a six-bit tag of their
// bytes, so a new short name is not compared with the members before it.
class JsonFill {
 public:
  // `object` outlives the fill. The fill and its slotShort are inline, with
  // the containers' internals (json_impl.h).
  inline explicit JsonFill(JSONObject& object);
  // For a decoder that marks the members itself, filling new contents: the
  // fill's end marks none, and every member that may come to own something
  // (any but a number or a text held inside its std::string, under a name
  // made by slotShort) goes through `mayOwn` before its value is made.
  struct Marked {};
  static constexpr Marked kMarked{};
  inline JsonFill(JSONObject::Impl& contents, Marked) noexcept;
  JsonFill(const JsonFill&) = delete;
  JsonFill& operator=(const JsonFill&) = delete;
  inline ~JsonFill();

  // The place of the key's value, for the decoder to fill, holding nothing:
  // a repeated key's (which keeps its position, its value let go), else a new
  // member's. The decoder fills it, then passes a number to
  // `JsonBuild::check`.
  Obj& slot(std::string_view key);
  // The same for a name of up to 15 bytes at p, where 16 bytes are
  // readable; null, with nothing done, when the name is not plain ASCII.
  inline Obj* slotShort(const char* p, std::size_t n);
  // Marks the member whose value place `member` is as one that may own
  // something: before its value is made, so that a failure while it is made
  // leaves nothing it holds unmarked.
  inline void mayOwn(const Obj& member) noexcept;

 private:
  JSONObject::Impl* contents_;
  std::size_t first_;
  // False when the caller marks the members.
  bool marks_ = true;
  // True while new contents with room for fewer members than a key index
  // serves are filled within that room: their names are scanned for.
  bool scanned_ = false;
  // One bit for each short name added, chosen by its tag.
  std::uint64_t seen_ = 0;
};

// Member names made ready once for reading many objects by them (the rows
// of a list): each name's hash and its form as a member name are worked out
// here, not at every read.
class JsonNames {
 public:
  explicit JsonNames(std::initializer_list<std::string_view> names);
  std::size_t size() const noexcept { return names_.size(); }

 private:
  friend struct JsonBuild;
  struct Name {
    std::string text;
    std::size_t hash = 0;
    // Held inside a member's name (up to 15 bytes), as these 16 bytes.
    bool inside = false;
    std::array<char, 16> bytes{};
  };
  std::vector<Name> names_;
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

  // A new element holding nothing, for a decoder to fill; it then passes a
  // number to `check`.
  static Obj& slot(JSONArray& array);
  // The number check of a filled place ("Forbidden numeric value: ").
  static void check(const Obj& value);

  // Appends the elements [begin, end) of `from` (shared, as handles).
  static void appendRange(JSONArray& array, const JSONArray& from, std::size_t begin,
                          std::size_t end);

  // The object handle stored at the index, read in place (no count taken,
  // so the object's own memory is not touched), or null when the element is
  // no object, the index is out of range or the handle is empty. Valid
  // while the array's contents are unchanged.
  static const JSONObject* objectAt(const JSONArray& array, std::size_t index) noexcept;

  // The record kept with the array's contents, or null (also for an empty
  // handle).
  static const JsonMemo* memo(const JSONArray& array) noexcept;
  // Keeps the record with the array's contents until they change.
  static void keep(JSONArray& array, std::unique_ptr<const JsonMemo> memo);

  // The values of the names in the object, read in place, into
  // values[0, names.size()): what `opt(name)` would give, null where the
  // object lacks the name (all null for an empty handle). An object
  // without a key index is walked once for all the names. Valid while the
  // object is unchanged.
  static void peek(const JSONObject& object, const JsonNames& names, const Obj** values) noexcept;

  // Starts fetching what a read of the object reaches, for a walk over many
  // objects: its shared block (the first step, a few objects ahead), or,
  // once that is at hand, its members and key index (the second). Nothing
  // for an empty handle.
  static void prefetch(const JSONObject& object, bool members) noexcept;
};

}  // namespace droid::detail
