#pragma once
// How guild-war targets are named and their points worded, for the HUD's
// target card and boss bar and for the world view's overhead labels.
//
// A record counts as a guild-war structure only when its "gvgKind" is a
// non-empty text. A kind that no translation bundle names falls back to the
// record's own "name" (logged once per kind). Stateless; any thread.

#include <string>

#include "droid/data/json.h"

namespace orvek {

class I18n;

class GuildLabels {
 public:
  GuildLabels() = delete;

  // The record's "gvgKind" when it is a non-empty text, else the empty text.
  static std::string kind(const droid::JSONObject& entity);
  // The translation key of a kind: "gvg." + kind, with "Mob" after "stone"
  // and "crystal".
  static std::string key(const std::string& kind);
  // The translated kind of a guild-war structure, else its "name" (empty
  // when missing).
  static std::string name(const I18n& i18n, const droid::JSONObject& entity);
  // The same for a target shown on the HUD, with a monster's or an NPC's name
  // read from the catalogue's record of its "typeId" ("monsters" or "npcs"),
  // so that it is in the player's language as the overhead label is; the
  // record's own "name" when the catalogue has no such named record, and for
  // the actors whose label keeps the server's name (genesis NPCs, companions,
  // eclipse actors).
  static std::string name(const I18n& i18n, const droid::JSONObject& catalog,
                          const droid::JSONObject& entity);
  // The localised "gvgPoints" (0 when missing), a space, then the points word.
  static std::string points(const I18n& i18n, const droid::JSONObject& entity);
};

}  // namespace orvek
