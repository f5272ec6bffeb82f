#pragma once
// Server texts in the player's language. The server sends its catalogue,
// owned items and interactions with non-player characters in one language;
// each of their texts is translated under "catalog." + the lower-case
// hexadecimal SHA-256 of its UTF-8 bytes, an ordinary key of the bundles.
//
// key() may run on any thread; everything else runs on the UI thread and
// takes no lock.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"
#include "game/i18n/I18n.h"

namespace orvek {

class I18nCatalog {
 public:
  I18nCatalog() = delete;

  // The catalogue sections whose records are translated, in this order.
  static const std::vector<std::string> CATEGORIES;

  // "catalog." + 64 lower-case hexadecimal digits. A failed digest throws
  // IllegalStateException: "java.security.NoSuchAlgorithmException: SHA-256
  // (<status>)" (no SHA-256), "SHA-256: BCryptCreateHash <status>" (no
  // digest context) or "SHA-256: <status>" (hashing), the status being
  // OpenSSL's error code.
  static std::string key(const std::string& text);
  // The translation of one server text, or the text itself when it has none.
  static std::string text(const std::string& source, const std::shared_ptr<I18n>& i18n);
  // The typed readers of a server row's translated texts: the translation
  // of the member under `key` (its own text without one), cut as a name
  // or a line is (plaintext::name, plaintext::line).
  static std::string name(const droid::JSONObject& row, const std::string& key,
                          const std::shared_ptr<I18n>& i18n);
  static std::string line(const droid::JSONObject& row, const std::string& key,
                          const std::shared_ptr<I18n>& i18n);
  // Translates in place the fields of every object inside the value: strict
  // ("name" and "description"; a missing entry fails with "Unknown
  // translation key: catalog.…") or lenient (also "text", "displayName",
  // "title", "label", "message" and "greeting"; a text without entry stays).
  static void project(const droid::Obj& value, const std::shared_ptr<I18n>& i18n, bool strict);
  // Translated deep copies; the given record is not changed. An owned item
  // translates its "name" and "description" fields only; one the bundles
  // hold no entry for stays as the server sent it, and `missed` (when
  // given and empty) takes its key, the first of the item.
  static droid::JSONObject localizeInteraction(const droid::JSONObject& interaction,
                                               const std::shared_ptr<I18n>& i18n);
  static droid::JSONObject localizeOwnedItem(const droid::JSONObject& item,
                                             const std::shared_ptr<I18n>& i18n,
                                             std::string* missed = nullptr);

  // The whole catalogue translated in place, with the server's texts kept so
  // that it can switch language again and give them back.
  class Localized;

 private:
  // Strict: every text has its entry. Lenient: the further fields too, a
  // text without entry kept. Owned: "name" and "description" only, a text
  // without entry kept and its key noted.
  enum class Mode { Strict, Lenient, Owned };
  static void project(const droid::Obj& value, const I18n& i18n, Mode mode, std::string* missed);

 public:
  class Localized {
   public:
    struct Fields {
      // The record itself (keeps it alive and lets it be written).
      droid::JSONObject object;
      // "name" / "description" -> the server's text; the first one seen.
      std::unordered_map<std::string, std::string> sources;
    };

    // Moves "huntTickets" to the end of "items" (removing "huntTickets"),
    // adds the "realmShop" offers of kind "service" to "items" (once, the
    // same objects), records every translatable field of CATEGORIES and
    // translates them. IllegalArgumentException "Catalog and language are
    // required"; IllegalStateException "Invalid localized catalog" (with the
    // cause) for a malformed catalogue. Everything is checked, every text
    // translated, before the catalogue is changed: on failure it is as given.
    // A text the bundles hold no entry for stays as the server sent it and
    // is counted (untranslated()), so that one new text costs only itself.
    Localized(droid::JSONObject catalog, const std::shared_ptr<I18n>& i18n);

    // Re-translates every recorded field into the current language of i18n;
    // a text without entry stays as the server sent it, counted.
    void language(const std::shared_ptr<I18n>& i18n);
    // The texts of the last translation that had no entry, and the key of
    // the first of them (empty when there was none).
    size_t untranslated() const { return untranslated_; }
    const std::string& firstUntranslated() const { return firstUntranslated_; }
    // Records the translatable fields found in the value; a record with
    // "properName" takes it as its "name", which is then not translated.
    void record(const droid::Obj& value);
    // A deep copy of the value in which every recorded field holds the
    // server's text.
    droid::Obj original(const droid::Obj& value) const;
    // A recorded field said of a person of the given sex: the feminine form
    // of the server's text for a woman when the bundles hold one, else the
    // field as it stands.
    std::string forSex(const droid::JSONObject& record, const std::string& field,
                       const std::string& sex, const I18n& i18n) const;

    droid::JSONObject catalog;
    std::unordered_map<const droid::JSONObject::Impl*, Fields> records;

   private:
    // One planned write of a record's field.
    struct Write {
      droid::JSONObject object;
      std::string field;
      std::string text;
    };
    // Finds the translatable fields without changing anything: new records
    // go into `found`, proper names to be copied into `names`.
    void collect(const droid::Obj& value,
                 std::unordered_map<const droid::JSONObject::Impl*, Fields>& found,
                 std::vector<Write>& names) const;
    // The translation of every field of the records, in the current
    // language; the texts without entry are counted into untranslated_.
    std::vector<Write> translations(
        const std::unordered_map<const droid::JSONObject::Impl*, Fields>& of, const I18n& i18n);

    size_t untranslated_ = 0;
    std::string firstUntranslated_;
  };
};

}  // namespace orvek
