// Format strings from outside (translation texts): parsing, checks and
// printing against a fixed set of arguments of every kind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "droid/data/format.h"
#include "droid/lang/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const std::string format(reinterpret_cast<const char*>(data), size);
  // Widths and precisions of five or more digits only make huge texts.
  int run = 0;
  for (char c : format) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run >= 5) return 0;
  }
  static const droid::Locale kLocales[] = {droid::Locale("en"), droid::Locale("pt-BR"),
                                           droid::Locale("es"), droid::Locale("tr")};
  droid::JSONObject object;
  object.put("k", 1);
  const std::vector<droid::Obj> args = {droid::Obj(),
                                        droid::JsonNull(),
                                        true,
                                        -42,
                                        1LL << 40,
                                        -0.0,
                                        1234.5678,
                                        1e300,
                                        "text \xC3\xA9\xF0\x9F\x98\x80",
                                        object,
                                        droid::JSONArray(),
                                        0x1F600};
  try {
    (void)droid::jstr::formatv(kLocales[size % 4], format, args);
  } catch (const droid::IllegalArgumentException&) {
  }
  return 0;
}
