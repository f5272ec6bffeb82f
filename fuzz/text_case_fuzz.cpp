// Outside texts through case mapping, normalisation and date patterns: nothing
// may crash, normalisation is stable, and a pattern either formats or fails
// with IllegalArgumentException.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/lang/casemap.h"
#include "droid/lang/datetime.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"

// The first byte picks a locale and the rest is the text, which is case mapped, normalised and
// then reused as a date pattern. Only the normal forms are compared; the other results are
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const droid::Locale kLocales[] = {droid::Locale::ROOT, droid::Locale("tr"),
                                           droid::Locale("lt"), droid::Locale("pt-BR"),
                                           droid::Locale("es"), droid::Locale("de")};
  // The divisor must match the number of entries above; 'a' (97) picks index 1, "tr".
  const droid::Locale& locale = kLocales[data[0] % 6];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  (void)droid::jstr::toUpperCase(text, locale);
  (void)droid::jstr::toLowerCase(text, locale);

  bool refused = false;
  std::string nfc, nfd;
  try {
    nfc = droid::jstr::normalizeNFC(text);
    nfd = droid::jstr::normalizeNFD(text);
  } catch (const droid::IllegalArgumentException&) {
    refused = true;
  }
  // Either call may have thrown, leaving a form empty. The checks run outside the try, so a
  // refusal of an already normalised text ends the run.
  if (!refused) {
    if (droid::jstr::normalizeNFC(nfd) != nfc) std::abort();
    if (droid::jstr::normalizeNFD(nfc) != nfd) std::abort();
  }

  try {
    (void)droid::jtime::formatPattern(text, locale, 1709640424120LL);
  } catch (const droid::IllegalArgumentException&) {
  }
  return 0;
}
