// Reads arbitrary bytes as JSON text and writes what was read. Written text
// must read back, and from the second round on reading and writing must
// give the same text again. A second read of the same bytes, after the
// reader has seen the names of the first, must give the same value or the
// same failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"

namespace {

std::string rewrite(const std::string& text) {
  droid::JSONArray holder(text);
  return holder.toString(1);
}

// The value read from the text as compact text, or the failure.
std::string outcome(const std::string& text) {
  try {
    return "value " + droid::JSONTokener(text).nextValue().toString();
  } catch (const droid::JSONException& e) {
    return std::string("failure ") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string once = outcome(text);
  if (outcome(text) != once) std::abort();
  droid::JSONTokener tokener(text);
  droid::Obj value;
  try {
    value = tokener.nextValue();
    (void)tokener.nextClean();
  } catch (const droid::JSONException&) {
    return 0;
  }
  (void)value.toString();
  (void)value.equals(value);
  std::string first;
  try {
    droid::JSONArray holder;
    holder.put(value);
    first = holder.toString(1);
  } catch (const droid::JSONException&) {
    return 0;  // NaN or an infinity read into an array cannot be written
  }
  // Numbers and paired surrogates settle in the first round.
  const std::string second = rewrite(first);
  if (rewrite(second) != second) std::abort();
  return 0;
}
