#pragma once
// The translation service of the client: the checked tables of the packaged
// translation bundles ("i18n/*.json" of the assets), lookups of a key with
// its arguments checked and formatted in the current language, numbers in
// that language, and the chosen language kept in the preference "language".
//
// A bundle is one JSON object: translation key -> {language code -> text}.
// Every key carries a text for each of CODES; a text's "%N$x" placeholders
// define the arguments the key takes, and every language must agree with
// "pt-BR" on them. Reading and checking happen once, in the constructor; a
// defect ends the construction with a message that names the file or key.
//
// Lookups, code(), locale(), number() and integer() may run on any thread at
// once; setLanguage() runs on the UI thread and publishes a new language
// record with one atomic exchange, so a lookup sees one language throughout.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/preferences.h"
#include "droid/data/json.h"
#include "droid/lang/ordered_map.h"
#include "droid/lang/system.h"
#include "droid/lang/text.h"
#include "game/net/Translator.h"

namespace droid {
class Context;
}

namespace orvek {

class I18n : public Translator {
 public:
  // The supported languages; the first is the reference of argument
  // signatures and the default language.
  static constexpr std::array<const char*, 3> CODES = {"pt-BR", "en", "es"};
  // The preference that holds the chosen language's code.
  static constexpr const char* PREFERENCE = "language";

  struct Entry {
    // Language code -> text as written, one per supported code.
    std::map<std::string, std::string> texts;
    // Zero-based argument index -> kind letter ('s', 'd', 'f', 'b', 'c').
    std::map<int, char> arguments;
  };

  // One language: immutable, shared by every reader that took it.
  struct Language {
    explicit Language(const std::string& code);
    std::string code;
    droid::Locale locale;
    // Made once per language: at most two fraction digits, and whole numbers.
    droid::NumberFormat numbers;
    droid::NumberFormat integers;
  };

  using Bundles = droid::LinkedHashMap<std::string, droid::JSONObject>;

  // Reads the bundles from the context's assets, then as the next one.
  I18n(droid::Context* context, droid::SharedPreferences preferences);
  // Checks the bundles and starts in the stored language ("pt-BR" when none
  // is stored; an unsupported or unreadable stored value is replaced by
  // "pt-BR" in the preferences, with a warning in the log).
  I18n(droid::SharedPreferences preferences, const Bundles& bundles);

  I18n(const I18n&) = delete;
  I18n& operator=(const I18n&) = delete;

  // The key's text in the current language with the values put in.
  // IllegalStateException "Unknown translation key: <key>";
  // IllegalArgumentException "Wrong translation argument count: <key>" or
  // "Wrong translation argument type: <key>/<index>".
  std::string tv(const std::string& key, const std::vector<droid::Obj>& values) const;

  // tv() with each argument made into one value (an int becomes an integer,
  // a text stays a text).
  template <class... Args>
  std::string t(const std::string& key, const Args&... args) const {
    if constexpr (sizeof...(Args) == 0) {
      return tv(key, {});
    } else {
      std::vector<droid::Obj> values;
      values.reserve(sizeof...(Args));
      (values.emplace_back(args), ...);
      return tv(key, values);
    }
  }
  // The translator form used by the network client.
  std::string t(const std::string& key, const std::vector<droid::Obj>& values) const override {
    return tv(key, values);
  }

  // The key's text for a count of things: under key + ".one" when the
  // current language names that count in the singular and the bundles hold
  // that form, else under the key itself (the general, plural form). The
  // count only chooses the form; the values are put in as tv() does.
  std::string tpv(const std::string& key, double count,
                  const std::vector<droid::Obj>& values) const override;
  template <class... Args>
  std::string tp(const std::string& key, double count, const Args&... args) const {
    std::vector<droid::Obj> values;
    values.reserve(sizeof...(Args));
    (values.emplace_back(args), ...);
    return tpv(key, count, values);
  }
  // The key's text said of a person of the given sex ("female" or "male"):
  // under key + ".female" for a woman when the bundles hold that form, else
  // under the key itself.
  std::string tgv(const std::string& key, const std::string& sex,
                  const std::vector<droid::Obj>& values) const;
  template <class... Args>
  std::string tg(const std::string& key, const std::string& sex, const Args&... args) const {
    std::vector<droid::Obj> values;
    values.reserve(sizeof...(Args));
    (values.emplace_back(args), ...);
    return tgv(key, sex, values);
  }
  // The suffix of a key's feminine form.
  static constexpr const char* FEMININE = ".female";
  // The suffix of a key's singular form.
  static constexpr const char* SINGULAR = ".one";
  // Whether the language names this count in the singular: exactly one
  // thing in each supported language (none and many take the plural).
  static bool singular(const std::string& code, double count);

  bool has(const std::string& key) const override;

  std::string code() const;
  droid::Locale locale() const;
  // The value with at most two fraction digits in the current language;
  // IllegalArgumentException "Nonfinite localized number" for NaN and
  // infinities.
  std::string number(double value) const;
  std::string integer(long long value) const;

  // Makes the code current and stores it under "language" (applied at once,
  // written in the background). Tells nobody.
  void setLanguage(const std::string& code);

  // The code itself when it is one of CODES (byte for byte), else
  // IllegalArgumentException "Unsupported language: <code>".
  static std::string requireCode(const std::string& code);

  // --- Bundles (no state) ---

  // The bundles of the assets folder "i18n", in name order.
  // IllegalStateException "Invalid translation assets" with the cause.
  static Bundles read(const droid::AssetManager& assets);
  // One bundle text, read strictly.
  static droid::JSONObject decode(const std::string& text);
  // One object by the bundle rules: the bundle's own (top) or a language
  // object.
  static droid::JSONObject readObject(droid::JSONTokener& tokener, bool top);
  // The checked table of all bundles.
  static std::unordered_map<std::string, Entry> parse(const Bundles& bundles);
  // The argument signature of one text; `key` names it in messages.
  static std::map<int, char> signature(const std::string& text, const std::string& key);

 private:
  std::shared_ptr<const Language> language() const { return current.load(); }
  std::string format(const Language& record, const std::string& key,
                     const std::vector<droid::Obj>& values) const;

  droid::SharedPreferences preferences;
  const std::unordered_map<std::string, Entry> entries;
  std::atomic<std::shared_ptr<const Language>> current;
};

}  // namespace orvek
