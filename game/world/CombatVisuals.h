#pragma once
// Everything combat adds to the world scene: timed sheet effects (casts,
// projectiles, impacts, areas, statuses), the field effects and respawn
// warnings the server sends, magic walls, blood pools, floating numbers and
// critical readouts, the attacker square and the lights of effects.
//
// The world view owns one instance. Its track update hands every new state
// to `ingest` (which recognises each combat event once and turns it into
// records, then runs the status pass) and calls `expire`; its frame draws the
// floor-level pass before the actors and the upper pass after them, the
// actor pass draws magic walls and attacker squares, and the day cycle asks
// for the lights. UI thread only, inside the world view's render or state
// intake; no lock of its own.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "game/art/LevelUpVisual.h"
#include "game/common/RowsById.h"

namespace orvek {

class WorldView;
class Daylight;

class CombatVisuals {
 public:
  static constexpr const char* ATTACKER_SQUARE = "/game-assets/topdown-fx/attacker-square.webp";
  static constexpr const char* BLOOD_POOL = "/game-assets/topdown-fx/blood-pool.webp";
  static constexpr const char* DIGIT_FONT = "/game-assets/classic/font.webp";
  static constexpr const char* COUNTER_ICON = "plunder/stat-counterattack.png";
  static constexpr const char* READOUT = "/game-assets/plunder/combat/critical-readout.webp";
  // The packaged sheets: "classic" by classic id and "fontWidths".
  static constexpr const char* PACKAGED = "native-effects.json";
  static constexpr int kMaxEffects = 160;
  static constexpr int kMaxRecords = 64;

  // One live sheet effect; made only by `spawn`.
  struct Fx {
    droid::JSONObject sheet{nullptr};
    droid::JSONObject placement{nullptr};
    droid::JSONObject cellSheet{nullptr};
    long long start = 0;
    long long end = 0;
    std::string actor;
    std::string key;
    std::string target;
    bool travel = false;
    bool classic = false;
    bool before = false;
    bool area = false;
    bool support = false;
    float span = std::numeric_limits<float>::quiet_NaN();
    float lift = 0;
  };

  // One blood pool.
  struct Mark {
    Mark(const droid::JSONObject& event, long long at);
    float x;
    float y;
    int32_t floor;
    long long at;
  };

  // One floating number.
  struct Number {
    droid::JSONObject source{nullptr};
    long long start = 0;
    std::string text;
    int32_t color = 0;
    int32_t readout = -1;
    float offset = 0;
    bool counter = false;
  };

  struct Point {
    float x;
    float y;
  };

  // Loads the packaged sheets through the view's assets and indexes the
  // catalogue's skills. A missing or oversized file or bad JSON throws.
  CombatVisuals(WorldView* view, const droid::JSONObject& catalogue);

  // --- Intake ---------------------------------------------------------------------------

  void ingest(const droid::JSONObject& state, long long now);
  // For a state flagged "welcome": forgets seen ids and banners, and marks
  // the state's level and skill advances as seen.
  void welcome(const droid::JSONObject& state, long long now);

  // --- Frame ----------------------------------------------------------------------------

  void draw(bool floorPass, long long now, int floor);
  void drawWall(const droid::JSONObject& wall, long long now);
  void attackerSquare(const std::string& key, float x, float y, long long now);
  void lights(Daylight& daylight, long long now, int floor);
  void expire(long long now);
  // The floating lines of a potion effect, in order, at the effect's tile.
  void potion(const droid::JSONObject& event, long long now);
  void drawNumber(const Number& number, long long now);
  void drawSheet(const droid::JSONObject& sheet, const droid::JSONObject& placement, float x,
                 float y, long long age, bool classic, float span, int frame);
  void drawSheet(const droid::JSONObject& sheet, const droid::JSONObject& placement, float x,
                 float y, long long age, bool classic, float span) {
    drawSheet(sheet, placement, x, y, age, classic, span, -1);
  }

  // --- Record makers --------------------------------------------------------------------

  std::shared_ptr<Fx> spawn(const std::string& name, const droid::JSONObject& placement,
                            long long start, long long duration, const std::string& key,
                            const std::string& actor, bool travel, bool classic);
  void area(const droid::JSONObject& skill, const droid::JSONObject& event, long long now);
  void addExperience(const droid::JSONObject& event, long long now);
  droid::JSONObject skill(const droid::JSONObject& event) const;
  std::string basicKind(const droid::JSONObject& event) const;
  static droid::JSONObject put(droid::JSONObject object, const std::string& key,
                               const droid::Obj& value);

  // --- Helpers --------------------------------------------------------------------------

  // The effect's position in tiles; none while its actor is away.
  std::optional<Point> at(const Fx& fx, long long now);
  static int step(const droid::JSONObject& sheet, long long age);
  static float throwLift(float height, float progress);
  static uint32_t scatterHash(std::span<const int32_t> values);
  static std::string statusFx(const std::string& status);
  static bool attack(const std::string& type);
  // The direction index 0 (up-left) .. 4 (none) .. 8 (down-right) of a
  // placement's travel from "fromX", "fromY" to "x", "y".
  static int direction(const droid::JSONObject& placement);
  // The latest state's entity of the id: the player under its id, else the
  // last row of the id; an empty handle when there is none.
  droid::JSONObject entity(const std::string& id) const;

  // --- Members --------------------------------------------------------------------------

  WorldView* view;
  droid::JSONObject catalogue{nullptr};
  droid::JSONObject classic{nullptr};
  droid::JSONObject fontWidths{nullptr};
  LevelUpVisual banners;
  std::unordered_map<std::string, long long> seen;
  std::vector<std::shared_ptr<Fx>> effects;
  std::vector<Mark> marks;
  std::vector<Number> numbers;
  // The state's entity rows by id, each with whether it shows statuses
  // (alive, with statuses), kept from state to state; under its own id the
  // player's object stands for them (`entity`).
  RowsById<bool> entityRows;
  droid::JSONObject playerRow{nullptr};
  std::string playerRowId;
  // The rows of the status pass (kept for their room).
  std::vector<droid::JSONObject> shownStatuses;
  std::unordered_map<std::string, double> oneShots;
  std::unordered_map<std::string, droid::JSONObject> skills;
  std::vector<droid::JSONObject> fields;
  std::vector<droid::JSONObject> respawnWarnings;
  std::vector<droid::JSONObject> walls;
  long long stateAt = 0;
  double stateTime = 0;
  std::unordered_map<std::string, long long> attackers;

 private:
  void event(const droid::JSONObject& event, long long now, const std::string& playerId);
  void cast(const droid::JSONObject& event, const droid::JSONObject& skill,
            const droid::JSONObject& visual, long long local);
  void grenade(const droid::JSONObject& event, const droid::JSONObject& visual, long long local);
  void hit(const droid::JSONObject& event, const std::string& type, const droid::JSONObject& visual,
           bool basic, long long local, long long age, const std::string& playerId);
  void statuses(const droid::JSONObject& state, long long now);
  void addNumber(Number number);
  void addMark(Mark mark);
  void drawEffect(const Fx& fx, long long now, float x, float y);
  // The event with element names outside the tables read as "physical"
  // (each unknown name logged once); the event itself when all are known.
  droid::JSONObject knownElements(const droid::JSONObject& event, bool damageText);

  // The texture path of a sheet, read once per sheet (each held here, so
  // that its identity stays its own): a frame reads no text.
  const std::string& urlOf(const droid::JSONObject& sheet);

  std::unordered_set<std::string> unknownElements_;
  std::unordered_map<const droid::JSONObject::Impl*, std::pair<droid::JSONObject, std::string>>
      urls_;
};

}  // namespace orvek
