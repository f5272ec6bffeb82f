// Outside bytes as a server catalogue, an interaction and an owned item
// translated through digest keys, and as a translation bundle. Every
// refusal is a droid exception; the given records are never changed by a
// failed translation; an owned item is never refused for a missing text.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "droid/content/preferences.h"
#include "droid/lang/exceptions.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"

namespace {

std::string entry(const std::string& text) {
  const std::string key = orvek::I18nCatalog::key(text);
  return droid::JSONObject::quote(key) + ":{\"pt-BR\":" + droid::JSONObject::quote(text) +
         ",\"en\":" + droid::JSONObject::quote("en " + text) +
         ",\"es\":" + droid::JSONObject::quote("es " + text) + "}";
}

// A service that starts in the given language (set once, not per run).
std::shared_ptr<orvek::I18n> makeService(const std::string& code) {
  const std::string home = (std::filesystem::temp_directory_path() / "orvek-catalog-fuzz").string();
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  orvek::I18n::Bundles bundles;
  bundles.put("catalog.json", orvek::I18n::decode("{" + entry("a") + "," + entry("b") + "," +
                                                  entry("Espada") + "}"));
  droid::SharedPreferences preferences = droid::detail::preferences("fuzz-" + code);
  preferences.edit().putString("language", code).apply();
  return std::make_shared<orvek::I18n>(preferences, bundles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<orvek::I18n> i18n = makeService("pt-BR");
  static const std::shared_ptr<orvek::I18n> english = makeService("en");
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    orvek::I18n::parse([&] {
      orvek::I18n::Bundles bundles;
      bundles.put("fuzz.json", orvek::I18n::decode(text));
      return bundles;
    }());
  } catch (const droid::Throwable&) {
  }
  droid::JSONObject record = nullptr;
  try {
    record = droid::JSONObject(text);
  } catch (const droid::Throwable&) {
    return 0;
  }
  const std::string before = record.toString();
  try {
    orvek::I18nCatalog::localizeInteraction(record, i18n);
  } catch (const droid::Throwable&) {
  }
  // An owned item is never refused for a text the bundles lack: the text
  // stays, and its key is told.
  try {
    std::string missed;
    orvek::I18nCatalog::localizeOwnedItem(record, i18n, &missed);
    if (!missed.empty() && missed.rfind("catalog.", 0) != 0) std::abort();
  } catch (const droid::IllegalStateException& e) {
    if (std::string(e.what()).rfind("Unknown translation key", 0) == 0) std::abort();
  } catch (const droid::Throwable&) {
  }
  try {
    orvek::I18nCatalog::Localized localized(record, i18n);
    localized.language(english);
    localized.original(record);
    localized.language(i18n);
  } catch (const droid::Throwable&) {
    // A refused catalogue is left as it came.
    if (record.toString() != before) std::abort();
  }
  return 0;
}
