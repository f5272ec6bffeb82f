#pragma once
// The decisions behind the HUD's status icon row: which conditions the
// player is in, in which order their icons stand, when the shown set next
// changes by itself, how wide the row is, and which skull a character wears.
// Static tables and functions only; any thread.
//
// Row i of every table belongs to icon index i: protection zone, battle,
// player-killer mark, the white, red and black skulls, hunger, haste and
// magic shield. SIZES are in half HUD units; PLACES give the slot of the row
// an icon occupies (the mark and the skulls share one).

#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class NativeStatusIcons {
 public:
  NativeStatusIcons() = delete;

  static const std::string ICONS;
  static const std::vector<std::string> IDS;
  static const std::vector<std::string> URLS;
  static const std::vector<std::string> LABELS;
  static const std::vector<int> SIZES;
  static const std::vector<int> PLACES;
  static const std::vector<std::string> SKULLS;

  // The indices of the icons to show, ascending. An empty handle gives none;
  // a `now` that is not finite throws IllegalStateException
  // "Relógio do estado ausente.".
  static std::vector<int> active(const droid::JSONObject& player, const droid::JSONObject& catalog,
                                 double now);
  // The same with the haste skills already taken from the catalogue.
  static std::vector<int> active(const droid::JSONObject& player,
                                 const std::unordered_set<std::string>& hasteSkills, double now);
  // The "id" of every catalogue skill whose "support" is "speed".
  static std::unordered_set<std::string> hasteSkills(const droid::JSONObject& catalog);
  // Seconds until the shown set changes by itself (the battle condition
  // running out), or NaN when it will not.
  static double nextChange(const droid::JSONObject& player, double now);
  // "", "yellow", "white", "red" or "black". A "skull" that is not a text
  // throws IllegalStateException "Caveira desconhecida: " + the value; a
  // colour outside the list gives "" (logged once per colour).
  static std::string skull(const droid::JSONObject& actor);
  // The picture of one of the four colours; any other text, the empty one
  // included, throws IllegalStateException "Caveira desconhecida: " + colour.
  static std::string skullUrl(const std::string& colour);
  // The row's width in HUD units: the widest icon of each slot, with 3-unit
  // gaps between the slots.
  static float rowWidth();
};

}  // namespace orvek
