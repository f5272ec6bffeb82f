#pragma once
// JSON values: the data model of every server message, action payload,
// preference file and translation bundle.
//
// `Obj` is one value; its variant index is its kind (0 nothing, 1 JSON null,
// 2 bool, 3 64-bit integer, 4 double, 5 UTF-8 text, 6 object, 7 array).
// `JSONObject` and `JSONArray` are handles that share their contents: copying
// a handle never copies the contents. A handle may be empty (refer to no
// contents); test it with its bool conversion before use.
//
// The values take no locks: contents shared between threads must not change
// on one thread while another reads them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace droid {

// The JSON literal null.
struct JsonNull {
  friend constexpr bool operator==(JsonNull, JsonNull) noexcept { return true; }
};

class Obj;
class JSONArray;

namespace detail {
struct JsonAccess;

// The number of handles sharing a container's contents: the first member of
// the contents, so that a handle copies and lets go of them without a call.
struct JsonShared {
  std::atomic<std::uint32_t> refs{1};
};
}  // namespace detail

class JSONObject {
 public:
  struct Impl;

  // A handle to new, empty contents.
  JSONObject();
  // An empty handle (no contents at all).
  JSONObject(std::nullptr_t) noexcept {}
  JSONObject(const JSONObject& other) noexcept : impl_(other.impl_) { retain(impl_); }
  JSONObject(JSONObject&& other) noexcept : impl_(other.impl_) { other.impl_ = nullptr; }
  JSONObject& operator=(const JSONObject& other) noexcept {
    retain(other.impl_);
    Impl* old = impl_;
    impl_ = other.impl_;
    drop(old);
    return *this;
  }
  JSONObject& operator=(JSONObject&& other) noexcept {
    if (this == &other) return *this;
    Impl* old = impl_;
    impl_ = other.impl_;
    other.impl_ = nullptr;
    // The moved-from handle's count is now this one's: the old one goes, also
    // when both handles shared the same contents.
    drop(old);
    return *this;
  }
  ~JSONObject() { drop(impl_); }
  // Reads one value from the start of the text; it must be an object.
  explicit JSONObject(const std::string& text);
  // The same, each text value longer than `textUnits` UTF-16 units cut as it
  // is read to textUnits - 1 units (never inside a character) and "…";
  // member names stay whole. For a peer's document whose texts are shown.
  static JSONObject readCut(const std::string& text, std::size_t textUnits);

  // True when the handle refers to contents.
  explicit operator bool() const noexcept { return impl_ != nullptr; }
  // The shared contents' identity: equal for handles that share them, null
  // for an empty handle.
  const Impl* identity() const noexcept { return impl_; }

  int length() const;
  std::vector<std::string> keys() const;
  bool has(const std::string& key) const;
  Obj opt(const std::string& key) const;
  bool isNull(const std::string& key) const;
  Obj get(const std::string& key) const;

  std::string optString(const std::string& key) const;
  std::string optString(const std::string& key, const std::string& fallback) const;
  int optInt(const std::string& key, int fallback) const;
  long long optLong(const std::string& key, long long fallback) const;
  double optDouble(const std::string& key) const;
  double optDouble(const std::string& key, double fallback) const;
  bool optBoolean(const std::string& key, bool fallback) const;
  JSONObject optJSONObject(const std::string& key) const;
  JSONArray optJSONArray(const std::string& key) const;

  std::string getString(const std::string& key) const;
  int getInt(const std::string& key) const;
  long long getLong(const std::string& key) const;
  double getDouble(const std::string& key) const;
  bool getBoolean(const std::string& key) const;
  JSONObject getJSONObject(const std::string& key) const;
  JSONArray getJSONArray(const std::string& key) const;

  // Storing nothing removes the key; an existing key keeps its position.
  JSONObject& put(const std::string& key, const Obj& value);
  JSONObject& putOpt(const std::string& key, const Obj& value);
  JSONObject& accumulate(const std::string& key, const Obj& value);
  Obj remove(const std::string& key);

  // Compact text; "null" when a NaN or infinite number is inside.
  std::string toString() const;
  // Text with `indent` spaces per level; failures propagate.
  std::string toString(int indent) const;

  static std::string quote(const std::string& text);
  static std::string numberToString(double value);

 private:
  friend struct detail::JsonAccess;
  friend class Obj;
  // Adopts one count of the contents.
  explicit JSONObject(Impl* adopted) noexcept : impl_(adopted) {}
  const Impl& impl() const;
  Impl& implMutable();

  static void retain(Impl* contents) noexcept {
    if (contents != nullptr) {
      reinterpret_cast<detail::JsonShared*>(contents)->refs.fetch_add(1, std::memory_order_relaxed);
    }
  }
  static void drop(Impl* contents) noexcept {
    if (contents != nullptr) release(contents);
  }
  // Lets go of one count; the last frees the contents.
  static void release(Impl* contents) noexcept;

  Impl* impl_ = nullptr;
};

class JSONArray {
 public:
  struct Impl;

  // A handle to new, empty contents.
  JSONArray();
  // An empty handle (no contents at all).
  JSONArray(std::nullptr_t) noexcept {}
  // Reads one value from the start of the text; it must be an array.
  explicit JSONArray(const std::string& text);

  explicit operator bool() const noexcept { return impl_ != nullptr; }

  int length() const;
  Obj opt(int index) const;
  bool isNull(int index) const;
  Obj get(int index) const;

  std::string optString(int index) const;
  std::string optString(int index, const std::string& fallback) const;
  int optInt(int index, int fallback) const;
  long long optLong(int index, long long fallback) const;
  double optDouble(int index) const;
  double optDouble(int index, double fallback) const;
  bool optBoolean(int index, bool fallback) const;
  JSONObject optJSONObject(int index) const;
  JSONArray optJSONArray(int index) const;

  std::string getString(int index) const;
  int getInt(int index) const;
  long long getLong(int index) const;
  double getDouble(int index) const;
  bool getBoolean(int index) const;
  JSONObject getJSONObject(int index) const;
  JSONArray getJSONArray(int index) const;

  // Appends (nothing may be appended).
  JSONArray& put(const Obj& value);
  // Replaces the element at index, padding with nothing up to it.
  JSONArray& put(int index, const Obj& value);
  Obj remove(int index);

  std::string toString() const;
  std::string toString(int indent) const;

 private:
  friend struct detail::JsonAccess;
  friend class Obj;
  explicit JSONArray(std::shared_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
  const Impl& impl() const;
  Impl& implMutable();

  std::shared_ptr<Impl> impl_;
};

using ObjVariant = std::variant<std::monostate, JsonNull, bool, long long, double, std::string,
                                JSONObject, JSONArray>;

// One JSON value. The variant index is the kind.
class Obj : public ObjVariant {
 public:
  // Written out, so that a value made with `Obj()` is only its kind, not
  // its whole storage cleared first.
  Obj() noexcept {}
  Obj(JsonNull) noexcept : ObjVariant(std::in_place_index<1>) {}
  Obj(bool v) noexcept : ObjVariant(std::in_place_index<2>, v) {}
  Obj(int v) noexcept : ObjVariant(std::in_place_index<3>, v) {}
  Obj(long v) noexcept : ObjVariant(std::in_place_index<3>, v) {}
  Obj(long long v) noexcept : ObjVariant(std::in_place_index<3>, v) {}
  Obj(float v) noexcept : ObjVariant(std::in_place_index<4>, static_cast<double>(v)) {}
  Obj(double v) noexcept : ObjVariant(std::in_place_index<4>, v) {}
  Obj(const std::string& v) : ObjVariant(std::in_place_index<5>, v) {}
  Obj(std::string&& v) noexcept : ObjVariant(std::in_place_index<5>, std::move(v)) {}
  Obj(const char* v) : ObjVariant(std::in_place_index<5>, v) {}
  // A text made from its bytes in place.
  explicit Obj(std::string_view v) : ObjVariant(std::in_place_index<5>, v) {}
  Obj(std::nullptr_t) = delete;
  // An empty handle gives nothing, so that storing it leaves the key out.
  Obj(const JSONObject& v) noexcept : ObjVariant(handle<6>(v)) {}
  Obj(JSONObject&& v) noexcept : ObjVariant(handle<6>(std::move(v))) {}
  Obj(const JSONArray& v) noexcept : ObjVariant(handle<7>(v)) {}
  Obj(JSONArray&& v) noexcept : ObjVariant(handle<7>(std::move(v))) {}

  bool equals(const Obj& other) const;
  // "null" for nothing and JSON null, the number text, the text itself, or
  // the compact JSON text of a container.
  std::string toString() const;
  // The object of a kind-6 value, else an empty handle.
  JSONObject asObject() const;

 private:
  template <std::size_t Kind, class Handle>
  static ObjVariant handle(Handle&& h) noexcept {
    if (!h) return ObjVariant();
    return ObjVariant(std::in_place_index<Kind>, std::forward<Handle>(h));
  }
};

// Reads JSON text value by value; `position` is a byte offset the caller may
// read and set.
class JSONTokener {
 public:
  explicit JSONTokener(std::string text) : text_(std::move(text)) {}

  Obj nextValue();
  // Skips white space and comments and returns the next byte (0 at the end).
  int nextClean();

  const std::string& text() const noexcept { return text_; }

  std::uint64_t position = 0;

 private:
  std::string text_;
};

// While one lives on the calling thread, JSON failures name the kind and the
// position of a fault but quote no input text or value ("…" stands in for
// it): for text from a peer, whose failures reach logs and records. Scopes nest.
class JSONQuietScope {
 public:
  JSONQuietScope() noexcept;
  ~JSONQuietScope();
  JSONQuietScope(const JSONQuietScope&) = delete;
  JSONQuietScope& operator=(const JSONQuietScope&) = delete;

 private:
  bool previous_;
};

// Makes the memory of trees of about `bytes` (at most 64 MiB) ready ahead,
// on the calling thread: touched now, so that a tree of that size built
// later, on any thread, waits on no new page of memory. As slow as those
// page faults; for a worker thread, before a large tree is due.
void readyJsonMemory(std::size_t bytes);

namespace jstr {
// The text of a JSON value (`Obj::toString`).
std::string valueOf(const Obj& value);
}  // namespace jstr

}  // namespace droid
