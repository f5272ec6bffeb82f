// The war scene's drawing, read through a canvas that records what the scene
// asks of the world view: sprite rows and frames over time, labels, damage
// marks, the range circle, shots in flight and the riders' decorations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/graphics/bitmap.h"
#include "game/common/Json.h"
#include "game/pvp/GuildScene.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Feeds war records to a GuildScene and checks what it asks of a recording canvas, so no pixels
// are compared. A record goes through prepare(), which collects the actors and already draws the
// range circle. draw() then gives an actor's sprites and its label, while effects() adds shots and
// the respawn marker. The scene remembers shots and standing buildings between frames, so the
// order of frames, their times and the war id are part of each check. Recorded quads pile up until
// a test clears them or calls cells().
constexpr float kTile = 32;

// Stands in for the world view and keeps calls in order, so a test can compare both the content
// and the sequence of what was drawn.
struct Recording final : GuildScene::Canvas {
  struct Quad {
    std::string key;
    float x, y, w, h, srcX, srcY;
    // Sprite cells are 96 px square in the source picture, so a srcY of 1536 is row 16.
    int row() const { return static_cast<int>(srcY / 96); }
    int column() const { return static_cast<int>(srcX / 96); }
  };
  struct Sheet {
    std::string name;
    float x, y;
    long long time;
  };
  // With both origins 0, a structure in column 10 is centred at 10.5 * 32 = 336 px, the number the
  // label checks build on.
  Geometry geometry() const override { return {kTile, 0, 0, 1280, 720}; }
  void quad(const std::string& key, float x, float y, float w, float h, float srcX, float srcY,
            float, float) override {
    quads.push_back({key, x, y, w, h, srcX, srcY});
  }
  // Answers from what keep() stored, which lets a test see that a circle picture is made once and
  // then reused.
  bool cached(const std::string& key) const override {
    for (const std::string& k : kept)
      if (k == key) return true;
    return false;
  }
  void keep(const std::string& key, const std::shared_ptr<droid::Bitmap>& bitmap) override {
    kept.push_back(key);
    keptWidth = bitmap->getWidth();
  }
  void sheet(const std::string& name, const JSONObject&, float x, float y,
             long long time) override {
    sheets.push_back({name, x, y, time});
  }
  // Gives back the actor's own cell without any movement, and 0 for a missing coordinate.
  std::pair<float, float> position(const JSONObject& actor, long long) override {
    return {static_cast<float>(actor.optDouble("x", 0)),
            static_cast<float>(actor.optDouble("y", 0))};
  }
  void unknown(const std::string& what) override { unknowns.push_back(what); }

  // The sprite cells drawn since the last call, as (row, column).
  std::vector<std::pair<int, int>> cells() {
    // Empties the whole quad list, circles included, so a test that needs sizes or keys must read
    // quads before calling this.
    std::vector<std::pair<int, int>> out;
    for (const Quad& q : quads)
      if (q.key == GuildScene::kSprites) out.emplace_back(q.row(), q.column());
    quads.clear();
    return out;
  }

  std::vector<Quad> quads;
  std::vector<Sheet> sheets;
  std::vector<std::string> kept;
  std::vector<std::string> unknowns;
  int keptWidth = 0;
};

using Cells = std::vector<std::pair<int, int>>;

// Reads the file again on each call, so a test may change its record without touching that of
// another test.
JSONObject war() {
  return JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/pvp/fixture/war.json")));
}

// A war holding the given structures (and the fixture's teams, no figures).
JSONObject warOf(const std::vector<JSONObject>& structures, const std::string& id = "w1") {
  // Master and portal are removed so that the actors are just the given structures. Frames that
  // belong to one continuing war must pass the same id; a case that should start without history
  // passes a new one.
  JSONObject record = war();
  record.remove("master");
  record.remove("portal");
  droid::JSONArray list;
  for (const JSONObject& s : structures) list.put(s);
  record.put("structures", list).put("id", id);
  return record;
}

// Full health, no shot fired, standing at 10,10 and aiming at 12,14. The label heights and shot
// positions expected below are worked out from these values, so changing a default shifts them.
JSONObject structure(int slot, int side, const std::string& kind, int level) {
  return Json::obj("slot", slot, "side", side, "kind", kind, "level", level, "hp", 100, "maxHp",
                   100, "x", 10, "y", 10, "shot", 0, "tx", 12, "ty", 14);
}

class GuildSceneDraw : public testing::Test {
 protected:
  // Prepares the record at `now` and draws every war actor; the labels.
  std::vector<GuildScene::PropLabel> frame(const JSONObject& record, long long now) {
    // The same order as in a real frame matters here: prop() knows an actor only after prepare()
    // has taken the record.
    std::vector<JSONObject> actors;
    scene.prepare(canvas, record, actors, now);
    std::vector<GuildScene::PropLabel> labels;
    for (const JSONObject& actor : actors)
      if (scene.prop(actor)) labels.push_back(scene.draw(canvas, actor, now));
    return labels;
  }
  GuildScene scene;
  Recording canvas;
};

// Each side has 15 rows, five levels for each of arrow, cannon and castle in that order. A level 5
// cannon of side 1 is 15 + 5 + 4 = 24. An empty kind uses the arrow rows, and level 9 counts as 5,
// so a cannon of side 0 gives 5 + 4 = 9.
TEST_F(GuildSceneDraw, RowsByKindSideAndLevel) {
  struct Case {
    const char* kind;
    int side, level, row;
  } cases[] = {
      {"arrow", 0, 1, 0},
      {"arrow", 1, 2, 16},
      {"cannon", 0, 1, 5},
      {"cannon", 1, 5, 24},
      {"castle", 0, 1, 10},
      {"castle", 1, 3, 27},
      {"depot", 1, 2, 36},
      {"free", 0, 1, 30},
      {"", 0, 3, 2},
      // A level outside 1..5 keeps to its kind's rows.
      {"castle", 0, 0, 10},
      {"cannon", 0, 9, 9},
  };
  long long now = 5000;
  for (const Case& c : cases) {
    frame(warOf({structure(1, c.side, c.kind, c.level)}, std::string("w-") + c.kind), now);
    // Just the first cell is compared, as the building itself is drawn before any marks over it.
    const Cells cells = canvas.cells();
    ASSERT_FALSE(cells.empty()) << c.kind;
    EXPECT_EQ(cells[0].first, c.row) << c.kind << " side " << c.side << " level " << c.level;
    now += 1000;
  }
  // A side outside 0..1 draws nothing and is logged.
  for (int side : {-1, 2}) {
    frame(warOf({structure(1, side, "cannon", 1)}, "w-side" + std::to_string(side)), now++);
    EXPECT_TRUE(canvas.cells().empty()) << side;
  }
  // One entry for each bad side. It also proves that the empty kind and the levels 0 and 9 above
  // were accepted without a log entry.
  EXPECT_EQ(canvas.unknowns.size(), 2u);
}

TEST_F(GuildSceneDraw, ShotsRuinsAndTheirFrames) {
  // First seen with 2 shots: the tower fires at once.
  JSONObject tower = structure(3, 1, "arrow", 1);
  tower.put("shot", 2);
  frame(warOf({tower}), 10000);
  // Throws away the cells of the first frame, which would otherwise be counted in the first step.
  canvas.cells();
  struct Step {
    long long at;
    int frame;
  } steps[] = {{10150, 4}, {10299, 5}, {10300, (10300 / 220) % 3}, {10440, (10440 / 220) % 3}};
  // Firing runs through frames 3 to 5 at 100 ms each: 150 ms gives 3 + 1 = 4. From 300 ms on the
  // idle loop is back, three frames of 220 ms taken from the clock, so 10300 gives 46 % 3 = 1. The
  // count stays at 2, so no new shot starts.
  for (const Step& s : steps) {
    frame(warOf({tower}), s.at);
    EXPECT_EQ(canvas.cells(), (Cells{{15, s.frame}})) << s.at;
  }

  // A cannon that falls: the ruin with the collapse over 600 ms, then plain.
  JSONObject cannon = structure(4, 0, "cannon", 1);
  // The cannon has to be seen standing under this id first; the collapse is drawn only for a
  // building that was not yet a ruin.
  frame(warOf({cannon}, "fall"), 20000);
  EXPECT_EQ(canvas.cells(), (Cells{{5, (20000 / 220) % 3}})) << "idle, no shot yet";
  JSONObject ruin = structure(4, 0, "ruin", 1);
  // Row 31 is the ruin's own loop on the clock, row 35 the collapse counted from the fall. At 250
  // ms these are 21250 / 140 = 151, 151 % 6 = 1, and 250 / 100 = 2.
  for (long long d : {0LL, 250LL, 599LL}) {
    frame(warOf({ruin}, "fall"), 21000 + d);
    EXPECT_EQ(canvas.cells(),
              (Cells{{31, ((21000 + d) / 140) % 6}, {35, static_cast<int>(d / 100)}}))
        << d;
  }
  frame(warOf({ruin}, "fall"), 21600);
  EXPECT_EQ(canvas.cells(), (Cells{{31, (21600 / 140) % 6}}));

  // First seen as a ruin, even at uptime 0: no collapse; an idle tower does
  // not fire before its first shot.
  for (long long at : {0LL, 300LL}) {
    // A new scene has no memory of the cannon. Time 0 is tried because a stored time of 0 could be
    // mistaken for a shot or a fall that has just happened.
    GuildScene fresh;
    std::vector<JSONObject> actors;
    fresh.prepare(canvas, warOf({ruin, structure(5, 0, "arrow", 1)}), actors, at);
    for (const JSONObject& a : actors) fresh.draw(canvas, a, at);
    EXPECT_EQ(canvas.cells(),
              (Cells{{31, static_cast<int>(at / 140 % 6)}, {0, static_cast<int>(at / 220 % 3)}}))
        << at;
  }
}

TEST_F(GuildSceneDraw, LabelsAndDamageMarks) {
  // A building site counts up: 12 s left of 40 give a bar of 40 - 12 = 28, and the text shows the
  // time left in place of team and level.
  JSONObject building = structure(7, 0, "cannon", 1);
  building.put("build", 12).put("duration", 40);
  JSONObject tower = structure(8, 1, "arrow", 2);
  tower.put("hp", 30).put("maxHp", 100);
  JSONObject castle = structure(9, 1, "castle", 2);
  castle.put("hp", 30).put("maxHp", 100);
  // With a maximum of 0 no share of health can be worked out; the cannon keeps its plain sprite
  // and the values pass through unchanged.
  JSONObject unhealthy = structure(10, 0, "cannon", 1);
  unhealthy.put("maxHp", 0);
  struct Case {
    JSONObject structure;
    Cells cells;
    std::string text;
    float value, maximum, up;
  } cases[] = {
      {building, {{32, 0}}, "12 s", 28, 40, 2.2f},
      {tower, {{16, 0}, {40, 0}, {38, 0}}, "Corvos \u00B7 2", 30, 100, 3.8f},
      {castle, {{26, 0}}, "Corvos \u00B7 2", 30, 100, 5.1f},
      {unhealthy, {{5, 0}}, "Lobos \u00B7 1", 100, 0, 3.8f},
  };
  long long now = 0;
  for (const Case& c : cases) {
    // At a time where every frame is 0.
    const auto labels = frame(warOf({c.structure}, "w" + std::to_string(now)), now);
    // At 30 of 100 the tower gets two marks over its sprite, while the castle at the same health
    // gets none.
    EXPECT_EQ(canvas.cells(), c.cells) << c.text;
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].id, "gvg-" + c.structure.optString("slot"));
    EXPECT_EQ(labels[0].name, c.text);
    EXPECT_EQ(labels[0].hp, c.value);
    EXPECT_EQ(labels[0].maxHp, c.maximum);
    EXPECT_FLOAT_EQ(labels[0].x, 10.5f * kTile);
    EXPECT_FLOAT_EQ(labels[0].y, 10.5f * kTile - c.up * kTile) << c.text;
    // 4620 ms are 21 steps of 220, and 21 % 3 = 0.
    now += 4620;  // every frame is 0 again
  }
  // Ruins, depots and free places have no label; a missing team gives the
  // separator alone, and nothing fails.
  JSONObject record =
      warOf({structure(1, 0, "ruin", 1), structure(2, 0, "depot", 1), structure(3, 1, "arrow", 1)},
            "lonely");
  // Leaves side 1 without a team, which the arrow tower in slot 3 belongs to.
  record.put("teams", droid::JSONArray().put(Json::obj("name", "Lobos")));
  const auto labels = frame(record, 0);
  // An actor without a label still returns an entry, with an empty name, so the three results keep
  // the order of the structures.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].name, "");
  EXPECT_EQ(labels[1].name, "");
  EXPECT_EQ(labels[2].name, " \u00B7 1");
}

TEST_F(GuildSceneDraw, FiguresThatAreNoObjectsAreLeftOut) {
  const JSONObject record(R"({"id": "w", "side": 0, "master": null, "portal": 5,
      "structures": [{"slot": 1, "side": 1, "kind": "arrow", "level": 1, "x": 3, "y": 3}, 7]})");
  std::vector<JSONObject> actors;
  scene.prepare(canvas, record, actors, 0);
  EXPECT_EQ(actors.size(), 1u);
  for (const JSONObject& a : actors) scene.draw(canvas, a, 0);
  // Entries of the wrong type are skipped silently, unlike a bad side, which is logged.
  EXPECT_TRUE(canvas.unknowns.empty());
}

TEST_F(GuildSceneDraw, TheMasterIsKnownByIdentity) {
  JSONObject record = war();
  std::vector<JSONObject> actors;
  // Nothing is a prop until prepare() has been given a war.
  EXPECT_FALSE(scene.prop(record.getJSONObject("master"))) << "no war held";
  scene.masterTitle = "Mestre da guilda";
  scene.prepare(canvas, record, actors, 0);
  EXPECT_TRUE(scene.prop(record.getJSONObject("master")));
  EXPECT_TRUE(scene.prop(record.getJSONObject("portal")));
  // A copy with equal contents is refused, so callers must pass the object out of the prepared
  // record itself.
  EXPECT_FALSE(scene.prop(Json::copy(record.getJSONObject("master"))));
  EXPECT_FALSE(scene.prop(Json::obj("slot", 1))) << "a structure has a side";
  const auto master = scene.draw(canvas, record.getJSONObject("master"), 0);
  EXPECT_EQ(master.id, "gvg-master");
  EXPECT_EQ(master.name, "Mestre da guilda");
  EXPECT_FLOAT_EQ(master.y, 10.5f * kTile - 2 * kTile);
  EXPECT_EQ(scene.draw(canvas, record.getJSONObject("portal"), 0).name, "");
  EXPECT_EQ(canvas.cells(), (Cells{{34, 0}, {33, 0}}));
}

TEST_F(GuildSceneDraw, RangeCircles) {
  JSONObject record = war();
  std::vector<JSONObject> actors;
  // The war is taken in once before a slot is selected, so each selection below falls on a war
  // already held.
  scene.prepare(canvas, record, actors, 0);
  struct Case {
    int slot;
    const char* key;
    float width;
  } cases[] = {{3, GuildScene::kOtherCircle, 4 * kTile},
               {5, GuildScene::kOwnCircle, 5 * kTile},
               {1, nullptr, 0},
               {3, GuildScene::kOtherCircle, 4 * kTile}};
  for (const Case& c : cases) {
    scene.selectedSlot = c.slot;
    // The circle is drawn by prepare(), not draw(), so the list has to be emptied before that
    // call.
    canvas.quads.clear();
    actors.clear();
    scene.prepare(canvas, record, actors, 0);
    std::vector<Recording::Quad> circles;
    for (const auto& q : canvas.quads)
      if (q.key != GuildScene::kSprites) circles.push_back(q);
    if (!c.key) {
      EXPECT_TRUE(circles.empty()) << "range 0";
      continue;
    }
    ASSERT_EQ(circles.size(), 1u) << c.slot;
    EXPECT_EQ(circles[0].key, c.key);
    // The range is a radius in cells: range 4 gives a quad of 2 * 4 * 32 = 256 px, range 5 one of
    // 320 px.
    EXPECT_FLOAT_EQ(circles[0].w, 2 * c.width);
  }
  // Each side's circle is made once, 256 px square.
  EXPECT_EQ(canvas.kept,
            (std::vector<std::string>{GuildScene::kOtherCircle, GuildScene::kOwnCircle}));
  // The picture keeps this size whatever the range and is stretched to the quad. Slot 3 is
  // selected twice, yet two pictures are kept in all.
  EXPECT_EQ(canvas.keptWidth, 256);
}

// Off the war map's floor the war is followed but not drawn: no actor, no
// circle, no shot; the respawn marker still stands over the player.
TEST_F(GuildSceneDraw, OffTheWarFloorNothingOfTheWarIsDrawn) {
  JSONObject cannon = structure(4, 1, "cannon", 1);
  cannon.put("shot", 1).put("range", 3);
  JSONObject record = warOf({cannon});
  record.put("respawn", 3);
  std::vector<JSONObject> actors;
  scene.prepare(canvas, record, actors, 1000, GuildScene::kFloor + 1);
  scene.selectedSlot = 4;
  scene.prepare(canvas, record, actors, 1000, GuildScene::kFloor + 1);
  EXPECT_TRUE(actors.empty());
  EXPECT_TRUE(canvas.quads.empty());
  // The shot is timed even off the floor, so a player who comes back sees it at its true age.
  EXPECT_EQ(scene.shots().at(4).firedAt, 1000);
  scene.effects(canvas, Json::obj("x", 3, "y", 4), 1150, GuildScene::kFloor + 1);
  EXPECT_TRUE(canvas.sheets.empty());
  EXPECT_EQ(canvas.cells(), (Cells{{37, static_cast<int>(1150 / 140 % 6)}}));
  // Back on its floor, all of it.
  scene.prepare(canvas, record, actors, 1200, GuildScene::kFloor);
  EXPECT_EQ(actors.size(), 1u);
  // cells() emptied the list above, so this counts the last prepare() alone.
  EXPECT_EQ(canvas.quads.size(), 1u) << "the range circle";
  // The shot is 200 ms old here, still within its 300 ms flight.
  scene.effects(canvas, Json::obj("x", 3, "y", 4), 1200, GuildScene::kFloor);
  EXPECT_EQ(canvas.sheets.size(), 1u);
}

TEST_F(GuildSceneDraw, ShotsInFlightAndImpacts) {
  JSONObject cannon = structure(4, 1, "cannon", 1);
  cannon.put("shot", 1);
  JSONObject tower = structure(3, 1, "arrow", 1);
  tower.put("shot", 1).put("x", 20);
  // Both are first seen with a shot counted, so both fire at 1000, the start of the ages below.
  frame(warOf({cannon, tower}), 1000);
  struct Step {
    long long d;
    std::vector<std::string> sheets;
  } steps[] = {{150, {"stone", "arrow"}},
               {300, {"fire-impact", "physical"}},
               {649, {"fire-impact", "physical"}},
               {650, {}}};
  // Flight lasts 300 ms and the impact the next 350, so 649 is its last moment and 650 shows
  // nothing.
  for (const Step& s : steps) {
    canvas.sheets.clear();
    canvas.quads.clear();
    scene.effects(canvas, JSONObject("{}"), 1000 + s.d);
    std::vector<std::string> names;
    for (const auto& sheet : canvas.sheets) names.push_back(sheet.name);
    EXPECT_EQ(names, s.sheets) << s.d;
    if (s.d == 150) {
      // Halfway: 1.4 cells (a cannon) and 0.35 cells (a tower) over the line
      // from two cells above the foot to the target cell.
      EXPECT_FLOAT_EQ(canvas.sheets[0].x, (10 + 12) / 2.0f);
      EXPECT_FLOAT_EQ(canvas.sheets[0].y, (8 + 14) / 2.0f - 1.4f);
      EXPECT_FLOAT_EQ(canvas.sheets[1].x, (20 + 12) / 2.0f);
      EXPECT_FLOAT_EQ(canvas.sheets[1].y, (8 + 14) / 2.0f - 0.35f);
      // The time handed to a sheet starts at the shot during flight and starts again from 0 on
      // landing.
      EXPECT_EQ(canvas.sheets[0].time, 150);
    }
    if (s.d == 300) {
      EXPECT_EQ(canvas.sheets[0].time, 0);
      EXPECT_FLOAT_EQ(canvas.sheets[0].y, 14);
      // The cannon ball's blast at its first frame, 0.65 of the size.
      EXPECT_EQ(canvas.cells(), (Cells{{35, 0}}));
    }
  }
  // The respawn marker over the player while the countdown runs.
  JSONObject waiting = warOf({});
  waiting.put("respawn", 4);
  frame(waiting, 2000);
  canvas.quads.clear();
  scene.effects(canvas, Json::obj("x", 3, "y", 4), 2000);
  ASSERT_EQ(canvas.quads.size(), 1u);
  EXPECT_EQ(canvas.quads[0].row(), 37);
  // The marker is 6 * 0.8 * 32 = 153.6 px wide and centred on the player's cell, 3.5 * 32 = 112.
  EXPECT_FLOAT_EQ(canvas.quads[0].w, 6 * 0.8f * kTile);
  EXPECT_FLOAT_EQ(canvas.quads[0].x + canvas.quads[0].w / 2, 3.5f * kTile);
}

TEST_F(GuildSceneDraw, RidersDecorations) {
  // Three directions share a sideways row block, 6 or 12. N and S share block 0 and differ by
  // column, and an unknown direction falls back to S.
  struct Case {
    const char* facing;
    int row, column;
  } cases[] = {{"N", 0, 7},   {"NE", 6, 7},  {"L", 6, 7}, {"SE", 6, 7}, {"O", 12, 7},
               {"SO", 12, 7}, {"NO", 12, 7}, {"S", 0, 6}, {"?", 0, 6}};
  const JSONObject style = Json::obj("mount", true, "aura", true, "addon", true);
  for (const Case& c : cases) {
    scene.cosmetics(canvas, style, 140, 100, 200, c.facing, true);
    // 140 ms is one animation step, hence the row one below the block's first.
    EXPECT_EQ(canvas.cells(), (Cells{{c.row + 1, c.column}})) << c.facing;
  }
  // The last argument splits the decorations into two passes: true gave one cell above, false
  // gives the other two.
  scene.cosmetics(canvas, style, 0, 100, 200, "S", false);
  EXPECT_EQ(canvas.cells(), (Cells{{6, 6}, {18, 6}}));
  scene.cosmetics(canvas, Json::obj("aura", true), 0, 100, 200, "S", true);
  EXPECT_TRUE(canvas.cells().empty()) << "no mount";
  // The picture is six cells square, its bottom half a cell under the foot.
  scene.cosmetics(canvas, style, 0, 100, 200, "S", true);
  ASSERT_EQ(canvas.quads.size(), 1u);
  // 100 - 3 * 32 = 4 on the left, and the bottom edge lies at 200 + 16 = 216.
  EXPECT_FLOAT_EQ(canvas.quads[0].x, 100 - 3 * kTile);
  EXPECT_FLOAT_EQ(canvas.quads[0].y + canvas.quads[0].h, 200 + 0.5f * kTile);
}

}  // namespace
}  // namespace orvek
