// JSON values: containers, accessors, coercions and equality.

#include "droid/data/json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "droid/data/json_build.h"
#include "droid/data/json_impl.h"
#include "droid/data/json_pool.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// Coercions between kinds. Each yields no value where the platform would
// not convert.

int narrowToInt(double d) {
  // A C++ cast of an out-of-range double to int is undefined, so NaN and both limits are settled
  // before the cast. 3e9 gives INT_MAX, -1.9 is cut towards zero to -1, and NaN gives 0.
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return static_cast<int>(d);
}

long long narrowToLong(double d) {
  if (std::isnan(d)) return 0;
  // LLONG_MAX has no exact double, so the limit is written as 2^63, the first value too large. The
  // test must be >=, since 2^63 itself would already overflow the cast.
  if (d >= 9223372036854775808.0) return LLONG_MAX;
  if (d <= -9223372036854775808.0) return LLONG_MIN;
  return static_cast<long long>(d);
}

std::optional<double> textToDouble(const std::string& text) {
  double d = 0;
  if (detail::parseDoubleText(text, d)) return d;
  return std::nullopt;
}

// Numbers are not read as booleans: 1 or 0 yields no value, so a get accessor throws and an opt
// accessor returns its fallback. Text counts in any letter case, so "TRUE" is true.
std::optional<bool> toBoolean(const Obj& v) {
  if (v.index() == 2) return std::get<2>(v);
  if (v.index() == 5) {
    const std::string& s = std::get<5>(v);
    if (detail::equalsIgnoreCaseText(s, "true")) return true;
    if (detail::equalsIgnoreCaseText(s, "false")) return false;
  }
  return std::nullopt;
}

std::optional<int> toInt(const Obj& v) {
  switch (v.index()) {
    case 3:
      // An integer keeps its low 32 bits instead of being clamped, unlike the double below:
      // 4294967297 gives 1, while 4294967297.0 gives INT_MAX. Going through uint32_t makes the cut
      // well defined.
      return static_cast<int>(static_cast<std::uint32_t>(std::get<3>(v)));
    case 4:
      return narrowToInt(std::get<4>(v));
    case 5:
      // Text is parsed as a double first, so it follows the clamping rule of doubles: once parsed,
      // "3000000000" gives INT_MAX, although the stored integer 3000000000 wraps to -1294967296.
      if (auto d = textToDouble(std::get<5>(v))) return narrowToInt(*d);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<long long> toLong(const Obj& v) {
  switch (v.index()) {
    case 3:
      return std::get<3>(v);
    case 4:
      return narrowToLong(std::get<4>(v));
    case 5:
      // The detour through double rounds whole numbers beyond 2^53, so the text "9007199254740993"
      // yields 9007199254740992. A stored integer, returned above, stays exact.
      if (auto d = textToDouble(std::get<5>(v))) return narrowToLong(*d);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<double> toDouble(const Obj& v) {
  switch (v.index()) {
    case 3:
      return static_cast<double>(std::get<3>(v));
    case 4:
      return std::get<4>(v);
    case 5:
      return textToDouble(std::get<5>(v));
    default:
      return std::nullopt;
  }
}

// Only kind 0, the absent value, yields nothing. A stored JSON null is kind 1 and becomes the text
// "null", so optString returns "null" for it and not the fallback.
std::optional<std::string> toText(const Obj& v) {
  switch (v.index()) {
    case 0:
      return std::nullopt;
    case 5:
      return std::get<5>(v);
    default:
      return v.toString();
  }
}

[[noreturn]] void typeMismatch(const std::string& name, const Obj& value, const char* required) {
  // A kind 0 value has no class worth naming, so it gets its own message before javaClass is
  // asked.
  if (value.index() == 0) throw JSONException("Value at " + name + " is null.");
  throw JSONException("Value " + detail::echo(value.toString()) + " at " + name + " of type " +
                      detail::javaClass(value) + " cannot be converted to " + required);
}

// The range in the message is half open: index 5 in an array of three gives "Index 5 out of range
// [0..3)".
[[noreturn]] void outOfRange(int index, std::size_t length) {
  throw JSONException("Index " + std::to_string(index) + " out of range [0.." +
                      std::to_string(length) + ")");
}

// Only the value itself is tested. Doubles nested in an object or array are not visited here; they
// are tested when they are put into their own container.
void checkValue(const Obj& value) {
  if (value.index() == 4) detail::checkDouble(std::get<4>(value));
}

// A get accessor's conversion; a mismatch names the key or the index.
template <class T, class Convert>
T getAs(const Obj& value, const std::string& key, const char* required, Convert convert) {
  auto converted = convert(value);
  if (!converted) typeMismatch(key, value, required);
  return *converted;
}

// The same conversion for an array element. The index is turned into text only on a mismatch, so a
// successful read builds no string for it.
template <class T, class Convert>
T getAs(const Obj& value, int index, const char* required, Convert convert) {
  auto converted = convert(value);
  if (!converted) typeMismatch(std::to_string(index), value, required);
  return *converted;
}

// No parsing takes place: a string that holds JSON text does not convert to an object, and neither
// does an array.
std::optional<JSONObject> toObject(const Obj& v) {
  if (v.index() == 6) return std::get<6>(v);
  return std::nullopt;
}

std::optional<JSONArray> toArray(const Obj& v) {
  if (v.index() == 7) return std::get<7>(v);
  return std::nullopt;
}

// The value stored under a key or at an index, read in place; nothing when
// absent.
const Obj kNothing;

// An absent key yields kNothing, which is kind 0, so each converter returns no value and the opt
// accessors reach their fallback without a separate test. The reference points into the entries
// and must not be kept across a change to the object.
const Obj& peek(const JSONObject::Impl& d, const std::string& key) {
  std::ptrdiff_t at = d.find(key);
  return at < 0 ? kNothing : d.entries[static_cast<std::size_t>(at)].second;
}

const Obj& peek(const JSONArray::Impl& d, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) return kNothing;
  return d.values[static_cast<std::size_t>(index)];
}

// The value that a get accessor converts, read in place.
const Obj& present(const JSONObject::Impl& d, const std::string& key) {
  std::ptrdiff_t at = d.find(key);
  // Absence is reported here with the key, which leaves getAs to report only values that exist but
  // do not convert. A JSON null, kind 1, counts as present.
  if (at < 0) throw JSONException("No value for " + key);
  return d.entries[static_cast<std::size_t>(at)].second;
}

const Obj& present(const JSONArray::Impl& d, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) {
    outOfRange(index, d.values.size());
  }
  const Obj& v = d.values[static_cast<std::size_t>(index)];
  // An index inside the range may still hold an absent value of kind 0, which is an error for get
  // accessors. JSON null, kind 1, passes.
  if (v.index() == 0) throw JSONException("Value at " + std::to_string(index) + " is null.");
  return v;
}

}  // namespace

namespace {
// One flag per thread, so a quiet scope on one thread leaves the messages built on other threads
// unchanged.
thread_local bool quietFailures = false;
}  // namespace

void readyJsonMemory(std::size_t bytes) { detail::JsonPool::ready(bytes); }

// The earlier setting is saved so that scopes can nest: leaving an inner scope restores true, and
// only the outermost brings back false. A scope must therefore end on the thread that began it, in
// reverse order of creation.
JSONQuietScope::JSONQuietScope() noexcept : previous_(quietFailures) { quietFailures = true; }
JSONQuietScope::~JSONQuietScope() { quietFailures = previous_; }

namespace detail {

std::string echo(std::string_view text) {
  // The three bytes are the UTF-8 form of an ellipsis. In a quiet scope it replaces the whole
  // value, so the message carries none of the document's text.
  if (quietFailures) return "\xE2\x80\xA6";
  if (text.size() <= kEchoLimit) return std::string(text);
  // text[cut] is the first byte to be dropped. If it is a continuation byte, the character began
  // earlier and has to go entirely: for a two-byte character straddling the limit, cut moves back
  // by one. Three steps are enough, as a UTF-8 character has at most three continuation bytes.
  std::size_t cut = kEchoLimit;
  // Never split a UTF-8 sequence: step back over continuation bytes.
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) {
    --cut;
  }
  std::string out(text.substr(0, cut));
  out += "\xE2\x80\xA6";
  return out;
}

// JSON has no notation for NaN or the infinities, so they are refused on the way in and not when
// the document is written.
void checkDouble(double value) {
  if (std::isnan(value) || std::isinf(value)) {
    throw JSONException("Forbidden numeric value: " + doubleText(value));
  }
}

void appendInteger(std::string& out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code needs no test. It writes no terminating NUL, hence the append by
  // range.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

}  // namespace detail

const char* detail::javaClass(const Obj& value) {
  switch (value.index()) {
    case 2:
      return "java.lang.Boolean";
    case 3: {
      long long v = std::get<3>(value);
      // Integers share one kind whatever their size, so the class name is chosen from the value: 5
      // reports Integer and 5000000000 reports Long.
      return (v >= INT_MIN && v <= INT_MAX) ? "java.lang.Integer" : "java.lang.Long";
    }
    case 4:
      return "java.lang.Double";
    case 5:
      return "java.lang.String";
    case 6:
      return "org.json.JSONObject";
    case 7:
      return "org.json.JSONArray";
    default:
      // This is the class name of the platform's JSON null object. Kind 0 would land here too, but
      // the callers in this code throw their own message for it first.
      return "org.json.JSONObject$1";
  }
}

// ---------------------------------------------------------------------------
// Obj

namespace {

// Arrays compare element by element. A pair of arrays met again on the same
// path means both hold themselves, which has no answer: that fails. The path
// is only searched once it is deeper than any ordinary document.
struct EqualsPath {
  // Up to this depth no search is made, which spares ordinary documents the cost. Two different
  // arrays that each hold themselves add 32 pairs, and the next step down finds the repeat and
  // throws.
  static constexpr std::size_t kSearchFrom = 32;
  // Borrowed pointers, used only for comparing addresses. Entries are the array pairs open at this
  // moment, outermost first.
  std::vector<std::pair<const void*, const void*>> pairs;
};

bool equalsAt(const Obj& a, const Obj& b, EqualsPath& path);

bool arraysEqual(const JSONArray& a, const JSONArray& b, EqualsPath& path) {
  const JSONArray::Impl* x = detail::JsonAccess::get(a);
  const JSONArray::Impl* y = detail::JsonAccess::get(b);
  // Shared contents are equal without a descent. This also gives an answer for an array that holds
  // itself when it is compared with itself.
  if (x == y) return true;
  if (x->values.size() != y->values.size()) return false;
  if (path.pairs.size() >= EqualsPath::kSearchFrom) {
    for (const auto& p : path.pairs) {
      if (p.first == x && p.second == y) throw JSONException("Valor contém a si mesmo");
    }
  }
  // The pair is on the path only while its elements are compared, so the same two arrays may
  // appear again side by side without being taken for a cycle. An exception skips the pop, which
  // does no harm because the path belongs to a single Obj::equals call.
  path.pairs.emplace_back(x, y);
  std::size_t i = 0;
  // The counter i pairs each visited element of x with its partner in y, so it relies on visits in
  // order, once per element. The size test above keeps i within y.
  const bool same =
      x->values.allOf([&](const Obj& v) { return equalsAt(v, y->values[i++], path); });
  path.pairs.pop_back();
  return same;
}

bool equalsAt(const Obj& a, const Obj& b, EqualsPath& path) {
  switch (a.index()) {
    case 0:
      return b.index() == 0;
    case 1:
      // JSON null also equals an absent value, but not the other way round: an absent value on the
      // left equals only another absent one. The order of the operands matters here.
      return b.index() == 0 || b.index() == 1;
    case 2:
      return b.index() == 2 && std::get<2>(a) == std::get<2>(b);
    case 3:
      // Integers and doubles never match each other, so 1 and 1.0 are unequal.
      return b.index() == 3 && std::get<3>(a) == std::get<3>(b);
    case 4: {
      if (b.index() != 4) return false;
      double x = std::get<4>(a);
      double y = std::get<4>(b);
      // Doubles compare as the platform's Double.equals does: any NaN equals any other, and the
      // rest compare by bits, so 0.0 and -0.0 differ.
      if (std::isnan(x) && std::isnan(y)) return true;
      std::uint64_t bx = 0;
      std::uint64_t by = 0;
      std::memcpy(&bx, &x, sizeof x);
      std::memcpy(&by, &y, sizeof y);
      return bx == by;
    }
    case 5:
      return b.index() == 5 && std::get<5>(a) == std::get<5>(b);
    case 6:
      // Objects are equal only when both handles share the same contents. Two objects parsed from
      // the same text are unequal, unlike two arrays of equal plain values.
      return b.index() == 6 &&
             detail::JsonAccess::get(std::get<6>(a)) == detail::JsonAccess::get(std::get<6>(b));
    case 7:
      return b.index() == 7 && arraysEqual(std::get<7>(a), std::get<7>(b), path);
  }
  return false;
}

}  // namespace

bool Obj::equals(const Obj& other) const {
  EqualsPath path;
  return equalsAt(*this, other, path);
}

std::string Obj::toString() const {
  switch (index()) {
    case 2:
      return std::get<2>(*this) ? "true" : "false";
    case 3: {
      std::string out;
      detail::appendInteger(out, std::get<3>(*this));
      return out;
    }
    case 4:
      return detail::doubleText(std::get<4>(*this));
    case 5:
      return std::get<5>(*this);
    case 6:
      return std::get<6>(*this).toString();
    case 7:
      return std::get<7>(*this).toString();
    default:
      return "null";
  }
}

// Any other kind gives a null handle and no exception; the failure comes later, as a
// NullPointerException from the first accessor used on it.
JSONObject Obj::asObject() const {
  if (index() == 6) return std::get<6>(*this);
  return JSONObject(nullptr);
}

namespace jstr {
std::string valueOf(const Obj& value) { return value.toString(); }
}  // namespace jstr

// ---------------------------------------------------------------------------
// JSONObject

JSONObject::JSONObject() : impl_(detail::newObjectContents(0)) {}

void JSONObject::release(Impl* contents) noexcept {
  // A count of one is this handle's alone: no other thread can copy it
  // meanwhile, so the last count needs no atomic change.
  std::atomic<std::uint32_t>& refs = contents->shared.refs;
  // The test short-circuits: a count of 1 goes straight to the clean-up. With a count of 2,
  // fetch_sub returns 2 and this handle just leaves. If two handles let go at once, exactly one
  // sees 1 and frees. The acquire ordering makes writes by former holders visible before the
  // contents are destroyed.
  if (refs.load(std::memory_order_acquire) != 1 &&
      refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  contents->entries.destroy();
  contents->dropIndex();
  // The block size depends on room, which can be read only while the contents are still alive, so
  // it is taken before the destructor runs. The pool needs it to take the block back.
  const std::size_t bytes = Impl::blockBytes(contents->room);
  contents->~Impl();
  detail::JsonPool::release(contents, bytes);
}

JSONObject::JSONObject(const std::string& text) : JSONObject(readCut(text, 0)) {}

JSONObject JSONObject::readCut(const std::string& text, std::size_t textUnits) {
  Obj value = detail::readJson(text, textUnits);
  // Well-formed text can still have the wrong top level: an array such as [1] parses, then fails
  // here with org.json.JSONArray as its type in the message.
  if (value.index() != 6) {
    if (value.index() == 0) throw JSONException("Value is null.");
    throw JSONException("Value " + detail::echo(value.toString()) + " of type " +
                        detail::javaClass(value) + " cannot be converted to JSONObject");
  }
  return std::move(std::get<6>(value));
}

const JSONObject::Impl& JSONObject::impl() const {
  // A handle made from nullptr, as optJSONObject returns for a missing member, fails here on first
  // use.
  if (!impl_) throw NullPointerException("JSONObject null");
  return *impl_;
}

JSONObject::Impl& JSONObject::implMutable() {
  if (!impl_) throw NullPointerException("JSONObject null");
  return *impl_;
}

int JSONObject::length() const { return static_cast<int>(impl().entries.size()); }

// The names are copied out in the order of the entries, so a caller may remove members while
// walking the result.
std::vector<std::string> JSONObject::keys() const {
  const Impl& d = impl();
  std::vector<std::string> out;
  out.reserve(d.entries.size());
  for (const auto& e : d.entries) out.push_back(e.first.str());
  return out;
}

// True for a member whose value is JSON null; isNull tells that case apart only together with has,
// as it is also true for a missing key.
bool JSONObject::has(const std::string& key) const { return impl().find(key) >= 0; }

Obj JSONObject::opt(const std::string& key) const {
  const Impl& d = impl();
  std::ptrdiff_t at = d.find(key);
  // An empty Obj, kind 0, means the key is missing, while a stored JSON null comes back as kind 1.
  if (at < 0) return Obj();
  return d.entries[static_cast<std::size_t>(at)].second;
}

bool JSONObject::isNull(const std::string& key) const {
  const Impl& d = impl();
  std::ptrdiff_t at = d.find(key);
  return at < 0 || d.entries[static_cast<std::size_t>(at)].second.index() == 1;
}

Obj JSONObject::get(const std::string& key) const { return present(impl(), key); }

std::string JSONObject::optString(const std::string& key) const { return optString(key, ""); }

std::string JSONObject::optString(const std::string& key, const std::string& fallback) const {
  return toText(peek(impl(), key)).value_or(fallback);
}

int JSONObject::optInt(const std::string& key, int fallback) const {
  return toInt(peek(impl(), key)).value_or(fallback);
}

long long JSONObject::optLong(const std::string& key, long long fallback) const {
  return toLong(peek(impl(), key)).value_or(fallback);
}

// Without a fallback from the caller, a missing or unconvertible value reads as NaN, so the result
// must be tested with isnan and not with ==.
double JSONObject::optDouble(const std::string& key) const { return optDouble(key, std::nan("")); }

double JSONObject::optDouble(const std::string& key, double fallback) const {
  return toDouble(peek(impl(), key)).value_or(fallback);
}

bool JSONObject::optBoolean(const std::string& key, bool fallback) const {
  return toBoolean(peek(impl(), key)).value_or(fallback);
}

// No conversion is tried and no exception is thrown for a wrong kind: a missing member and one of
// another kind both give a null handle.
JSONObject JSONObject::optJSONObject(const std::string& key) const {
  const Impl& d = impl();
  std::ptrdiff_t at = d.find(key);
  if (at < 0) return JSONObject(nullptr);
  const Obj& v = d.entries[static_cast<std::size_t>(at)].second;
  return v.index() == 6 ? std::get<6>(v) : JSONObject(nullptr);
}

JSONArray JSONObject::optJSONArray(const std::string& key) const {
  const Impl& d = impl();
  std::ptrdiff_t at = d.find(key);
  if (at < 0) return JSONArray(nullptr);
  const Obj& v = d.entries[static_cast<std::size_t>(at)].second;
  return v.index() == 7 ? std::get<7>(v) : JSONArray(nullptr);
}

std::string JSONObject::getString(const std::string& key) const {
  // Two steps can throw: present for a missing key, then getAs for a value that does not convert.
  // The other get accessors follow the same pattern with their own converter.
  return getAs<std::string>(present(impl(), key), key, "String", toText);
}

int JSONObject::getInt(const std::string& key) const {
  return getAs<int>(present(impl(), key), key, "int", toInt);
}

long long JSONObject::getLong(const std::string& key) const {
  return getAs<long long>(present(impl(), key), key, "long", toLong);
}

double JSONObject::getDouble(const std::string& key) const {
  return getAs<double>(present(impl(), key), key, "double", toDouble);
}

bool JSONObject::getBoolean(const std::string& key) const {
  return getAs<bool>(present(impl(), key), key, "boolean", toBoolean);
}

JSONObject JSONObject::getJSONObject(const std::string& key) const {
  return getAs<JSONObject>(present(impl(), key), key, "JSONObject", toObject);
}

JSONArray JSONObject::getJSONArray(const std::string& key) const {
  return getAs<JSONArray>(present(impl(), key), key, "JSONArray", toArray);
}

JSONObject& JSONObject::put(const std::string& key, const Obj& value) {
  Impl& d = implMutable();
  // Putting an absent value removes the key, so it never shows up as a member. To store a null,
  // the caller passes JSON null, kind 1.
  if (value.index() == 0) {
    d.erase(key);
    return *this;
  }
  // The test comes before set, so a refused NaN or infinity leaves the object as it was.
  checkValue(value);
  d.set(key, value);
  return *this;
}

JSONObject& JSONObject::putOpt(const std::string& key, const Obj& value) {
  // Here an absent value leaves an existing member untouched, where put would remove it.
  if (value.index() == 0) return *this;
  return put(key, value);
}

// Adding 1, 2 and 3 under one key gives 1, then [1,2], then [1,2,3]. An array already stored under
// the key is extended, not wrapped: [1] followed by 2 gives [1,2].
JSONObject& JSONObject::accumulate(const std::string& key, const Obj& value) {
  Impl& d = implMutable();
  std::ptrdiff_t at = d.find(key);
  if (at < 0) return put(key, value);
  Obj& current = d.entries[static_cast<std::size_t>(at)].second;
  if (current.index() == 7) {
    checkValue(value);
    detail::JsonAccess::contents(std::get<7>(current)).values.push_back(value);
    return *this;
  }
  // The pair is built aside and moved into the member last, so a value refused by checkValue
  // leaves the old one in place.
  JSONArray pair;
  auto& values = detail::JsonAccess::contents(pair).values;
  values.push_back(current);
  checkValue(value);
  values.push_back(value);
  current = std::move(pair);
  return *this;
}

Obj JSONObject::remove(const std::string& key) { return implMutable().erase(key); }

// ---------------------------------------------------------------------------
// JSONArray

JSONArray::JSONArray() : impl_(detail::newArray()) {}

JSONArray::JSONArray(const std::string& text) {
  Obj value = detail::readJson(text);
  if (value.index() != 7) {
    if (value.index() == 0) throw JSONException("Value is null.");
    throw JSONException("Value " + detail::echo(value.toString()) + " of type " +
                        detail::javaClass(value) + " cannot be converted to JSONArray");
  }
  // Reached only for an array, so the handle takes over the parsed contents without copying the
  // elements.
  impl_ = std::move(std::get<7>(value).impl_);
}

const JSONArray::Impl& JSONArray::impl() const {
  if (!impl_) throw NullPointerException("JSONArray null");
  return *impl_;
}

// The elements let go of their values themselves, fetching ahead.
JSONArray::Impl::~Impl() = default;

JSONArray::Impl& JSONArray::implMutable() {
  if (!impl_) throw NullPointerException("JSONArray null");
  // A record derived from the values no longer holds once they change.
  impl_->memo.reset();
  return *impl_;
}

int JSONArray::length() const { return static_cast<int>(impl().values.size()); }

Obj JSONArray::opt(int index) const {
  const Impl& d = impl();
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) return Obj();
  return d.values[static_cast<std::size_t>(index)];
}

bool JSONArray::isNull(int index) const {
  const Impl& d = impl();
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) return true;
  std::size_t kind = d.values[static_cast<std::size_t>(index)].index();
  // Both an empty element and a JSON null count as null, and so does an index outside the array.
  return kind == 0 || kind == 1;
}

Obj JSONArray::get(int index) const { return present(impl(), index); }

std::string JSONArray::optString(int index) const { return optString(index, ""); }

std::string JSONArray::optString(int index, const std::string& fallback) const {
  return toText(peek(impl(), index)).value_or(fallback);
}

int JSONArray::optInt(int index, int fallback) const {
  return toInt(peek(impl(), index)).value_or(fallback);
}

long long JSONArray::optLong(int index, long long fallback) const {
  return toLong(peek(impl(), index)).value_or(fallback);
}

double JSONArray::optDouble(int index) const { return optDouble(index, std::nan("")); }

double JSONArray::optDouble(int index, double fallback) const {
  return toDouble(peek(impl(), index)).value_or(fallback);
}

bool JSONArray::optBoolean(int index, bool fallback) const {
  return toBoolean(peek(impl(), index)).value_or(fallback);
}

JSONObject JSONArray::optJSONObject(int index) const {
  const Impl& d = impl();
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) return JSONObject(nullptr);
  const Obj& v = d.values[static_cast<std::size_t>(index)];
  return v.index() == 6 ? std::get<6>(v) : JSONObject(nullptr);
}

JSONArray JSONArray::optJSONArray(int index) const {
  const Impl& d = impl();
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) return JSONArray(nullptr);
  const Obj& v = d.values[static_cast<std::size_t>(index)];
  return v.index() == 7 ? std::get<7>(v) : JSONArray(nullptr);
}

std::string JSONArray::getString(int index) const {
  return getAs<std::string>(present(impl(), index), index, "String", toText);
}

int JSONArray::getInt(int index) const {
  return getAs<int>(present(impl(), index), index, "int", toInt);
}

long long JSONArray::getLong(int index) const {
  return getAs<long long>(present(impl(), index), index, "long", toLong);
}

double JSONArray::getDouble(int index) const {
  return getAs<double>(present(impl(), index), index, "double", toDouble);
}

bool JSONArray::getBoolean(int index) const {
  return getAs<bool>(present(impl(), index), index, "boolean", toBoolean);
}

JSONObject JSONArray::getJSONObject(int index) const {
  return getAs<JSONObject>(present(impl(), index), index, "JSONObject", toObject);
}

JSONArray JSONArray::getJSONArray(int index) const {
  return getAs<JSONArray>(present(impl(), index), index, "JSONArray", toArray);
}

JSONArray& JSONArray::put(const Obj& value) {
  // The test comes before implMutable, so a refused value changes neither the elements nor the
  // memo.
  checkValue(value);
  implMutable().values.push_back(value);
  return *this;
}

JSONArray& JSONArray::put(int index, const Obj& value) {
  checkValue(value);
  Impl& d = implMutable();
  // A negative index has to be refused before the casts below, which would turn it into a huge
  // size.
  if (index < 0) outOfRange(index, d.values.size());
  // An index past the end is allowed: putting at 4 in an array of two first extends it to five
  // places, and then the last one is assigned.
  d.values.grow(static_cast<std::size_t>(index) + 1);
  d.values.at(static_cast<std::size_t>(index)) = value;
  return *this;
}

Obj JSONArray::remove(int index) {
  Impl& d = implMutable();
  // Unlike get, an index outside the array is no error and returns an empty value.
  if (index < 0 || static_cast<std::size_t>(index) >= d.values.size()) return Obj();
  return d.values.erase(static_cast<std::size_t>(index));
}

}  // namespace droid

// ---------------------------------------------------------------------------
// Building

namespace droid::detail {

JSONObject JsonBuild::object(std::size_t reserve) { return newObject(reserve); }

JSONArray JsonBuild::array(std::size_t reserve) {
  auto impl = detail::newArray();
  impl->values.reserve(reserve);
  return JsonAccess::make(std::move(impl));
}

// A repeated key keeps its first position and takes the newest value. Unlike JSONObject::put, a
// value of kind 0 is stored and does not remove the key.
void JsonBuild::put(JSONObject& object, std::string&& key, Obj&& value) {
  JSONObject::Impl& d = JsonAccess::contents(object);
  checkValue(value);
  const std::ptrdiff_t at = d.find(key);
  if (at >= 0) {
    d.entries[static_cast<std::size_t>(at)].second = std::move(value);
  } else {
    d.append(JsonKey(key), std::move(value));
  }
}

// Returns an empty place for the member's value, which the caller then fills. A later call may
// grow the entries and move them, so the reference must be used before the next slot call.
Obj& JsonFill::slot(std::string_view key) {
  JSONObject::Impl& d = *contents_;
  JsonKey name(key);
  // One bit per tag makes seen_ a quick filter. Names that are not held inside the key have no
  // tag, get 0 and take the slower way below.
  const std::uint64_t bit = name.inside() ? std::uint64_t{1} << name.insideTag() : 0;
  // The short way is open only while no index exists, the new member would not reach the count
  // that needs one, and there is room left. Adding here therefore neither moves entries nor has an
  // index to update.
  if (bit != 0 && d.index == nullptr && d.entries.size() + 1 < JSONObject::Impl::kIndexFrom &&
      !d.entries.full()) {
    // A clear bit proves that the name is new, so no scan is needed. A set bit only says that it
    // may be there, since two names can share a tag; if the scan finds no equal bytes, the member
    // is added as usual.
    if ((seen_ & bit) != 0) {
      for (std::size_t i = 0, n = d.entries.size(); i < n; ++i) {
        JsonEntry& e = d.entries.unmarked(i);
        if (e.first.sameBytes(name)) {
          // A repeated name reuses its place with the old value cleared, so the last value wins
          // and keys stay unique.
          e.second = Obj();
          return e.second;
        }
      }
    }
    seen_ |= bit;
    return d.entries.emplaceUnmarked(std::move(name)).second;
  }
  // Past the members a scan serves, or past the room: the key index's way
  // (the members reached are marked at once). The room may grow here, past
  // what a scan serves.
  seen_ |= bit;
  scanned_ = false;
  const std::ptrdiff_t at = d.find(name);
  if (at >= 0) {
    Obj& present = d.entries[static_cast<std::size_t>(at)].second;
    present = Obj();
    return present;
  }
  d.append(std::move(name), Obj());
  // The reference is taken after append, because append may have moved the entries.
  return d.entries.back().second;
}

Obj& JsonBuild::slot(JSONArray& array) { return JsonAccess::contents(array).values.emplace_back(); }

// For values written through slot: the place is handed out before its value exists, so a double
// stored there has not been tested yet.
void JsonBuild::check(const Obj& value) { checkValue(value); }

void JsonBuild::append(JSONArray& array, Obj&& value) {
  checkValue(value);
  JsonAccess::contents(array).values.push_back(std::move(value));
}

void JsonBuild::appendRange(JSONArray& array, const JSONArray& from, std::size_t begin,
                            std::size_t end) {
  // Runs of whole chunks are shared, not copied handle by handle.
  const JSONArray::Impl* source = JsonAccess::get(from);
  JsonAccess::contents(array).values.appendRange(source->values, begin, end);
}

// Borrows the object in place without touching its count. The pointer holds only while the array
// keeps that element; a null handle, an index past the end or another kind gives nullptr.
const JSONObject* JsonBuild::objectAt(const JSONArray& array, std::size_t index) noexcept {
  const JSONArray::Impl* impl = JsonAccess::get(array);
  if (impl == nullptr || index >= impl->values.size()) return nullptr;
  const Obj& value = impl->values[index];
  return value.index() == 6 ? &std::get<6>(value) : nullptr;
}

const JsonMemo* JsonBuild::memo(const JSONArray& array) noexcept {
  const JSONArray::Impl* impl = JsonAccess::get(array);
  // The array still owns the record, and the next implMutable call on it deletes it, so the
  // pointer must not outlive a change.
  return impl ? impl->memo.get() : nullptr;
}

// To be called after the last change to the array, since any later access through implMutable
// drops the record again.
void JsonBuild::keep(JSONArray& array, std::unique_ptr<const JsonMemo> memo) {
  JsonAccess::contents(array).memo = std::move(memo);
}

// Does once, for a fixed set of names, the work that peek would otherwise repeat for each object:
// the hash for indexed objects and the 16-byte form for scanned ones. Names keep their order,
// which is the order of peek's results.
JsonNames::JsonNames(std::initializer_list<std::string_view> names) {
  for (std::string_view text : names) {
    Name name;
    name.text = std::string(text);
    name.hash = JSONObject::Impl::hashKey(text);
    // This must follow the same length rule as JsonKey itself, because peek compares a name only
    // with keys stored in the same form.
    name.inside = text.size() <= JsonKey::kInline;
    if (name.inside) JsonKey(text).insideBytes(name.bytes.data());
    names_.push_back(std::move(name));
  }
}

// Meant to be used in two steps: first with members false to fetch the header, later with members
// true. The second step reads the header to find the entries, so without the first it may wait for
// memory itself.
void JsonBuild::prefetch(const JSONObject& object, bool members) noexcept {
  const JSONObject::Impl* d = JsonAccess::get(object);
  if (d == nullptr) return;
  if (!members) {
    // The header may cross into a second cache line.
    __builtin_prefetch(d);
    __builtin_prefetch(reinterpret_cast<const char*>(d) + sizeof(JSONObject::Impl) - 1);
    return;
  }
  const char* first = reinterpret_cast<const char*>(d->entries.data());
  std::size_t bytes = d->entries.size() * sizeof(JsonEntry);
  // At most 16 lines of 64 bytes are fetched for the entries and 8 for the index, so one large
  // object does not push out everything else. An index of 64 slots of 4 bytes takes 4 lines.
  if (bytes > 1024) bytes = 1024;
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at);
  if (d->index != nullptr) {
    const char* index = reinterpret_cast<const char*>(d->index);
    for (std::size_t at = 0; at < d->indexSize() * sizeof(std::uint32_t) && at < 512; at += 64) {
      __builtin_prefetch(index + at);
    }
  }
}

// Finds several members in one pass. values must have room for names.size() pointers; values[k]
// ends up pointing at the member for name k, or is nullptr. The pointers are borrowed and hold
// only until the object changes.
void JsonBuild::peek(const JSONObject& object, const JsonNames& names,
                     const Obj** values) noexcept {
  const std::size_t n = names.size();
  for (std::size_t k = 0; k < n; ++k) values[k] = nullptr;
  const JSONObject::Impl* d = JsonAccess::get(object);
  if (d == nullptr) return;
  const JsonEntries& entries = d->entries;
  if (d->index != nullptr) {
    // The mask works because the index size is a power of two: in a table of 64 slots, hash & 63
    // picks the start, and slot 63 is followed by slot 0.
    const std::size_t mask = d->indexSize() - 1;
    for (std::size_t k = 0; k < n; ++k) {
      const JsonNames::Name& name = names.names_[k];
      for (std::size_t slot = name.hash & mask;; slot = (slot + 1) & mask) {
        // The index stores a position plus one, so 0 can mark a free slot: a 5 stands for
        // entries[4]. A free slot ends the search, so the table must keep at least one or an
        // absent name would loop forever.
        const std::uint32_t at = d->index[slot];
        if (at == 0) break;
        // The hash only chooses where to start, and neighbouring slots may belong to other keys,
        // so the text itself decides.
        if (JSONObject::Impl::sameKey(entries[at - 1].first, name.text)) {
          values[k] = &entries[at - 1].second;
          break;
        }
      }
    }
    return;
  }
  // Keys are unique: each member matches at most one name.
  for (const JsonEntry& e : entries) {
    // Without an index each member is held against the names. A key held inside can only equal a
    // name that is short enough to be held inside too, so each branch skips names of the other
    // form.
    if (e.first.inside()) {
      // Names held inside are equal when their 16 bytes are.
      char bytes[16];
      e.first.insideBytes(bytes);
      for (std::size_t k = 0; k < n; ++k) {
        const JsonNames::Name& name = names.names_[k];
        if (name.inside && std::memcmp(bytes, name.bytes.data(), 16) == 0) {
          values[k] = &e.second;
          break;
        }
      }
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        const JsonNames::Name& name = names.names_[k];
        // Longer names have no 16-byte form and are compared by their text.
        if (!name.inside && JSONObject::Impl::sameKey(e.first, name.text)) {
          values[k] = &e.second;
          break;
        }
      }
    }
  }
}

}  // namespace droid::detail
