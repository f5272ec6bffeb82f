/*
 * Reads children, texts and rows out of JSON values, answering a miss with a new empty container
 * or text, and builds objects. Objects are filled by two loops: copy runs merge into a new object,
 * and the header's obj template hands its arguments to objv. In both loops a JSON failure leaves
 * as an illegal argument.
 */
#include "game/common/Json.h"

#include "droid/lang/exceptions.h"

namespace orvek {

namespace {

// A JSON failure inside a helper reaches the caller as an illegal argument
// that names it and keeps it as the cause.
[[noreturn]] void rethrowAsIllegalArgument(const droid::JSONException& e) {
  // current_exception() gives the cause only while a handler is running, so this must be called
  // from inside a catch block.
  throw droid::IllegalArgumentException(std::string("org.json.JSONException: ") + e.what(),
                                        std::current_exception());
}

}  // namespace

droid::JSONObject Json::object(const droid::JSONObject& parent, const std::string& key) {
  if (parent) {
    droid::JSONObject child = parent.optJSONObject(key);
    if (child) return child;
  }
  return droid::JSONObject();
}

droid::JSONArray Json::array(const droid::JSONObject& parent, const std::string& key) {
  if (parent) {
    droid::JSONArray child = parent.optJSONArray(key);
    if (child) return child;
  }
  return droid::JSONArray();
}

std::string Json::text(const droid::JSONObject& parent, const std::string& key) {
  if (!parent) return std::string();
  const droid::Obj value = parent.opt(key);
  // The cases are positions in the variant behind Obj and must follow any reordering of its
  // alternatives.
  switch (value.index()) {
    case 2:
    case 3:
    case 4:
      return value.toString();
    case 5:
      return std::get<5>(value);
    default:
      // An object, a list or null where a text belongs reads as missing,
      // never as its JSON text.
      return std::string();
  }
}

std::vector<droid::JSONObject> Json::list(const droid::JSONArray& array) {
  std::vector<droid::JSONObject> out;
  for (int i = 0; i < array.length(); ++i) {
    droid::JSONObject element = array.optJSONObject(i);
    if (element) out.push_back(std::move(element));
  }
  return out;
}

Json::Head Json::head(const droid::JSONArray& array, int most) {
  Head out;
  int taken = 0;
  for (int i = 0; array && i < array.length(); ++i) {
    droid::JSONObject element = array.optJSONObject(i);
    // Skipped elements count neither as taken nor as left out: with most 2, three objects and a
    // number give two rows and leftOut 1.
    if (!element) continue;
    if (taken < most) {
      out.rows.put(droid::Obj(std::move(element)));
      ++taken;
    } else {
      ++out.leftOut;
    }
  }
  return out;
}

droid::JSONObject Json::find(const droid::JSONArray& array, const std::string& id) {
  for (int i = 0; i < array.length(); ++i) {
    droid::JSONObject element = array.optJSONObject(i);
    // A missing id reads as the empty text, so an empty id finds the first object without one.
    if (element && element.optString("id") == id) return element;
  }
  return droid::JSONObject();
}

void Json::merge(droid::JSONObject target, const droid::JSONObject& source) {
  // The keys are listed before the first put, so the loop never walks a container it is changing.
  const std::vector<std::string> keys = source.keys();
  try {
    for (const std::string& key : keys) target.put(key, source.get(key));
  } catch (const droid::JSONException& e) {
    rethrowAsIllegalArgument(e);
  }
}

droid::JSONObject Json::copy(const droid::JSONObject& source) {
  droid::JSONObject out;
  merge(out, source);
  return out;
}

droid::JSONObject Json::objv(const std::vector<droid::Obj>& list) {
  droid::JSONObject out;
  try {
    for (std::size_t i = 0; i < list.size(); i += 2) {
      const droid::Obj& key = list[i];
      const bool hasValue = i + 1 < list.size();
      if (key.index() == 0 && hasValue) throw droid::JSONException("Names must be non-null");
      if (key.index() != 0 && key.index() != 5) {
        throw droid::RuntimeException("java.lang.ClassCastException: " + key.toString() +
                                      " cannot be cast to java.lang.String");
      }
      // For the list a, 1, b the last key is at 2 and its value would be at 3, so this throws
      // index 3 for length 3. A null key without a value ends here too.
      if (!hasValue) {
        throw droid::IndexOutOfBoundsException(
            "java.lang.ArrayIndexOutOfBoundsException: Index " + std::to_string(i + 1) +
            " out of bounds for length " + std::to_string(list.size()));
      }
      out.put(std::get<5>(key), list[i + 1]);
    }
  } catch (const droid::JSONException& e) {
    rethrowAsIllegalArgument(e);
  }
  return out;
}

}  // namespace orvek
