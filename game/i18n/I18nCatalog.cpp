/*
 * Translates the texts that the server sends by their content: key() hashes a source text, and the
 * bundles are asked for that hash. text(), name() and line() translate one value, project()
 * rewrites a whole JSON tree in place, and the two localize functions do so on a copy. Localized
 * works on a catalogue it shares with its caller: collect() notes the source texts by object
 * identity, translations() works out the writes, and the writes follow. Because the sources are
 * kept, language() can translate anew and original() can give them back.
 */
#include "game/i18n/I18nCatalog.h"

#include <exception>
#include <utility>

#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"
#include "game/common/PlainText.h"
#include "game/net/Sha256.h"

namespace orvek {

namespace {

using droid::IllegalArgumentException;
using droid::IllegalStateException;
using Impl = droid::JSONObject::Impl;

bool translatedField(const std::string& key) { return key == "name" || key == "description"; }

// The further fields that interactions translate where an entry exists.
bool lenientField(const std::string& key) {
  return key == "text" || key == "displayName" || key == "title" || key == "label" ||
         key == "message" || key == "greeting";
}

const std::string* nonEmptyText(const droid::Obj& value) {
  const auto* text = std::get_if<std::string>(&value);
  return text && !text->empty() ? text : nullptr;
}

}  // namespace

const std::vector<std::string> I18nCatalog::CATEGORIES = {
    "classes", "skills", "items",    "equipment",   "consumables",
    "runes",   "npcs",   "monsters", "legacySkills"};

// The bundle key is the hash of the UTF-8 bytes, so a source text that differs by a single space
// or by letter case has another key and needs its own entry.
std::string I18nCatalog::key(const std::string& text) {
  try {
    std::string out = "catalog.";
    out += MessageDigest::hex(MessageDigest::sha256(droid::jstr::utf8Bytes(text)));
    return out;
  } catch (const DigestException& e) {
    const std::string status = std::to_string(e.status);
    switch (e.step) {
      case DigestException::Step::Algorithm:
        throw IllegalStateException("java.security.NoSuchAlgorithmException: SHA-256 (" + status +
                                    ")");
      case DigestException::Step::Create:
        throw IllegalStateException("SHA-256: BCryptCreateHash " + status);
      case DigestException::Step::Hash:
        break;
    }
    throw IllegalStateException("SHA-256: " + status);
  }
}

std::string I18nCatalog::text(const std::string& source, const std::shared_ptr<I18n>& i18n) {
  if (!i18n) throw IllegalArgumentException("Language is required");
  if (source.empty()) return {};
  const std::string k = key(source);
  // No values are passed, so an entry whose text takes arguments makes tv() throw.
  return i18n->has(k) ? i18n->tv(k, {}) : source;
}

std::string I18nCatalog::name(const droid::JSONObject& row, const std::string& key,
                              const std::shared_ptr<I18n>& i18n) {
  // The cut comes after the lookup: it bounds the text that is shown, and a shortened source would
  // hash to another key.
  return plaintext::cut(text(plaintext::text(row, key), i18n), plaintext::kNameUnits);
}

std::string I18nCatalog::line(const droid::JSONObject& row, const std::string& key,
                              const std::shared_ptr<I18n>& i18n) {
  return plaintext::cut(text(plaintext::text(row, key), i18n), plaintext::kLineUnits);
}

// In strict mode a text without an entry throws from tv(), and fields written before that stay
// translated, so a caller that needs all or nothing passes a copy.
void I18nCatalog::project(const droid::Obj& value, const std::shared_ptr<I18n>& i18n, bool strict) {
  if (!i18n) throw IllegalArgumentException("Language is required");
  project(value, *i18n, strict ? Mode::Strict : Mode::Lenient, nullptr);
}

void I18nCatalog::project(const droid::Obj& value, const I18n& i18n, Mode mode,
                          std::string* missed) {
  if (const auto* array = std::get_if<droid::JSONArray>(&value)) {
    const int n = array->length();
    for (int i = 0; i < n; ++i) project(array->opt(i), i18n, mode, missed);
    return;
  }
  const auto* found = std::get_if<droid::JSONObject>(&value);
  if (!found) return;
  droid::JSONObject object = *found;
  for (const std::string& name : object.keys()) {
    const droid::Obj member = object.opt(name);
    const std::string* source = nonEmptyText(member);
    if (source && translatedField(name)) {
      const std::string k = key(*source);
      if (mode == Mode::Strict || i18n.has(k)) {
        object.put(name, i18n.tv(k, {}));
      } else if (mode == Mode::Owned && missed && missed->empty()) {
        // Shown as the server sent it; the caller tells the first miss.
        *missed = k;
      }
    } else if (source && mode == Mode::Lenient && lenientField(name)) {
      const std::string k = key(*source);
      if (i18n.has(k)) object.put(name, i18n.tv(k, {}));
    } else {
      // Objects and arrays are descended into, also under a translatable field name; a plain value
      // ends the recursion without a change.
      project(member, i18n, mode, missed);
    }
  }
}

droid::JSONObject I18nCatalog::localizeInteraction(const droid::JSONObject& interaction,
                                                   const std::shared_ptr<I18n>& i18n) {
  if (!interaction || !i18n) {
    throw IllegalArgumentException("Interaction and language are required");
  }
  try {
    // Writing the object out and parsing it again gives a deep copy, so the interaction passed in
    // keeps the server's texts.
    droid::JSONObject copy(interaction.toString());
    project(copy, i18n, false);
    return copy;
  } catch (const droid::JSONException&) {
    throw IllegalStateException("Invalid localized interaction", std::current_exception());
  }
}

// `missed` is written only while it is empty, so one string passed for several items ends with the
// first miss among them; an emptied one is needed to learn about each item.
droid::JSONObject I18nCatalog::localizeOwnedItem(const droid::JSONObject& item,
                                                 const std::shared_ptr<I18n>& i18n,
                                                 std::string* missed) {
  if (!item || !i18n) throw IllegalArgumentException("Owned item and language are required");
  try {
    droid::JSONObject copy(item.toString());
    project(copy, *i18n, Mode::Owned, missed);
    return copy;
  } catch (const droid::JSONException&) {
    throw IllegalStateException("Invalid localized owned item", std::current_exception());
  }
}

// ---------------------------------------------------------------------------
// Localized

I18nCatalog::Localized::Localized(droid::JSONObject given, const std::shared_ptr<I18n>& i18n) {
  if (!given || !i18n) throw IllegalArgumentException("Catalog and language are required");
  catalog = std::move(given);
  // Everything is worked out first; the catalogue changes only once nothing
  // can fail any more.
  droid::JSONArray items = nullptr;
  std::vector<droid::JSONObject> tickets;
  std::vector<droid::JSONObject> services;
  std::unordered_map<const Impl*, Fields> found;
  std::vector<Write> names;
  std::vector<Write> texts;
  try {
    const droid::JSONArray hunts = catalog.optJSONArray("huntTickets");
    if (hunts) {
      items = catalog.getJSONArray("items");
      for (int i = 0; i < hunts.length(); ++i) tickets.push_back(hunts.getJSONObject(i));
    }
    const droid::JSONArray shop = catalog.optJSONArray("realmShop");
    if (shop) {
      std::vector<droid::JSONObject> offers;
      for (int i = 0; i < shop.length(); ++i) {
        droid::JSONObject offer = shop.getJSONObject(i);
        if (offer.optString("kind") == "service") offers.push_back(std::move(offer));
      }
      if (!offers.empty()) {
        if (!items) items = catalog.getJSONArray("items");
        // An offer that is already an item (from an earlier translation of
        // this catalogue) is not added again.
        std::unordered_set<const Impl*> present;
        for (int i = 0; i < items.length(); ++i) present.insert(items.optJSONObject(i).identity());
        for (const droid::JSONObject& ticket : tickets) present.insert(ticket.identity());
        for (droid::JSONObject& offer : offers) {
          // insert() also refuses an offer repeated within the shop. With offers A, B, A and B
          // already an item, only the first A is added.
          if (present.insert(offer.identity()).second) services.push_back(std::move(offer));
        }
      }
    }
    for (const std::string& category : CATEGORIES) {
      const droid::Obj section = catalog.opt(category);
      if (section.index() <= 1) continue;  // absent or null
      collect(section, found, names);
      if (category == "items") {
        // The records that are about to join the items.
        for (const droid::JSONObject& ticket : tickets) collect(ticket, found, names);
        for (const droid::JSONObject& offer : services) collect(offer, found, names);
      }
    }
    texts = translations(found, *i18n);
  } catch (const droid::JSONException&) {
    throw IllegalStateException("Invalid localized catalog", std::current_exception());
  }
  for (const droid::JSONObject& ticket : tickets) items.put(ticket);
  // With the list gone, a second Localized built over the same catalogue does not add the tickets
  // again.
  if (catalog.optJSONArray("huntTickets")) catalog.remove("huntTickets");
  for (const droid::JSONObject& offer : services) items.put(offer);
  for (Write& name : names) name.object.put(name.field, name.text);
  records = std::move(found);
  for (Write& text : texts) text.object.put(text.field, std::move(text.text));
}

void I18nCatalog::Localized::language(const std::shared_ptr<I18n>& i18n) {
  if (!i18n) throw IllegalArgumentException("Language is required");
  try {
    // The writes start from the recorded server texts and not from what is shown, so going from
    // one language to the next does not look up an already translated text. Proper names are not
    // recorded and stay as they are.
    std::vector<Write> texts = translations(records, *i18n);
    for (Write& text : texts) text.object.put(text.field, std::move(text.text));
  } catch (const droid::JSONException&) {
    throw IllegalStateException("Invalid localized catalog", std::current_exception());
  }
}

// Adds further records to the table. They must still hold the server's texts, since what is found
// becomes the source; translations are written by the next language() call, not here. The work is
// done on a copy of the table, so an exception from collect() leaves `records` as it was.
void I18nCatalog::Localized::record(const droid::Obj& value) {
  std::unordered_map<const Impl*, Fields> found = records;
  std::vector<Write> names;
  collect(value, found, names);
  for (Write& name : names) name.object.put(name.field, name.text);
  records = std::move(found);
}

void I18nCatalog::Localized::collect(const droid::Obj& value,
                                     std::unordered_map<const Impl*, Fields>& found,
                                     std::vector<Write>& names) const {
  if (const auto* array = std::get_if<droid::JSONArray>(&value)) {
    const int n = array->length();
    for (int i = 0; i < n; ++i) collect(array->opt(i), found, names);
    return;
  }
  const auto* object = std::get_if<droid::JSONObject>(&value);
  if (!object) return;
  const bool proper = object->has("properName");
  // The record's name is its proper name, which is not translated.
  if (proper) names.push_back({*object, "name", object->getString("properName")});
  for (const std::string& name : object->keys()) {
    // Left out of the sources, so no translation overwrites the proper name later.
    if (proper && name == "name") continue;
    const droid::Obj member = object->opt(name);
    const std::string* source = nonEmptyText(member);
    if (source && translatedField(name)) {
      Fields& fields = found[object->identity()];
      fields.object = *object;
      // emplace() keeps a source that is already there, so recording an object again after its
      // translation does not replace the server's text by the translated one.
      fields.sources.emplace(name, *source);
    } else {
      collect(member, found, names);
    }
  }
}

std::vector<I18nCatalog::Localized::Write> I18nCatalog::Localized::translations(
    const std::unordered_map<const Impl*, Fields>& of, const I18n& i18n) {
  std::vector<Write> texts;
  texts.reserve(of.size() * 2);
  // The count starts anew, so it speaks of the latest pass alone. The table is unordered, so the
  // first miss is the first one in its iteration order, not in the catalogue's.
  untranslated_ = 0;
  firstUntranslated_.clear();
  for (const auto& [identity, fields] : of) {
    for (const auto& [field, source] : fields.sources) {
      const std::string k = key(source);
      if (i18n.has(k)) {
        texts.push_back({fields.object, field, i18n.tv(k, {})});
        continue;
      }
      // A text the bundles do not know yet is shown as the server sent it.
      if (untranslated_++ == 0) firstUntranslated_ = k;
      // The write is needed even without a translation, as the field may still show the text of
      // the language before.
      texts.push_back({fields.object, field, source});
    }
  }
  return texts;
}

std::string I18nCatalog::Localized::forSex(const droid::JSONObject& record,
                                           const std::string& field, const std::string& sex,
                                           const I18n& i18n) const {
  const std::string shown = record ? record.optString(field) : std::string();
  if (!record || sex != "female") return shown;
  // Records are found by identity, so a parsed copy of one is unknown here and gets the text it
  // already shows.
  const auto recorded = records.find(record.identity());
  if (recorded == records.end()) return shown;
  const auto source = recorded->second.sources.find(field);
  if (source == recorded->second.sources.end()) return shown;
  // The suffix follows the hash of the server's text, since the shown one may already be
  // translated and would then hash to another key.
  const std::string feminine = key(source->second) + I18n::FEMININE;
  return i18n.has(feminine) ? i18n.t(feminine) : shown;
}

// Builds new objects and arrays and leaves the given ones alone; other values are returned as they
// are. A name that was replaced by its proper name is not among the sources and comes out as the
// proper name.
droid::Obj I18nCatalog::Localized::original(const droid::Obj& value) const {
  if (const auto* array = std::get_if<droid::JSONArray>(&value)) {
    droid::JSONArray out;
    const int n = array->length();
    for (int i = 0; i < n; ++i) out.put(original(array->opt(i)));
    return out;
  }
  const auto* object = std::get_if<droid::JSONObject>(&value);
  if (!object) return value;
  droid::JSONObject out;
  const auto recorded = records.find(object->identity());
  for (const std::string& name : object->keys()) {
    if (recorded != records.end()) {
      const auto source = recorded->second.sources.find(name);
      if (source != recorded->second.sources.end()) {
        out.put(name, source->second);
        continue;
      }
    }
    out.put(name, original(object->opt(name)));
  }
  return out;
}

}  // namespace orvek
