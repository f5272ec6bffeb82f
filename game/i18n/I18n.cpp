/*
 * Turns the packaged translation bundles into one checked table and answers text lookups from it.
 * At construction the data goes through read(), decode() and readObject() into JSON objects, then
 * through parse() and signature() into `entries`, which is constant from then on. Text lookups end
 * in format(), which checks the values against the stored signature before it fills the text in.
 * The shared state that changes is the `current` language record: a lookup takes one reference to
 * it and works with that to the end, while setLanguage() puts a new record in its place.
 */
#include "game/i18n/I18n.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "droid/content/context.h"
#include "droid/data/format.h"
#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/unicode.h"

namespace orvek {

namespace {

using droid::IllegalArgumentException;
using droid::IllegalStateException;

constexpr const char* kTag = "I18n";

// One placeholder, and the test of whether a text uses positions at all.
const droid::jregex::Pattern& formatPattern() {
  // Group 1 is the one-based position and group 2 the conversion letter: "%2$05d" gives "2" and
  // "d". Group 1 stays unmatched for "%d" and for "%%", which signature() tells apart by the
  // conversion.
  static const droid::jregex::Pattern FORMAT = droid::jregex::Pattern::compile(
      "%(?:(\\d+)\\$)?[-#+ 0,(]*(?:\\d+)?(?:\\.\\d+)?([sSdDfFeEgGoxXbBcC%])");
  return FORMAT;
}

const droid::jregex::Pattern& positionalPattern() {
  static const droid::jregex::Pattern POSITIONAL = droid::jregex::Pattern::compile("%\\d+\\$");
  return POSITIONAL;
}

bool supported(const std::string& code) {
  return std::find_if(I18n::CODES.begin(), I18n::CODES.end(),
                      [&code](const char* c) { return code == c; }) != I18n::CODES.end();
}

// Not blank, untrimmed, and free of C0 and C1 control characters.
bool validKey(const std::string& key) {
  if (key.empty()) return false;
  const auto first = static_cast<unsigned char>(key.front());
  const auto last = static_cast<unsigned char>(key.back());
  // Only the ends are tested for a space, so "a b" is a valid key and " a" is not. The empty key
  // has to be turned away first, since front() and back() need a character.
  if (first <= 0x20 || last <= 0x20) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < key.size()) {
      const auto next = static_cast<unsigned char>(key[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

// Expects a lower-case letter, as signature() hands it over. Conversions that take the same type
// of value share a kind, so "%1$d" in one language and "%1$x" in another count as the same
// argument.
char kindOf(char conversion) {
  switch (conversion) {
    case 'd':
    case 'o':
    case 'x':
      return 'd';
    case 'f':
    case 'e':
    case 'g':
      return 'f';
    case 'b':
      return 'b';
    case 'c':
      return 'c';
    default:
      return 's';
  }
}

droid::Obj sampleOf(char kind) {
  switch (kind) {
    case 'd':
      return droid::Obj(1);
    case 'f':
      return droid::Obj(1.0);
    case 'b':
      return droid::Obj(true);
    case 'c':
      return droid::Obj(65);
    default:
      return droid::Obj("text");
  }
}

// Whether a run-time value suits an argument kind; nothing suits none.
bool accepts(char kind, const droid::Obj& value) {
  // The held type must match without widening: an integer is refused for 'f' and a double for 'd',
  // so a caller passes 3.0 and not 3 to a "%1$.1f" text.
  switch (kind) {
    case 's':
      return value.index() != 0;
    case 'd':
    case 'c':
      return std::holds_alternative<long long>(value);
    case 'f':
      return std::holds_alternative<double>(value);
    case 'b':
      return std::holds_alternative<bool>(value);
    default:
      return false;
  }
}

const droid::AssetManager& assetsOf(droid::Context* context) {
  if (!context) throw droid::NullPointerException("context");
  return context->getAssets();
}

}  // namespace

I18n::Language::Language(const std::string& languageCode)
    : code(languageCode),
      locale(languageCode),
      numbers(droid::NumberFormat::getNumberInstance(locale)),
      integers(droid::NumberFormat::getIntegerInstance(locale)) {
  numbers.setMaximumFractionDigits(2);
}

I18n::I18n(droid::Context* context, droid::SharedPreferences prefs)
    : I18n(std::move(prefs), read(assetsOf(context))) {}

// The table is built before the stored language is looked at, so a defect in the bundles throws
// while the preference is still untouched.
I18n::I18n(droid::SharedPreferences prefs, const Bundles& bundles)
    : preferences(std::move(prefs)), entries(parse(bundles)) {
  std::string stored;
  bool usable = true;
  try {
    stored = preferences.getString(PREFERENCE, CODES[0]);
  } catch (const droid::RuntimeException&) {
    usable = false;  // a value of another type
  }
  // Both a value of another type and an unknown code end here. The preference is overwritten as
  // well, so the next start reads "pt-BR" without the warning. The log shows at most the first 16
  // characters of the stored text.
  if (!usable || !supported(stored)) {
    // One bad stored value must not keep the player from starting.
    droid::Log::w(kTag, usable ? "Unsupported stored language \"" +
                                     droid::jstr::substring(
                                         stored, 0, std::min(droid::jstr::length(stored), 16)) +
                                     "\"; starting in pt-BR"
                               : "Stored language is not a text; starting in pt-BR");
    stored = CODES[0];
    preferences.edit().putString(PREFERENCE, stored).apply();
  }
  current.store(std::make_shared<const Language>(stored));
}

std::string I18n::tv(const std::string& key, const std::vector<droid::Obj>& values) const {
  // The temporary shared pointer lives until format() has returned, so the record stays valid even
  // when setLanguage() replaces it meanwhile.
  return format(*language(), key, values);
}

std::string I18n::format(const Language& record, const std::string& key,
                         const std::vector<droid::Obj>& values) const {
  const auto found = entries.find(key);
  if (found == entries.end()) throw IllegalStateException("Unknown translation key: " + key);
  const Entry& entry = found->second;
  if (values.size() != entry.arguments.size()) {
    throw IllegalArgumentException("Wrong translation argument count: " + key);
  }
  // The signature's indices are exactly 0 .. n-1.
  for (const auto& [index, kind] : entry.arguments) {
    if (!accepts(kind, values[static_cast<std::size_t>(index)])) {
      throw IllegalArgumentException("Wrong translation argument type: " + key + "/" +
                                     std::to_string(index));
    }
  }
  // The result of find() needs no test: parse() stores a text for each of CODES, and the records
  // put into `current` are made from codes that supported() has accepted.
  const std::string& text = entry.texts.find(record.code)->second;
  // Without arguments the text is returned as written and does not reach the formatter, so "50%"
  // keeps its sign and "%%" would show both.
  if (entry.arguments.empty()) return text;
  return droid::jstr::formatv(record.locale, text, values);
}

std::string I18n::tpv(const std::string& key, double count,
                      const std::vector<droid::Obj>& values) const {
  // One language record for the choice and the text.
  const std::shared_ptr<const Language> record = language();
  // With count 1 the key "a" is looked up as "a.one" first. format() checks the values against the
  // signature of the form it gets, and parse() does not compare the two forms with each other, so
  // both must take the same arguments if callers pass the same values for any count.
  if (singular(record->code, count)) {
    const std::string one = key + SINGULAR;
    if (entries.find(one) != entries.end()) return format(*record, one, values);
  }
  return format(*record, key, values);
}

std::string I18n::tgv(const std::string& key, const std::string& sex,
                      const std::vector<droid::Obj>& values) const {
  const std::shared_ptr<const Language> record = language();
  if (sex == "female") {
    const std::string feminine = key + FEMININE;
    if (entries.find(feminine) != entries.end()) return format(*record, feminine, values);
  }
  return format(*record, key, values);
}

// 1.0 is singular; 0, 1.5, -1 and NaN are not.
bool I18n::singular(const std::string& /*code*/, double count) { return count == 1; }

bool I18n::has(const std::string& key) const { return entries.find(key) != entries.end(); }

std::string I18n::code() const { return language()->code; }

droid::Locale I18n::locale() const { return language()->locale; }

std::string I18n::number(double value) const {
  if (!std::isfinite(value)) throw IllegalArgumentException("Nonfinite localized number");
  return language()->numbers.format(value);
}

std::string I18n::integer(long long value) const { return language()->integers.format(value); }

void I18n::setLanguage(const std::string& code) {
  // The record is made before anything is stored, so an unsupported code throws with both the
  // preference and the current language unchanged.
  auto record = std::make_shared<const Language>(requireCode(code));
  preferences.edit().putString(PREFERENCE, record->code).apply();
  current.exchange(std::move(record));
}

std::string I18n::requireCode(const std::string& code) {
  if (!supported(code)) throw IllegalArgumentException("Unsupported language: " + code);
  return code;
}

// ---------------------------------------------------------------------------
// Bundles

I18n::Bundles I18n::read(const droid::AssetManager& assets) {
  try {
    std::vector<std::string> names = assets.list("i18n");
    if (names.empty()) throw IllegalStateException("No translation bundles");
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return droid::jstr::compareTo(a, b) < 0;
    });
    Bundles bundles;
    for (const std::string& name : names) {
      if (!droid::jstr::endsWith(name, ".json")) {
        throw IllegalStateException("Unexpected translation asset: " + name);
      }
      const std::shared_ptr<droid::InputStream> stream = assets.open("i18n/" + name);
      std::vector<std::uint8_t> bytes;
      {
        droid::ClosingGuard guard(*stream);
        std::uint8_t buffer[8192];
        for (int n; (n = stream->read(buffer, 0, sizeof buffer)) >= 0;) {
          bytes.insert(bytes.end(), buffer, buffer + n);
        }
        stream->close();
      }
      bundles.put(name, decode(droid::jstr::fromUtf8Bytes(bytes)));
    }
    return bundles;
  } catch (...) {
    throw IllegalStateException("Invalid translation assets", std::current_exception());
  }
}

droid::JSONObject I18n::decode(const std::string& text) {
  droid::JSONTokener tokener(text);
  try {
    droid::JSONObject object = readObject(tokener, true);
    if (tokener.nextClean() != 0) throw IllegalStateException("Unexpected translation data");
    return object;
  } catch (const droid::JSONException&) {
    throw IllegalStateException("Invalid translation JSON", std::current_exception());
  }
}

// Consumes one object from its opening to its closing brace and leaves the tokener just after it.
// The bundle's own object calls this again for the language object of each key; with `top` false a
// value of any type is taken here, and parse() refuses those that are not text.
droid::JSONObject I18n::readObject(droid::JSONTokener& tokener, bool top) {
  if (tokener.nextClean() != '{') throw IllegalStateException("Translation must be an object");
  droid::JSONObject object;
  const int first = tokener.nextClean();
  if (first == '}') return object;
  // Step back onto the first key (at the end there is nothing to step onto;
  // reading on then reports the end of the input).
  if (first != 0) tokener.position -= 1;
  for (;;) {
    const droid::Obj key = tokener.nextValue();
    const auto* name = std::get_if<std::string>(&key);
    // The test has to come before put(), which would replace the earlier value and hide the
    // repeated key.
    if (!name || object.has(*name)) {
      throw IllegalStateException("Duplicate or invalid translation key: " + key.toString());
    }
    if (tokener.nextClean() != ':') throw IllegalStateException("Invalid translation entry");
    object.put(*name, top ? droid::Obj(readObject(tokener, false)) : tokener.nextValue());
    const int separator = tokener.nextClean();
    if (separator == '}') return object;
    if (separator != ',') throw IllegalStateException("Invalid translation separator");
  }
}

std::unordered_map<std::string, I18n::Entry> I18n::parse(const Bundles& bundles) {
  if (bundles.size() == 0) throw IllegalStateException("No translation bundles");
  std::size_t total = 0;
  for (const auto& [file, bundle] : bundles)
    total += bundle ? static_cast<std::size_t>(bundle.length()) : 0;
  std::unordered_map<std::string, Entry> table;
  table.reserve(total);
  for (const auto& [file, bundle] : bundles) {
    if (!bundle || bundle.length() == 0)
      throw IllegalStateException("Empty translation bundle: " + file);
    for (const std::string& key : bundle.keys()) {
      if (!validKey(key) || table.count(key) != 0) {
        throw IllegalStateException("Duplicate or invalid translation key: " + key);
      }
      const droid::JSONObject texts = bundle.optJSONObject(key);
      // With the count equal to that of CODES and each code required below, a language object can
      // hold no further language.
      if (!texts || texts.length() != static_cast<int>(CODES.size())) {
        throw IllegalStateException("Incomplete translation: " + key);
      }
      Entry entry;
      for (std::size_t i = 0; i < CODES.size(); ++i) {
        const std::string code = CODES[i];
        const droid::Obj value = texts.opt(code);
        const auto* text = std::get_if<std::string>(&value);
        if (!text || droid::jstr::trim(*text).empty()) {
          throw IllegalStateException("Missing translation: " + key + "/" + code);
        }
        std::map<int, char> arguments = signature(*text, key);
        // The first code sets the signature and the others are compared with it by index, not by
        // order in the text: "%1$s %2$s" and "%2$s %1$s" agree, "%1$s" and "%1$d" do not.
        if (i == 0) {
          entry.arguments = std::move(arguments);
        } else if (arguments != entry.arguments) {
          throw IllegalStateException("Incompatible translation format: " + key + "/" + code);
        }
        entry.texts.emplace(code, *text);
      }
      table.emplace(key, std::move(entry));
    }
  }
  return table;
}

std::map<int, char> I18n::signature(const std::string& text, const std::string& key) {
  std::map<int, char> arguments;
  // Every match of both patterns starts at a percent sign, so each is tried
  // on the text from there: a window well above any placeholder's length and
  // below the pattern engine's input limit, cut at a character boundary. A
  // placeholder is ASCII only, so the bytes of a match are its code units.
  const auto windowAt = [&text](std::size_t at) {
    std::size_t end = std::min(text.size(), at + 4096);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(at, end - at);
  };
  bool positional = false;
  // A single position makes the whole text a format. "50% of %1$s" then fails below: "% o" reads
  // as a conversion with a space flag and no position, so the sign has to be written "%%".
  for (std::size_t at = text.find('%'); at != std::string::npos && !positional;
       at = text.find('%', at + 1)) {
    positional = positionalPattern().matcher(windowAt(at)).lookingAt();
  }
  // Without positions every percent sign is an ordinary character.
  if (!positional) return arguments;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t at = text.find('%', position);
    if (at == std::string::npos) break;
    droid::jregex::Matcher match = formatPattern().matcher(windowAt(at));
    if (!match.lookingAt()) throw IllegalStateException("Invalid translation format: " + key);
    position = at + match.group().size();
    const char conversion =
        static_cast<char>(std::tolower(static_cast<unsigned char>(match.group(2)[0])));
    if (conversion == '%') continue;
    if (match.start(1) < 0) {
      throw IllegalStateException("Translation argument must be positional: " + key);
    }
    const int index = droid::jstr::parseInt(match.group(1), 10) - 1;
    // "%1$s" gives index 0 and "%64$s" the highest one allowed, 63; "%0$s" gives -1 and is
    // refused.
    if (index < 0 || index > 63)
      throw IllegalStateException("Invalid translation argument: " + key);
    const char kind = kindOf(conversion);
    const auto [slot, added] = arguments.emplace(index, kind);
    if (!added && slot->second != kind) {
      throw IllegalStateException("Conflicting translation argument: " + key);
    }
  }
  // The map is sorted by index, so a gap shows at once: "%1$s %3$s" holds 0 and 2, and 2 meets an
  // expected 1. format() relies on this when it uses an index to reach into the values.
  int expected = 0;
  for (const auto& entry : arguments) {
    if (entry.first != expected++) {
      throw IllegalStateException("Missing translation argument index: " + key);
    }
  }
  std::vector<droid::Obj> samples;
  samples.reserve(arguments.size());
  for (const auto& entry : arguments) samples.push_back(sampleOf(entry.second));
  // A trial run whose result is dropped: what the pattern lets through but the formatter refuses
  // ends here, at construction, instead of at a lookup.
  try {
    droid::jstr::formatv(droid::Locale::ROOT, text, samples);
  } catch (const droid::RuntimeException&) {
    throw IllegalStateException("Invalid translation format: " + key, std::current_exception());
  }
  return arguments;
}

}  // namespace orvek
