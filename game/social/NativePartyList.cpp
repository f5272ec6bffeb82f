/*
 * Turns the state's JSON into the party list's data, texts and place on the HUD, without keeping
 * anything between calls. parse checks and copies the member rows into a Party, and header, label
 * and sight work from that copy rather than reading the rows again. layout needs just the number
 * of rows and whether there is a header line, so the header text has to be made before it is
 * called. member reads the state by itself and does not depend on parse.
 */
#include "game/social/NativePartyList.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <variant>

#include "droid/lang/exceptions.h"
#include "game/common/PlainText.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"

namespace orvek {

namespace {

// These are positions of alternatives inside droid::Obj, as is the bare 7 used below for an array.
// They have to follow the order in which that variant lists its types.
constexpr std::size_t kLong = 3;
constexpr std::size_t kDouble = 4;
constexpr std::size_t kBool = 2;

// The value of a JSON number (integer or real); empty for other kinds.
std::optional<double> raw(const droid::Obj& value) {
  // All the number helpers work in double, so an integer beyond 2^53 may lose its lowest digits
  // here.
  if (value.index() == kLong) return static_cast<double>(std::get<kLong>(value));
  if (value.index() == kDouble) return std::get<kDouble>(value);
  return std::nullopt;
}

bool flag(const droid::JSONObject& object, const std::string& key, bool fallback) {
  const droid::Obj value = object.opt(key);
  return value.index() == kBool ? std::get<kBool>(value) : fallback;
}

}  // namespace

// --- Numbers -----------------------------------------------------------------------

double NativePartyList::number(const droid::Obj& value) {
  const std::optional<double> v = raw(value);
  return v && std::isfinite(*v) ? *v : 0.0;
}

std::optional<int64_t> NativePartyList::whole(const droid::Obj& value) {
  const std::optional<double> v = raw(value);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  // floor(v + 0.5) instead of std::round, which rounds halves away from zero and would turn -2.5
  // into -3.
  return saturated<int64_t>(std::floor(*v + 0.5));
}

double NativePartyList::fraction(const droid::Obj& value, const droid::Obj& max) {
  const std::optional<double> v = raw(value);
  const std::optional<double> m = raw(max);
  // Written as !(m > 0) so that a NaN maximum is refused along with zero and negative ones.
  if (!v || !m || !(*m > 0)) return 0;
  const double q = *v / *m;
  // An infinite quotient gives 0, not a full meter, and NaN has to be caught here because
  // std::clamp would hand it back unchanged.
  if (!std::isfinite(q)) return 0;
  return std::clamp(q, 0.0, 1.0);
}

int64_t NativePartyList::count(const droid::Obj& value) {
  const std::optional<double> v = raw(value);
  if (!v || !std::isfinite(*v)) return 0;
  // Rounding up keeps a remainder visible: 0.2 health reads as 1, and only zero or less reads as 0
  // or below.
  return saturated<int64_t>(std::ceil(*v));
}

float NativePartyList::height(int count, bool header) {
  // Each row takes 19.5 units with 4 between rows, the same 23.5 step the overlay draws with.
  // Three rows with a header need 8 + 58.5 + 20 = 86.5 units, without one 74.5.
  return static_cast<float>(std::max(count - 1, 0)) * 4 + static_cast<float>(count) * 19.5f +
         (header ? 20.0f : 8.0f);
}

// --- The party ---------------------------------------------------------------------

std::optional<NativePartyList::Party> NativePartyList::parse(const droid::JSONObject& snapshot) {
  if (!snapshot) return std::nullopt;
  const droid::JSONObject status = snapshot.opt("partyStatus").asObject();
  if (!status) return std::nullopt;
  const droid::Obj list = status.opt("members");
  if (list.index() != 7) return std::nullopt;
  const droid::JSONArray& members = std::get<7>(list);
  if (members.length() == 0) return std::nullopt;

  Party party;
  // Rows past SHOWN are not looked at, so a malformed one there does not make parse throw.
  const int shown = std::min(members.length(), SHOWN);
  party.members.reserve(static_cast<std::size_t>(shown));
  for (int i = 0; i < shown; ++i) {
    const droid::JSONObject row = members.opt(i).asObject();
    if (!row) throw droid::IllegalStateException("Invalid party member");
    Member m;
    m.id = row.opt("id").toString();
    m.name = plaintext::cut(row.optString("name"), plaintext::kNameUnits);
    m.leader = flag(row, "leader", false);
    // A missing or non-boolean field counts as true here and for "online", so the row is dimmed
    // only when the state says false outright.
    m.eligible = flag(row, "eligible", true);
    m.online = flag(row, "online", true);
    const droid::Obj hp = row.opt("hp"), maxHp = row.opt("maxHp");
    const droid::Obj mp = row.opt("mp"), maxMp = row.opt("maxMp");
    // The fractions come from the raw values, not from the rounded counts: 0.4 of 100 fills 0.004
    // of the meter while the text says 1.
    m.hpFraction = fraction(hp, maxHp);
    m.mpFraction = fraction(mp, maxMp);
    m.hp = count(hp);
    m.maxHp = count(maxHp);
    m.mp = count(mp);
    m.maxMp = count(maxMp);
    party.members.push_back(std::move(m));
  }

  const droid::JSONObject shared = status.opt("shared").asObject();
  if (shared) {
    party.shared = true;
    party.active = flag(shared, "active", false);
    party.minLevel = whole(shared.opt("minLevel"));
    party.maxLevel = whole(shared.opt("maxLevel"));
    // Half a range cannot be worded, so one unusable bound drops the other too.
    if (!party.minLevel || !party.maxLevel) {
      party.minLevel.reset();
      party.maxLevel.reset();
    }
    if (party.active) party.bonusPercent = whole(shared.opt("bonusPercent"));
  }
  return party;
}

// --- Texts -------------------------------------------------------------------------

std::string NativePartyList::header(const Party& party, const I18n& i18n) {
  // An empty result also tells the overlay to leave out the header line and move the rows up. A
  // shared block with neither bonus nor range ends the same way.
  if (!party.shared) return "";
  std::string out;
  if (party.bonusPercent) {
    out = i18n.tv("party.list.bonus", {i18n.integer(*party.bonusPercent)});
  }
  if (party.minLevel && party.maxLevel) {
    if (!out.empty()) out += " \u00B7 ";
    out +=
        i18n.tv("party.list.range", {i18n.integer(*party.minLevel), i18n.integer(*party.maxLevel)});
  }
  return out;
}

std::string NativePartyList::label(const Member& member, const I18n& i18n) {
  std::string out = i18n.tv("party.list.member",
                            {member.name, i18n.integer(member.hp), i18n.integer(member.maxHp),
                             i18n.integer(member.mp), i18n.integer(member.maxMp)});
  if (member.leader) out += ", " + i18n.tv("party.list.leader", {});
  if (!member.eligible) out += ", " + i18n.tv("party.list.ineligible", {});
  if (!member.online) out += ", " + i18n.tv("party.list.offline", {});
  return out;
}

bool NativePartyList::member(const droid::JSONObject& snapshot, const std::string& id) {
  if (!snapshot || id.empty()) return false;
  const droid::JSONObject status = snapshot.opt("partyStatus").asObject();
  if (!status) return false;
  const droid::Obj list = status.opt("members");
  if (list.index() != 7) return false;
  const droid::JSONArray& members = std::get<7>(list);
  for (int i = 0; i < members.length(); ++i) {
    const droid::JSONObject row = members.opt(i).asObject();
    // Compares ids as text, as parse stores them, and passes over rows that are not objects where
    // parse would throw.
    if (row && row.opt("id").toString() == id) return true;
  }
  return false;
}

std::set<std::string> NativePartyList::sight(const droid::JSONObject& snapshot,
                                             const Party& party) {
  std::set<std::string> out;
  if (!snapshot) return out;
  const droid::Obj list = snapshot.opt("entities");
  if (list.index() != 7) return out;
  // The members are few and the rows many: each member is looked up.
  const EntityRows& rows = entitiesById(snapshot);
  for (const Member& m : party.members) {
    // Several entity rows can carry one id, so next walks through them until one is a player.
    for (const auto* row = rows.find(m.id); row != nullptr; row = rows.next(row)) {
      if (row->row.optString("kind") == "player") {
        out.insert(m.id);
        break;
      }
    }
  }
  return out;
}

// --- Placement ---------------------------------------------------------------------

NativePartyList::Placement NativePartyList::layout(
    float viewportHeight, const std::vector<NativeHudGeometry::Bounds>& controls, int count,
    bool header) {
  const float needed = height(count, header);
  struct Interval {
    float start, end;
  };
  std::vector<Interval> blocked;
  blocked.reserve(controls.size());
  for (const NativeHudGeometry::Bounds& c : controls) {
    // Strict comparisons: a control that ends exactly at 10 or starts exactly at 122 only touches
    // the column and does not block it.
    if (c.x < LEFT + WIDTH && c.x + c.width > LEFT) {
      blocked.push_back({c.y - CLEARANCE, c.y + c.height + CLEARANCE});
    }
  }
  // The sweep below moves a single cursor downwards and relies on the starts being in ascending
  // order.
  std::stable_sort(blocked.begin(), blocked.end(), [](const Interval& a, const Interval& b) {
    return a.start < b.start || (a.start == b.start && a.end < b.end);
  });

  // Every free gap from the top, each ending at the next blocked start or at
  // the bottom margin. The first in which the list fits whole wins; without
  // one the largest, with the list shrunk into it.
  const float floor = viewportHeight - MARGIN;
  std::optional<Placement> best;
  // Starting from 0 with a strict comparison rejects gaps without height, and of two equal gaps
  // the upper one stays.
  float bestRatio = 0;
  const auto consider = [&](float top, float bottom) {
    const float ratio = (bottom - top) / needed;
    if (!(ratio < 1)) {
      // Fits (or no number at all, which leaves the list unscaled).
      best = Placement{LEFT, top, WIDTH, needed, 1, top, bottom};
      return true;
    }
    if (ratio > bestRatio) {
      bestRatio = ratio;
      // Width shrinks with height to keep the proportions: a list needing 100 units in a gap of 60
      // gets a scale of 0.6 and a width of 67.2.
      best = Placement{LEFT, top, WIDTH * ratio, needed * ratio, ratio, top, bottom};
    }
    return false;
  };

  float cursor = MARGIN;
  bool fitted = false;
  for (const Interval& interval : blocked) {
    // Already covered by a longer interval before it; moving the cursor to this end would step
    // back up.
    if (interval.end <= cursor) continue;
    if (interval.start <= cursor) {
      cursor = interval.end;
      continue;
    }
    // A gap reaches no lower than the bottom margin.
    if (!(interval.start < floor)) break;
    // Example: viewport 300, one control at y 100 and 40 high, so 94 to 146 is blocked. Three rows
    // with a header need 86.5; the gap from 8 to 94 has 86 and is only remembered, then the gap
    // from 146 to 292 takes the list unscaled.
    if (consider(cursor, interval.start)) {
      fitted = true;
      break;
    }
    cursor = interval.end;
  }
  // The last gap, below the final control considered. If the cursor has already passed the margin
  // its ratio is negative and it is ignored.
  if (!fitted) consider(cursor, floor);
  if (!best) throw droid::IllegalStateException("HUD has no free band for the party list");
  return *best;
}

}  // namespace orvek
