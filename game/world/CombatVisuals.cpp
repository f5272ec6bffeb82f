// The combat visuals' records and drawing: the packaged sheets, spawning,
// sheet frames and directions, the two passes, magic walls, lights, the
// attacker square and expiry.
#include "game/world/CombatVisuals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/unicode.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/labels/PotionText.h"
#include "game/net/Api.h"
#include "game/world/CombatMath.h"
#include "game/world/Daylight.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// Passed as a span, NaN means "no span given": drawSheet then sizes the frame by the sheet's own
// scale.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Longer than a short string holds: made once, not per lookup.
const std::string kFrameDurations = "frameDurationsMs";
constexpr int kPackagedLimit = 100000;

// A double to an int32 with saturation; NaN gives 0.
int32_t saturate32(double v) {
  // The tests must precede the cast, since converting NaN or an out-of-range double to an integer
  // is undefined in C++.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

long long checkedMod(long long a, long long b) {
  // Integer division by zero is undefined in C++, so a zero divisor from the catalogue becomes an
  // exception that can be caught.
  if (b == 0) throw droid::ArithmeticException("/ by zero");
  return a % b;
}

long long checkedDiv(long long a, long long b) {
  if (b == 0) throw droid::ArithmeticException("/ by zero");
  return a / b;
}

uint32_t fmix32(uint32_t h) {
  // The finalizer of MurmurHash3: each step can be undone, so different inputs give different
  // outputs, and unsigned arithmetic wraps by definition.
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

bool onFloor(const droid::JSONObject& object, int floor) {
  // An object without a floor counts as being on floor 0.
  return intOf(object, "floor", 0) == floor;
}

}  // namespace

// --- Construction --------------------------------------------------------------------

CombatVisuals::CombatVisuals(WorldView* viewIn, const droid::JSONObject& catalogueIn)
    : view(viewIn), catalogue(catalogueIn) {
  const std::vector<uint8_t> bytes =
      Api::read(view->getContext()->getAssets().open(PACKAGED), kPackagedLimit);
  const droid::JSONObject packaged(droid::jstr::fromUtf8Bytes(bytes));
  classic = Json::object(packaged, "classic");
  fontWidths = Json::object(packaged, "fontWidths");
  for (const droid::JSONObject& skill : Json::list(Json::array(catalogue, "skills")))
    skills.emplace(skill.optString("id"), skill);
}

// Coordinates are floored to whole tiles, 3.7 to 3, so that addMark can find a mark on the same
// tile by plain equality.
CombatVisuals::Mark::Mark(const droid::JSONObject& event, long long atIn)
    : x(static_cast<float>(std::floor(event.optDouble("x")))),
      y(static_cast<float>(std::floor(event.optDouble("y")))),
      floor(intOf(event, "floor", 0)),
      at(atIn) {}

// --- Tables and helpers --------------------------------------------------------------

bool CombatVisuals::attack(const std::string& type) {
  return type == "damage" || type == "immune" || type == "miss" || type == "block";
}

std::string CombatVisuals::statusFx(const std::string& status) {
  static const std::unordered_map<std::string, std::string> table = {
      {"Queimadura", "burning"},
      {"Veneno", "poisoned"},
      {"Sangramento", "red_aura"},
      {"Lentidão", "frozen"},
      {"Atordoamento", "stunned"},
      {"Imobilização", "rooted_trap"},
      {"Silêncio", "purification"},
      {"Escudo", "divine_shield"},
      {"Invulnerabilidade", "divine_shield"},
  };
  // The match is exact, accents included; an unknown status gives an empty name.
  const auto it = table.find(status);
  return it == table.end() ? std::string() : it->second;
}

droid::JSONObject CombatVisuals::put(droid::JSONObject object, const std::string& key,
                                     const droid::Obj& value) {
  try {
    object.put(key, value);
  } catch (const droid::JSONException& e) {
    // The JSON error is rethrown as an IllegalStateException with its name and text in the message
    // and the original attached as the cause.
    throw droid::IllegalStateException(std::string(e.javaName()) + ": " + e.what(),
                                       std::current_exception());
  }
  return object;
}

float CombatVisuals::throwLift(float height, float progress) {
  if (!std::isnan(progress)) progress = std::clamp(progress, 0.0f, 1.0f);
  // A parabola that is 0 at both ends and reaches height halfway: progress 0.25 gives 0.75 *
  // height.
  return height * 4 * progress * (1 - progress);
}

uint32_t CombatVisuals::scatterHash(std::span<const int32_t> values) {
  // FNV-1a's 32-bit start value and prime, with a whole mixed value folded in per round instead of
  // a byte. The order of the values matters, and the same values give the same hash in every
  // frame, which is what keeps scattered cells still.
  uint32_t h = 2166136261u;
  for (const int32_t value : values) {
    h = (h ^ fmix32(static_cast<uint32_t>(value))) * 16777619u;
  }
  return fmix32(h);
}

int CombatVisuals::step(const droid::JSONObject& sheet, long long age) {
  // frameDurationsMs wins over durations whenever the key is present, even if its value is not an
  // array.
  const droid::JSONArray durations = sheet.has(kFrameDurations)
                                         ? sheet.optJSONArray(kFrameDurations)
                                         : sheet.optJSONArray("durations");
  // At least one frame, so that the modulo and frames - 1 below stay valid.
  const int frames = std::max(1, intOf(sheet, "frames", 1));
  const bool loop = sheet.optBoolean("loop", false);
  if (durations && durations.length() > 0) {
    long long total = 0;
    for (int i = 0; i < durations.length(); ++i) total += durations.optLong(i, 0);
    // Durations 100, 50, 200 total 350: a looping age of 400 wraps to 50 and gives frame 0, while
    // age 120 leaves 20 after the first frame and gives frame 1. The max keeps the modulo from
    // dividing by zero when the durations add up to 0.
    long long t = loop ? age % std::max(1LL, total) : age;
    for (int i = 0; i < durations.length(); ++i) {
      const long long d = durations.optLong(i, 0);
      if (d > t) return i;
      t -= d;
    }
    // Reached when the age has outrun the listed durations: a one-shot sheet rests on its last
    // frame.
    return frames - 1;
  }
  // Without a list all frames last equally long: with 4 frames of 100 ms, age 650 is step 6, which
  // is frame 2 when looping and frame 3 when not.
  const long long d = std::max(1, intOf(sheet, "ms", 100));
  const long long k = age / d;
  return static_cast<int>(loop ? k % frames : std::min<long long>(k, frames - 1));
}

// Numbers a 3 by 3 grid from 0 to 8, row by the sign of dy and column by the sign of dx: dx 1, dy
// -1 gives 2, and no movement gives 4. Missing coordinates read as NaN, fail each comparison and
// so also give 4.
int CombatVisuals::direction(const droid::JSONObject& placement) {
  const double dx = placement.optDouble("x") - placement.optDouble("fromX");
  const double dy = placement.optDouble("y") - placement.optDouble("fromY");
  const int row = dy > 0 ? 6 : dy < 0 ? 0 : 3;
  const int column = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  return row + column + 1;
}

droid::JSONObject CombatVisuals::skill(const droid::JSONObject& event) const {
  const std::string id = event.optString("skillId");
  const auto known = skills.find(id);
  if (known != skills.end()) return known->second;
  if (droid::jstr::startsWith(id, "$rune:")) {
    // The search starts behind the prefix's own colon, at index 5: "$rune:a:b" yields "b", and an
    // id without a second colon is looked up whole.
    const size_t colon = id.find(':', 6);
    const std::string rune = colon == std::string::npos ? id : id.substr(colon + 1);
    const droid::JSONObject found = Json::find(Json::array(catalogue, "runes"), rune);
    if (found) {
      // A visual is built in the shape area() reads from a catalogue skill. Its centerSpan of 0
      // makes drawEffect paint only the cells when the event lists some.
      return Json::obj("id", id, "visual",
                       Json::obj("area", "rune:" + rune, "tile", "rune:" + rune, "centerSpan", 0,
                                 "projectile", found.optString("missile")));
    }
  }
  if (droid::jstr::startsWith(id, "$monster:")) {
    // Monster attacks are keyed by the full id, prefix included.
    return Json::object(Json::object(catalogue, "monsterAttacks"), id);
  }
  return droid::JSONObject();
}

droid::JSONObject CombatVisuals::entity(const std::string& id) const {
  // The player's own row takes precedence over entityRows. An unknown id gives a null object,
  // which callers must test before use.
  if (playerRow && id == playerRowId) return playerRow;
  const auto* row = entityRows.findLast(id);
  return row != nullptr ? row->row : droid::JSONObject(nullptr);
}

std::string CombatVisuals::basicKind(const droid::JSONObject& event) const {
  const droid::JSONObject source = entity(event.optString("sourceId"));
  // An unknown source is treated like a class without a basic attack kind: both give "slash".
  if (!source) return "slash";
  const droid::JSONObject type =
      Json::find(Json::array(catalogue, "classes"), source.optString("classId"));
  return Json::object(type, "basicAttack").optString("kind", "slash");
}

// --- Records -------------------------------------------------------------------------

std::shared_ptr<CombatVisuals::Fx> CombatVisuals::spawn(const std::string& name,
                                                        const droid::JSONObject& placement,
                                                        long long start, long long duration,
                                                        const std::string& key,
                                                        const std::string& actor, bool travel,
                                                        bool classicForm) {
  droid::JSONObject sheet = classicForm ? classic.optJSONObject(name)
                                        : Json::object(catalogue, "combatFX").optJSONObject(name);
  // A catalogue sheet is usable only with the view "top-down"; packaged classic sheets are exempt.
  if (sheet && !classicForm && sheet.optString("view") != "top-down") sheet = nullptr;
  // Both refusals come before the keyed erase below, so a spawn that returns null has changed
  // nothing and the effect already running under the key goes on. Callers must check for null
  // before setting further fields.
  if (!sheet || static_cast<int>(effects.size()) >= kMaxEffects) return nullptr;
  // A non-empty key holds at most one effect, the newest; effects with an empty key do not replace
  // each other.
  if (!key.empty()) {
    std::erase_if(effects, [&key](const std::shared_ptr<Fx>& fx) { return fx->key == key; });
  }
  auto fx = std::make_shared<Fx>();
  fx->sheet = sheet;
  fx->placement = placement;
  fx->start = start;
  // A duration below 1 means the sheet's own, or 600 ms if it has none, and at least 1 ms so that
  // the end lies after the start.
  fx->end =
      duration >= 1 ? start + duration : start + std::max(1LL, sheet.optLong("durationMs", 600));
  fx->actor = actor;
  fx->key = key;
  fx->travel = travel;
  fx->classic = classicForm;
  // The layer fixes the pass: "before" sheets are drawn in draw's floor pass, the rest in the
  // second one.
  fx->before = sheet.optString("layer") == "before";
  effects.push_back(fx);
  return fx;
}

void CombatVisuals::area(const droid::JSONObject& skillDef, const droid::JSONObject& event,
                         long long now) {
  const droid::JSONObject visual = Json::object(skillDef, "visual");
  const std::string name = visual.optString("area", visual.optString("tile"));
  // Duration 0 takes the sheet's length, and the empty key lets several areas run at once. The
  // fields set below refine the record that is already in the list, which works because spawn
  // returns the shared object.
  const std::shared_ptr<Fx> fx = spawn(name, event, now, 0, "", "", false, false);
  if (!fx) return;
  const droid::JSONArray cells = event.optJSONArray("cells");
  fx->area = cells && cells.length() > 0;
  fx->cellSheet = Json::object(catalogue, "combatFX").optJSONObject(visual.optString("tile"));
  // With cells the default span 0 leaves out the centre sheet; without cells NaN draws it at its
  // own scale. An explicit centerSpan overrides both.
  fx->span = static_cast<float>(visual.optDouble("centerSpan", fx->area ? 0.0 : kNaN));
}

void CombatVisuals::addNumber(Number number) {
  // The front is the oldest entry, as numbers are only appended; dropping it first keeps the list
  // within kMaxRecords.
  if (static_cast<int>(numbers.size()) > kMaxRecords - 1) numbers.erase(numbers.begin());
  numbers.push_back(std::move(number));
}

void CombatVisuals::addMark(Mark mark) {
  // A tile holds one mark per floor. The old one is removed rather than updated, so the new one
  // goes to the back and the front stays the first to be dropped.
  std::erase_if(marks, [&mark](const Mark& m) {
    return m.floor == mark.floor && m.x == mark.x && m.y == mark.y;
  });
  if (static_cast<int>(marks.size()) > kMaxRecords - 1) marks.erase(marks.begin());
  marks.push_back(mark);
}

// Gains on the same tile and floor within 400 ms add up in one number. Its start is left alone, so
// the window runs from the first gain: of gains at 0, 300 and 500 ms the second joins the first
// and the third opens a new number.
void CombatVisuals::addExperience(const droid::JSONObject& event, long long now) {
  const long long amount = event.optLong("amount", 0);
  const int floor = intOf(event, "floor", 0), x = intOf(event, "x", 0), y = intOf(event, "y", 0);
  for (Number& n : numbers) {
    if (n.source.optString("type") != "experience" || n.start > now || now - n.start > 400)
      continue;
    if (intOf(n.source, "floor", 0) != floor || intOf(n.source, "x", 0) != x ||
        intOf(n.source, "y", 0) != y)
      continue;
    // The merged amount is held at the 64-bit range.
    long long sum;
    // The text is the running total, written by std::to_string, so it parses back as a whole
    // number. A sum can only overflow when both parts have the same sign, so the sign of amount
    // tells which limit was passed.
    if (__builtin_add_overflow(droid::jstr::parseLong(n.text, 10), amount, &sum))
      sum = amount > 0 ? std::numeric_limits<long long>::max()
                       : std::numeric_limits<long long>::min();
    n.text = std::to_string(sum);
    return;
  }
  Number n;
  n.source = event;
  n.start = now;
  n.text = std::to_string(amount);
  n.color = 0xffffff;
  addNumber(std::move(n));
}

void CombatVisuals::potion(const droid::JSONObject& event, long long now) {
  // One event may give several lines that all start at the same moment; the lift, stored as an
  // offset in tiles, sets their heights.
  for (PotionText::Line& line : PotionText::of(event)) {
    Number n;
    n.source = event;
    n.start = now;
    n.text = std::move(line.text);
    n.color = line.color;
    n.offset = line.lift;
    addNumber(std::move(n));
  }
}

// The ages match the drawing: attacker squares and numbers end at 1000 ms, marks at 6000 ms when
// their alpha reaches 0, and effects at their own end.
void CombatVisuals::expire(long long now) {
  std::erase_if(attackers, [now](const auto& entry) { return now - entry.second > 999; });
  banners.expire(now);
  std::erase_if(effects, [now](const std::shared_ptr<Fx>& fx) { return fx->end <= now; });
  std::erase_if(marks, [now](const Mark& m) { return now - m.at > 5999; });
  std::erase_if(numbers, [now](const Number& n) { return now - n.start > 999; });
}

// --- Positions -----------------------------------------------------------------------

std::optional<CombatVisuals::Point> CombatVisuals::at(const Fx& fx, long long now) {
  Point anchor{static_cast<float>(fx.placement.optDouble("x")),
               static_cast<float>(fx.placement.optDouble("y"))};
  // A support effect takes its place from its actor, so one without an actor id is an error in the
  // caller and not something to skip quietly.
  if (fx.support && fx.actor.empty())
    throw droid::IllegalStateException("Actor effect without its confirmed actor");
  if (!fx.actor.empty()) {
    const droid::JSONObject actor = entity(fx.actor);
    // An actor that is not in the rows hides the effect for this frame only; the record stays
    // until it expires and shows again if the actor returns.
    if (!actor) return std::nullopt;
    const WorldView::PointF p =
        fx.support ? view->supportEffectPosition(actor, now) : view->position(actor, now);
    anchor = Point{p.x, p.y};
  }
  if (!fx.travel) return anchor;
  // A travelling effect heads for where its target is now, so it follows a moving target; when the
  // target is unknown it heads for the anchor.
  Point destination = anchor;
  if (!fx.target.empty()) {
    if (const droid::JSONObject target = entity(fx.target)) {
      const WorldView::PointF p = view->position(target, now);
      destination = Point{p.x, p.y};
    }
  }
  // Progress stops at 1, and the max guards the division. With start 0, end 400 and now 100, p is
  // 0.25, so a flight from x 2 to x 6 is at 3.
  const float p = std::min(1.0f, static_cast<float>(now - fx.start) /
                                     static_cast<float>(std::max(1LL, fx.end - fx.start)));
  const float fromX = static_cast<float>(fx.placement.optDouble("fromX"));
  const float fromY = static_cast<float>(fx.placement.optDouble("fromY"));
  return Point{fromX + (destination.x - fromX) * p, fromY + (destination.y - fromY) * p};
}

// --- Drawing -------------------------------------------------------------------------

const std::string& CombatVisuals::urlOf(const droid::JSONObject& sheet) {
  // The table is keyed by the object's identity and keeps the sheet next to its url, so the sheet
  // stays held while its identity is a key. The returned reference ends when a later call clears
  // the table: use it at once or copy it.
  const auto known = urls_.find(sheet.identity());
  if (known != urls_.end()) return known->second.second;
  // Sheets made on the fly by a caller would pile up: the table starts over.
  if (urls_.size() >= 4096) urls_.clear();
  return urls_.emplace(sheet.identity(), std::make_pair(sheet, sheet.optString("url")))
      .first->second.second;
}

void CombatVisuals::drawSheet(const droid::JSONObject& sheet, const droid::JSONObject& placement,
                              float x, float y, long long age, bool classicForm, float span,
                              int frame) {
  const std::shared_ptr<WorldView::Texture> texture = view->texture(urlOf(sheet));
  if (!texture) return;
  const float P = view->tileSize.load(), ox = view->cameraX.load(), oy = view->cameraY.load();
  const int w = intOf(sheet, "frameWidth", 32), h = intOf(sheet, "frameHeight", 32);
  const int columns = std::max(1, intOf(sheet, "columns", 1));
  const int s = step(sheet, age);
  const int d = direction(placement);

  // The frame is chosen in this order: the caller's frame, the directionMap entry for the
  // direction, the sequence entry for the step, then the step itself.
  int n = s;
  if (frame >= 0) {
    n = frame;
  } else if (const droid::JSONArray map = sheet.optJSONArray("directionMap");
             map && map.length() > 0) {
    n = intOf(map, d, 0);
  } else if (const droid::JSONArray sequence = sheet.optJSONArray("sequence");
             sequence && sequence.length() > 0) {
    n = intOf(sequence, s, 0);
  }
  // Sheets with direction rows hold one band per direction, and r shifts the source down by that
  // many rows; classic sheets may declare this through "directions" instead.
  const bool rows =
      intOf(sheet, "directionRows", 1) >= 2 || (classicForm && intOf(sheet, "directions", 1) >= 2);
  const int r = rows ? d : 0;

  float m;
  if (std::isnan(span)) {
    // Scale 1 maps 32 source pixels to one tile, so a 64-pixel frame covers two tiles.
    m = static_cast<float>(sheet.optDouble("scale", 1.0)) * P / 32;
  } else {
    const bool rune = droid::jstr::startsWith(placement.optString("skillId"), "$rune:");
    // The span is a width in tiles. Except for runes it is capped at w / 16, twice the size at
    // scale 1: a 32-pixel frame asked to span 3 tiles gets 2.
    const float t = rune ? span : std::min(span, static_cast<float>(w) / 16);
    m = t * P / static_cast<float>(w);
  }

  float px, py;
  if (classicForm) {
    // The centre of the frame's bottom right 32-pixel square lies on the tile's centre, so larger
    // classic frames reach up and to the left: a 64-pixel frame has its pivot at 48.
    px = static_cast<float>(w - 16);
    py = static_cast<float>(h - 16);
  } else {
    droid::JSONArray pivot = sheet.optJSONArray("pivot");
    // The anchor is read only when the pivot key is absent; a pivot that is not an array falls to
    // the frame's centre.
    if (!sheet.has("pivot")) pivot = sheet.optJSONArray("anchor");
    px = static_cast<float>(pivot ? pivot.optDouble(0, w / 2.0) : w / 2.0);
    py = static_cast<float>(pivot ? pivot.optDouble(1, h / 2.0) : h / 2.0);
  }

  const float cx = ox + (x + 0.5f) * P;
  float cy = oy + (y + 0.5f) * P;
  if (classicForm && intOf(sheet, "classicId", 0) == 231) cy -= 1.4f * P;

  const float W = static_cast<float>(w) * m, H = static_cast<float>(h) * m;
  const float srcX = static_cast<float>(w * (n % columns));
  // With 4 columns of 32-pixel frames, frame 5 in direction row 0 is read at x 32, y 32.
  const float srcY = static_cast<float>(h * (r + n / columns));
  if (!sheet.optBoolean("directional", false)) {
    view->quad(texture, cx - px * m, cy - py * m, W, H, srcX, srcY, static_cast<float>(w),
               static_cast<float>(h), 1, 0);
    return;
  }
  const double dx = placement.optDouble("x") - placement.optDouble("fromX");
  const double dy = placement.optDouble("y") - placement.optDouble("fromY");
  // A sheet without a base angle turns by the travel angle alone, and a
  // placement without a travel does not turn at all: no NaN rotation.
  float a = static_cast<float>(std::atan2(dy, dx) - sheet.optDouble("baseAngle", 0));
  if (!std::isfinite(a)) a = 0;
  // u and v lead from the pivot to the frame's centre. Turning that vector by a and adding it to
  // cx, cy gives the centre of the turned quad, so the pivot stays in place while the picture
  // rotates around it.
  const float u = (static_cast<float>(w) / 2 - px) * m, v = (static_cast<float>(h) / 2 - py) * m;
  const float c = std::cos(a), sn = std::sin(a);
  view->quad(texture, c * u + cx - sn * v - W / 2, sn * u + cy + c * v - H / 2, W, H, srcX, srcY,
             static_cast<float>(w), static_cast<float>(h), 1, WorldView::kRotateFlag, a);
}

// The order sets what covers what: cells first, then the shadow of a thrown object, then the main
// sheet.
void CombatVisuals::drawEffect(const Fx& fx, long long now, float x, float y) {
  const long long age = now - fx.start;
  if (fx.area && fx.cellSheet) {
    const droid::JSONArray cells = fx.placement.optJSONArray("cells");
    const droid::JSONObject scatter = fx.cellSheet.optJSONObject("scatter");
    long long total = 0;
    if (const droid::JSONArray d = fx.cellSheet.optJSONArray(kFrameDurations))
      for (int i = 0; i < d.length(); ++i) total += d.optLong(i, 0);
    // Rune cells are fitted to exactly one tile; others keep their sheet's scale.
    const float cellSpan =
        droid::jstr::startsWith(fx.placement.optString("skillId"), "$rune:") ? 1.0f : kNaN;
    for (int i = 0; cells && i < cells.length(); ++i) {
      const droid::JSONArray cell = cells.optJSONArray(i);
      if (!cell) continue;
      double cx = cell.optDouble(0), cy = cell.optDouble(1);
      if (!scatter) {
        drawSheet(fx.cellSheet, fx.placement, static_cast<float>(cx), static_cast<float>(cy), age,
                  false, cellSpan);
        continue;
      }
      // The hash depends only on the cell, the execution and the effect id, so chance, delay and
      // jitter come out the same in each frame without being stored. Saturating the coordinates
      // keeps odd input from an undefined cast; the execution keeps its low 32 bits.
      const std::array<int32_t, 4> values = {
          saturate32(cx), saturate32(cy),
          static_cast<int32_t>(static_cast<uint32_t>(fx.placement.optLong("execution", 0))),
          static_cast<int32_t>(droid::jstr::parseInt(fx.placement.optString("effectId"), 10))};
      const uint32_t hash = scatterHash(values);
      // The top byte, 0 to 255, is compared with the chance in 256ths: 0.25 gives 64, so values 0
      // to 63 pass; chance 1 gives 256 and lets every cell through.
      if (static_cast<long long>(hash >> 24) >= roundLong(scatter.getDouble("chance") * 256))
        continue;
      // The delay ranges from 0 to delayMs inclusive; the + 1 also keeps the modulus at 1 when
      // there is no delay.
      const long long cellAge = age - checkedMod(hash, scatter.optLong("delayMs", 0) + 1);
      // A scattered cell plays once, from its own delay to the end of its listed durations, even
      // if the sheet loops.
      if (cellAge < 0 || cellAge >= total) continue;
      if (const droid::JSONArray jitter = scatter.optJSONArray("jitter")) {
        const long long jx = jitter.optLong(0, 0), jy = jitter.optLong(1, 0);
        // The remainder less jx lies between -jx and jx, in 32nds of a tile: a jitter of 4 moves
        // the cell by at most an eighth of a tile. Each axis shifts the hash differently so that
        // the two offsets vary apart.
        cx += static_cast<double>(checkedMod(hash >> 8, 2 * jx + 1) - jx) / 32;
        cy += static_cast<double>(checkedMod(hash >> 16, 2 * jy + 1) - jy) / 32;
      }
      drawSheet(fx.cellSheet, fx.placement, static_cast<float>(cx), static_cast<float>(cy), cellAge,
                false, cellSpan);
    }
  }
  if (fx.lift > 0) {
    const float p = std::min(
        1.0f, static_cast<float>(age) / static_cast<float>(std::max(1LL, fx.end - fx.start)));
    // The shadow must be drawn before y is raised, so that it stays on the ground path while the
    // object rises above it.
    drawSheet(fx.sheet, fx.placement, x, y, 0, false, fx.span, intAt(fx.sheet, "shadowFrame"));
    y -= throwLift(fx.lift, p);
  }
  // Written as a negation so that a NaN span is caught too: an area without a positive centre span
  // consists of its cells alone.
  if (fx.area && !(fx.span > 0)) return;
  drawSheet(fx.sheet, fx.placement, x, y, age, fx.classic, fx.span);
}

// The floor pass draws fields, respawn warnings, marks and "before" effects; the other pass draws
// the remaining effects and then the numbers on top of them.
void CombatVisuals::draw(bool floorPass, long long now, int floor) {
  const float P = view->tileSize.load(), ox = view->cameraX.load(), oy = view->cameraY.load();
  // Server times are in seconds, and stateTime is paired with the local moment stateAt. With
  // stateTime 50, startsAt 48.5 and 200 ms since stateAt, the age is 1700 ms. A start still to
  // come is held at age 0, and without startsAt the age counts from stateAt.
  const auto serverAge = [this, now](const droid::JSONObject& object) {
    return std::max(
        0LL, now - stateAt + serverMillis((stateTime - object.optDouble("startsAt")) * 1000));
  };
  if (floorPass) {
    const droid::JSONObject sheets = Json::object(catalogue, "combatFX");
    for (const droid::JSONObject& field : fields) {
      if (!onFloor(field, floor)) continue;
      const std::string name = field.optString("visual");
      const droid::JSONObject sheet = sheets.optJSONObject(name);
      // A field without its sheet stops the drawing with an exception, whereas spawn merely
      // declines an unknown effect.
      if (!sheet) throw droid::IllegalStateException("Native field effect is missing: " + name);
      drawSheet(sheet, field, static_cast<float>(field.optDouble("x")),
                static_cast<float>(field.optDouble("y")), serverAge(field), false, kNaN);
    }
    if (!respawnWarnings.empty()) {
      const droid::JSONObject sheet = Json::object(sheets, "respawn_warning");
      for (const droid::JSONObject& warning : respawnWarnings) {
        if (!onFloor(warning, floor)) continue;
        drawSheet(sheet, warning, static_cast<float>(warning.optDouble("x")),
                  static_cast<float>(warning.optDouble("y")), serverAge(warning), false, kNaN);
      }
    }
    static const std::string pool = BLOOD_POOL;
    // The pool texture is requested only when there are marks to draw.
    const std::shared_ptr<WorldView::Texture> texture =
        marks.empty() ? nullptr : view->texture(pool);
    for (const Mark& mark : marks) {
      if (mark.floor != floor || mark.at > now) continue;
      // Opaque up to an age of 4600 ms, then fading over the last 1400: at 5300 ms alpha is 0.5.
      const float alpha = std::min(1.0f, static_cast<float>(mark.at + 6000 - now) / 1400.0f);
      view->quad(texture, ox + mark.x * P, oy + mark.y * P, P, P, 0, 0, 32, 32, alpha, 0);
    }
  }
  for (const std::shared_ptr<Fx>& fx : effects) {
    if (fx->before != floorPass || !onFloor(fx->placement, floor)) continue;
    // The end is checked here as well, so an effect that is over is not drawn even if expire has
    // not yet run.
    if (fx->start > now || now >= fx->end) continue;
    const std::optional<Point> p = at(*fx, now);
    if (!p) continue;
    drawEffect(*fx, now, p->x, p->y);
  }
  if (floorPass) return;
  for (const Number& number : numbers) {
    if (onFloor(number.source, floor)) drawNumber(number, now);
  }
}

// Unlike the other drawing, this reads its keys with the throwing getters, so an incomplete wall
// or sheet fails instead of falling back to defaults.
void CombatVisuals::drawWall(const droid::JSONObject& wall, long long now) {
  const droid::JSONObject sheet = catalogue.getJSONObject("combatFX").getJSONObject("magic_wall");
  const float P = view->tileSize.load(), ox = view->cameraX.load(), oy = view->cameraY.load();
  const int w = intAt(sheet, "frameWidth"), h = intAt(sheet, "frameHeight");
  const int columns = intAt(sheet, "columns");
  const long long age =
      std::max(0LL, now - stateAt + serverMillis((stateTime - wall.getDouble("startsAt")) * 1000));
  const int n = step(sheet, age);
  // b is the height of this frame's base line: only the top b rows are drawn, with their lower
  // edge on the tile's bottom. At 64 pixels per tile and scale 1, m is 2, so b 40 draws 80 pixels
  // upward from there.
  const int b = intAt(sheet.getJSONArray("frameBaseY"), n);
  const float m = static_cast<float>(sheet.getDouble("scale")) * P / 32;
  const float bottom = oy + (static_cast<float>(intAt(wall, "y")) + 1) * P;
  const float cx = ox + (static_cast<float>(intAt(wall, "x")) + 0.5f) * P;
  const float pivotX = static_cast<float>(sheet.getJSONArray("pivot").getDouble(0));
  // columns is taken as given here, without the floor of 1 used in drawSheet, so the checked forms
  // turn a 0 into an exception.
  const float srcX = static_cast<float>(w * checkedMod(n, columns));
  const float srcY = static_cast<float>(h * checkedDiv(n, columns));
  if (!sheet.has("url")) sheet.getString("url");  // throws: the key is required
  view->quad(view->texture(urlOf(sheet)), cx - pivotX * m, bottom - static_cast<float>(b) * m,
             static_cast<float>(w) * m, static_cast<float>(b) * m, srcX, srcY,
             static_cast<float>(w), static_cast<float>(b), 1, 0);
}

void CombatVisuals::lights(Daylight& daylight, long long now, int floor) {
  for (const std::shared_ptr<Fx>& fx : effects) {
    const droid::JSONArray light = fx->sheet.optJSONArray("light");
    // The same floor and time tests as in draw, but for both layers at once, so an effect gives
    // light only while it is shown.
    if (!light || !onFloor(fx->placement, floor) || fx->start > now || now >= fx->end) continue;
    const std::optional<Point> p = at(*fx, now);
    if (!p) continue;
    // An area's light reaches past its farthest cell: a cell 3 and 4 tiles away adds 5 to the
    // sheet's first light value.
    double extent = 0;
    if (fx->area) {
      const droid::JSONArray cells = fx->placement.optJSONArray("cells");
      const double x = fx->placement.optDouble("x"), y = fx->placement.optDouble("y");
      for (int i = 0; cells && i < cells.length(); ++i) {
        const droid::JSONArray cell = cells.optJSONArray(i);
        if (!cell) continue;
        const double distance = std::hypot(cell.optDouble(0) - x, cell.optDouble(1) - y);
        // std::max could drop a NaN depending on the argument order; here one bad cell makes the
        // extent NaN for good, whatever the order of the cells.
        if (std::isnan(distance) || std::isnan(extent))
          extent = NAN;
        else
          extent = std::max(extent, distance);
      }
    }
    daylight.addLight(p->x, p->y, extent + light.optDouble(0), light.optDouble(1));
  }
  // Respawn warnings are not effects, so their light is read once from the catalogue sheet and
  // added at each warning on this floor.
  const droid::JSONArray light =
      Json::object(Json::object(catalogue, "combatFX"), "respawn_warning").optJSONArray("light");
  if (!light) return;
  for (const droid::JSONObject& warning : respawnWarnings) {
    if (!onFloor(warning, floor)) continue;
    daylight.addLight(warning.optDouble("x"), warning.optDouble("y"), light.optDouble(0),
                      light.optDouble(1));
  }
}

void CombatVisuals::attackerSquare(const std::string& key, float x, float y, long long now) {
  const auto stamp = attackers.find(key);
  if (stamp == attackers.end()) return;
  const long long age = now - stamp->second;
  // The window equals the one in expire and is tested again here, so the square ends on time
  // between expiry runs; a stamp ahead of now draws nothing.
  if (age < 0 || age >= 1000) return;
  static const std::string square = ATTACKER_SQUARE;
  const float P = view->tileSize.load();
  view->quad(view->texture(square), view->cameraX.load() + x * P, view->cameraY.load() + y * P, P,
             P, 0, 0, 32, 32, 1, 0);
}

}  // namespace orvek
