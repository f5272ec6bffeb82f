// The combat visuals of the real world view: intake of combat events,
// statuses, sheets and their frames, the two passes, blood pools and the
// floating numbers, over the canonical catalogue.
#include "game/world/CombatVisuals.h"

#include <cmath>

#include "droid/lang/exceptions.h"
#include "game/labels/PotionText.h"
#include "game/world/world_view_probe.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

using droid::JSONArray;
using droid::JSONObject;

JSONObject json(const std::string& text) { return JSONObject(text); }

// The combat content of the world fixture.
const char* const kCombatArt[] = {
    CombatVisuals::ATTACKER_SQUARE,
    CombatVisuals::BLOOD_POOL,
    CombatVisuals::DIGIT_FONT,
    CombatVisuals::READOUT,
    "/game-assets/overhead/level-up.webp",
    "/game-assets/classic/effects/physical.webp",
    "/game-assets/classic/effects/critical.webp",
    "/game-assets/topdown-fx/bolt.webp",
    "/game-assets/topdown-fx/scorch.webp",
    "/game-assets/topdown-fx/flame-cell.webp",
    "/game-assets/topdown-fx/magic-wall.webp",
    "/game-assets/topdown-fx/respawn-warning.webp",
    "/game-assets/topdown-fx/heal-glow.webp",
    "/game-assets/topdown-fx/burning.webp",
};

// Tests feed whole server states to the intake and then look at the lists it fills, or at the
// quads a draw leaves behind. Two clocks meet here: a state and its events carry server time in
// seconds, while the second argument of `ingest` is the local time in milliseconds. An event's age
// on the server clock is taken off the local time, so one stamped 999.5 in a state of 1000, taken
// in at 5000, starts at 4500.
class CombatTest : public WorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    for (const char* path : kCombatArt) store.putFixture(path);
    WorldTest::configure(setup);
  }
  // One frame of the canonical state brings the presenter in for uploads.
  void SetUp() override {
    WorldTest::SetUp();
    world->accept(unlit(state()), true, now());
    draw();
  }
  // Dereferenced without a check, so the world must already have its combat visuals, which holds
  // once SetUp has run.
  CombatVisuals& cv() { return *WorldViewProbe::combatVisuals(*world); }

  // A state at server time 1000 s: the player "p1" (character "c1") at
  // (10, 8) and the monster "m1" (a rogue) at (14, 9), both on floor 7.
  static JSONObject combat(const std::string& events, const std::string& extra = "") {
    // `events` is pasted between the brackets as it stands: the caller puts the commas between
    // several events, and an empty string gives an empty list. `extra` holds whole members without
    // the comma before them, which is added here when there are some.
    return json(R"({"time": 1000, "player": {"id": "p1", "characterId": "c1", "kind": "player",
        "x": 10, "y": 8, "floor": 7, "hp": 100},
      "entities": [{"id": "m1", "kind": "monster", "typeId": "rat", "classId": "rogue",
        "characterId": "m1c", "x": 14, "y": 9, "floor": 7, "hp": 30}],
      "combatEvents": [)" +
                events + "]" + (extra.empty() ? "" : ", " + extra) + "}");
  }

  // Draws into the world view's own list at tile size 32 and origin (0, 0).
  void beginDraw() {
    // With 32 px tiles and the camera at the origin, a quad's screen position is its tile times
    // 32, so tile (14, 9) is expected at x = 448.
    world->tileSize.store(32);
    world->cameraX.store(0);
    world->cameraY.store(0);
    // Counting restarts at zero, so `record(0)` is the first quad of the next draw. Without this
    // call a second draw adds to the count, which some tests use to show that nothing was added.
    WorldViewProbe::quadCount(*world) = 0;
  }
  // The fields the tests read are 1 and 2 for the position, 3 for the width, 5 and 6 for the place
  // in the texture, 9 for the opacity, 10 for the flag and 11 for the tint or the angle, depending
  // on that flag. The index is not checked against the quad count, so assert the count first.
  const float* record(int i) const {
    return WorldViewProbe::quads(*world).data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
  }
  // Looks at the list alone, so an effect counts from its spawning until it is taken off, even if
  // its start is still ahead or its end has passed.
  int count(const std::string& key) {
    int n = 0;
    for (const auto& fx : cv().effects) n += fx->key == key;
    return n;
  }
  // Gives the first match in list order, or null if no effect uses the sheet. The shared pointer
  // keeps the effect alive for the test even if the list drops it later.
  std::shared_ptr<CombatVisuals::Fx> named(const std::string& url) {
    for (const auto& fx : cv().effects)
      if (fx->sheet.optString("url") == url) return fx;
    return nullptr;
  }
};

// --- Intake ------------------------------------------------------------------------------

TEST_F(CombatTest, EachEventIsHandledOnceUntilItsIdIsForgotten) {
  const std::string heal =
      R"({"id": "h1", "type": "heal", "skillId": "heal", "targetId": "m1", "amount": 12,
          "x": 14, "y": 9, "floor": 7, "time": 1000})";
  // The same id twice within one state is already a repeat, so a single number results.
  cv().ingest(combat(heal + "," + heal), 0);
  ASSERT_EQ(cv().numbers.size(), 1u);
  EXPECT_EQ(cv().numbers[0].text, "+12");
  EXPECT_EQ(cv().numbers[0].color, 0x82E59C);
  cv().ingest(combat(heal), 1000);
  EXPECT_EQ(cv().numbers.size(), 1u);
  // Last met at 1000: still known at 36000, forgotten after 36000.
  cv().ingest(combat(""), 36000);
  // The id was last met at 1000, exactly 35000 ms ago, and still counts as known. Meeting it here
  // renews it, so the wait starts over from 36000.
  cv().ingest(combat(heal), 36000);
  EXPECT_EQ(cv().numbers.size(), 1u);
  // 71001 - 36000 = 35001 ms, one more than the id outlasted before, so the same event is taken as
  // new. The count reaches 2 because the old number stays listed: taking off finished numbers is
  // the work of `expire`, which is not called here.
  cv().ingest(combat(""), 71001);
  cv().ingest(combat(heal), 71001);
  EXPECT_EQ(cv().numbers.size(), 2u);
}

TEST_F(CombatTest, EventTimesAndIds) {
  // No id: nothing at all. No time, or stamped after the state: at now.
  cv().ingest(combat(R"({"type": "miss", "x": 1, "y": 1, "floor": 7, "time": 1000},
      {"id": "a", "type": "heal", "amount": 3, "x": 1, "y": 1, "floor": 7},
      {"id": "b", "type": "heal", "amount": 4, "x": 2, "y": 1, "floor": 7, "time": 1002},
      {"id": "c", "type": "heal", "amount": 5, "x": 3, "y": 1, "floor": 7, "time": 999.5})"),
              5000);
  // The heals name no skill and so bring a number but no effect; the miss without an id adds
  // nothing either.
  EXPECT_TRUE(cv().effects.empty());
  ASSERT_EQ(cv().numbers.size(), 3u);
  EXPECT_EQ(cv().numbers[0].start, 5000);
  // Stamped two seconds after its state, this heal would start at 7000; a start in the future is
  // pulled back to the present.
  EXPECT_EQ(cv().numbers[1].start, 5000);
  // Half a second older than its state: 5000 - 500 = 4500.
  EXPECT_EQ(cv().numbers[2].start, 4500);
}

TEST_F(CombatTest, LevelUpBanners) {
  // The character goes into `effectId`, while `targetId` stays the player's own id. A banner needs
  // the former to match the player's `characterId`, which is "c1" in these states.
  const auto levelUp = [](const std::string& id, const std::string& character, double time) {
    return R"({"id": ")" + id + R"(", "type": "level_up", "targetId": "p1", "effectId": ")" +
           character + R"(", "time": )" + std::to_string(time) + "}";
  };
  // Listed in the welcome state: never shown.
  const JSONObject first = combat(levelUp("l0", "c1", 1000));
  // `welcome` must come before the intake of the same state: it marks the listed level-ups as
  // already met, so the `ingest` that follows passes them over although their time is current.
  cv().welcome(first, 0);
  cv().ingest(first, 0);
  EXPECT_EQ(cv().banners.frame("p1", 0), -1);
  struct Case {
    std::string character;
    double time;
    bool shown;
  };
  // The age decides the first two: (1000 - 999.201) s is 799 ms and still shows, while 999.2 makes
  // it 800 ms and too old. The third is recent enough but belongs to another character.
  const Case cases[] = {{"c1", 999.201, true}, {"c1", 999.2, false}, {"other", 1000, false}};
  int n = 0;
  for (const Case& c : cases) {
    // A banner left from the case before would hide a missing one, so the list is emptied first.
    // The ids count up as well, since an id met before would be skipped whatever its age.
    cv().banners.clear();
    cv().ingest(combat(levelUp("l" + std::to_string(++n), c.character, c.time)), 10000);
    EXPECT_EQ(cv().banners.current("p1", 10000) != nullptr, c.shown) << c.character << c.time;
  }
}

TEST_F(CombatTest, AMagicWallWithoutStartEndsTheIntakeAtItsSecondStep) {
  const JSONObject state =
      combat(R"({"id": "x", "type": "miss", "x": 1, "y": 1, "floor": 7})",
             R"("nativeFields": [{"visual": "ground_fire", "x": 3, "y": 3, "floor": 7}],
         "magicWalls": [{"x": 4, "y": 5, "floor": 7, "startsAt": 999}, {"x": 5, "y": 5}])");
  // The first wall has a `startsAt`, the second has none, and reading the second throws out of the
  // intake.
  EXPECT_THROW(cv().ingest(state, 0), droid::IllegalArgumentException);
  // Nothing is rolled back: the field and the first wall, taken before the exception, stay in
  // their lists.
  EXPECT_EQ(cv().fields.size(), 1u);
  ASSERT_EQ(cv().walls.size(), 1u);
  // The "kind" is not in the server's JSON; the intake adds it to the wall it keeps.
  EXPECT_EQ(cv().walls[0].optString("kind"), "magicWall");
  EXPECT_EQ(cv().walls[0].optInt("x", 0), 4);
  EXPECT_TRUE(cv().effects.empty());
}

TEST_F(CombatTest, AHitWithoutHpLossShowsOnlyItsCriticalAndShield) {
  cv().ingest(combat(R"({"id": "d", "type": "damage", "skillId": "firebolt", "amount": 0,
      "critical": true, "manaDamage": 4, "element": "fire", "targetId": "m1",
      "x": 14, "y": 9, "floor": 7, "time": 1000})"),
              0);
  // An amount of 0 leaves no blood, and the firebolt's own impact is missing from the two effects
  // below.
  EXPECT_TRUE(cv().marks.empty());
  ASSERT_EQ(cv().effects.size(), 2u);
  EXPECT_TRUE(cv().effects[0]->classic);
  // The event bears the state's own time and so starts at 0, which makes the end equal to the
  // length of the critical animation, 1100 ms.
  EXPECT_EQ(cv().effects[0]->end, 1100);  // "critical"
  EXPECT_EQ(cv().effects[1]->sheet.optString("url"), "/game-assets/topdown-fx/mana-shield.webp");
  ASSERT_EQ(cv().numbers.size(), 1u);
  // The mana taken by the shield gets its own text; the lost health of 0 gets none.
  EXPECT_EQ(cv().numbers[0].text, "-4 MP");
}

TEST_F(CombatTest, NumbersAndMarksKeepTheirBounds) {
  std::string events;
  // One hit more than the 64 numbers the list can hold. The amounts run from 1 to 65, so each text
  // tells which hit it came from.
  for (int i = 0; i < 65; ++i) {
    if (i) events += ",";
    events += R"({"id": "d)" + std::to_string(i) +
              R"(", "type": "damage", "skillId": "firebolt", "element": "fire", "amount": )" +
              std::to_string(i + 1) + R"(, "x": 14.5, "y": 9.7, "floor": 7, "time": 1000})";
  }
  cv().ingest(combat(events), 0);
  ASSERT_EQ(cv().numbers.size(), 64u);
  // The newest number is always let in and the oldest gives way: "1" is gone and "2" now leads.
  EXPECT_EQ(cv().numbers.front().text, "2");
  EXPECT_EQ(cv().numbers.back().text, "65");
  // Every hit fell on tile (14, 9): one mark, the last one's.
  ASSERT_EQ(cv().marks.size(), 1u);
  // Positions are cut down to the tile, not rounded: 14.5 gives 14 and 9.7 gives 9, where rounding
  // would put the mark on row 10.
  EXPECT_EQ(cv().marks[0].x, 14);
  EXPECT_EQ(cv().marks[0].y, 9);
  // The impact of each hit, and the 160-effect cap never passed.
  EXPECT_EQ(cv().effects.size(), 65u);
}

TEST_F(CombatTest, PotionsRiseAsTheirLinesFromTheTrackUpdate) {
  // Builds a fresh state on each call but keeps the effect id "fx1", which is what lets the second
  // state be recognised as the same drink.
  const auto drinking = [this] {
    JSONObject s = unlit(state());
    s.put("effects", droid::JSONArray(R"([{"id": "fx1", "fx": "potion", "type": "health",
        "amount": 249.5, "x": 10, "y": 8, "floor": 7}])"));
    return s;
  };
  world->accept(drinking(), false, now());
  draw();
  // A potion with an amount makes two lines, the amount first and the sigh after it. The offset of
  // 0.6 keeps the second from lying over the first.
  ASSERT_EQ(cv().numbers.size(), 2u);
  // Halves round up: 249.5 becomes 250.
  EXPECT_EQ(cv().numbers[0].text, "+250");
  EXPECT_EQ(cv().numbers[0].color, PotionText::HEALTH);
  EXPECT_EQ(cv().numbers[0].offset, 0.0f);
  EXPECT_EQ(cv().numbers[1].text, "Aaaah...");
  EXPECT_EQ(cv().numbers[1].color, 0xFE6500);
  EXPECT_EQ(cv().numbers[1].offset, 0.6f);
  EXPECT_EQ(cv().numbers[1].source.optInt("x", 0), 10);
  // The same effect in a later state is not drunk twice.
  world->accept(drinking(), false, now());
  draw();
  EXPECT_EQ(cv().numbers.size(), 2u);
  // With 64 numbers live each new line pushes out the oldest.
  for (int i = 0; i < 62; ++i) cv().potion(json(R"({"fx": "potion", "type": "mana"})"), now());
  ASSERT_EQ(cv().numbers.size(), 64u);
  EXPECT_EQ(cv().numbers.front().text, "+250");
  // 0.4 rounds to 0, and a zero amount gets no line. The single sigh pushes out "+250", which
  // leaves the first potion's sigh in front; it is told from the others by the "x" in its source.
  cv().potion(json(R"({"fx": "potion", "type": "mana", "amount": 0.4})"), now());
  ASSERT_EQ(cv().numbers.size(), 64u);
  EXPECT_EQ(cv().numbers.front().text, "Aaaah...");
  EXPECT_TRUE(cv().numbers.front().source.has("x"));
  // Two lines this time, so two old ones go: the first potion's sigh and the oldest of those
  // without a place. The new pair takes the indexes 62 and 63.
  cv().potion(json(R"({"fx": "potion", "type": "mana", "amount": 40})"), now());
  ASSERT_EQ(cv().numbers.size(), 64u);
  EXPECT_FALSE(cv().numbers.front().source.has("x"));
  EXPECT_EQ(cv().numbers[62].text, "+40");
  EXPECT_EQ(cv().numbers[62].color, PotionText::MANA);
  // Anything else makes nothing.
  cv().potion(json(R"({"fx": "potion", "type": "Health", "amount": 40})"), now());
  EXPECT_EQ(cv().numbers.back().text, "Aaaah...");
  EXPECT_EQ(cv().numbers.size(), 64u);
}

TEST_F(CombatTest, ProjectilesAndGrenades) {
  cv().ingest(combat(R"({"id": "p", "type": "projectile", "skillId": "firebolt", "effectId": "7",
      "fromX": 10, "fromY": 8, "x": 14, "y": 9, "floor": 7, "targetId": "m1", "duration": 0.5,
      "time": 1000})"),
              0);
  // A projectile is listed under "p:" and its `effectId`, which is how a later `projectile_end`
  // finds it.
  ASSERT_EQ(count("p:7"), 1);
  // The duration is in seconds: 0.5 s from a start at 0 ends at 500 ms.
  EXPECT_EQ(cv().effects[0]->end, 500);
  EXPECT_EQ(cv().effects[0]->target, "m1");
  EXPECT_TRUE(cv().effects[0]->travel);
  // At 100 ms the flight is still too young to be ended and stays; one millisecond later the same
  // message removes it.
  cv().ingest(combat(R"({"id": "pe1", "type": "projectile_end", "effectId": "7"})"), 100);
  EXPECT_EQ(count("p:7"), 1);
  // The second message needs an id of its own: "pe1" has been met, and repeating it would be
  // ignored whatever the flight's age.
  cv().ingest(combat(R"({"id": "pe2", "type": "projectile_end", "effectId": "7"})"), 101);
  EXPECT_EQ(count("p:7"), 0);

  // Thrown onto its own tile: no flight, the fuse lasts the whole duration.
  cv().ingest(combat(R"({"id": "g", "type": "grenade", "skillId": "grenade", "execution": "9",
      "fromX": 3, "fromY": 3, "x": 3, "y": 3, "floor": 7, "duration": 2, "time": 1000})"),
              1000);
  // A throw has up to two effects, the flight under "gt:" and the fuse under "g:", both followed
  // by the execution.
  EXPECT_EQ(count("gt:9"), 0);
  ASSERT_EQ(count("g:9"), 1);
  EXPECT_EQ(cv().effects.back()->start, 1000);
  EXPECT_EQ(cv().effects.back()->end, 3000);
  // Thrown 4 tiles: a flight of min(45 x 4 + 140, 450 x 2) ms with its arc.
  cv().ingest(combat(R"({"id": "g2", "type": "grenade", "skillId": "grenade", "execution": "10",
      "fromX": 3, "fromY": 3, "x": 7, "y": 3, "floor": 7, "duration": 2, "time": 1000})"),
              1000);
  ASSERT_EQ(count("gt:10"), 1);
  const auto flight = named("/game-assets/topdown-fx/bolt.webp");
  ASSERT_TRUE(flight);
  // 45 x 4 + 140 = 320, well below the other bound of 450 x 2 = 900, so the distance sets the time
  // here. A shorter duration would let the other bound win.
  EXPECT_EQ(flight->end - flight->start, 320);
  EXPECT_FLOAT_EQ(flight->lift, 1.5f);
  // The fuse waits for the landing: thrown at 1000, it starts at 1000 + 320.
  EXPECT_EQ(cv().effects.back()->start, 1320);
}

// A hostile server's numbers in every timed or placed event, status, field
// and wall: the intake takes them, every effect ends after it starts, and
// both passes draw, under UBSan in the asan build.
TEST_F(CombatTest, ExtremeNumbersAreTakenAndDrawn) {
  // The values are pasted as raw JSON. 2147483648 and -2147483649 lie one step past the two ends
  // of a 32-bit integer, 1e300 is far beyond a 64-bit one, and "far" keeps its quotes so that it
  // arrives as a string where a number is expected.
  const struct {
    const char* value;
    const char* experience;  // the two amounts merged; nullptr: not checked
  } cases[] = {{"1e300", "9223372036854775807"},
               {"-1e300", nullptr},
               {"2147483648", nullptr},
               {"-2147483649", nullptr},
               {"\"far\"", nullptr}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The round number ends every event id. The ids of earlier rounds are still remembered, so
    // without it the later values would be skipped as repeats and never tried.
    const std::string n(c.value), once = std::to_string(++round);
    // Clearing both lists makes the counts below speak for this round alone and stops earlier
    // rounds from filling them up.
    cv().effects.clear();
    cv().numbers.clear();
    const auto event = [&](const std::string& id, const std::string& rest) {
      return R"({"id": ")" + id + once + R"(", "floor": 7, "x": )" + n + R"(, "y": )" + n +
             R"(, "fromX": 10, "fromY": 8, "duration": )" + n + R"(, "time": )" + n + ", " + rest +
             "}";
    };
    const std::string events =
        event("p", R"("type": "projectile", "skillId": "firebolt", "effectId": "7")") + "," +
        event("g", R"("type": "grenade", "skillId": "grenade", "execution": "9")") + "," +
        event("c", R"("type": "cast", "skillId": "meteor", "execution": "8")") + "," +
        event("e1", R"("type": "experience", "amount": )" + n) + "," +
        event("e2", R"("type": "experience", "amount": )" + n) + "," +
        event("m", R"("type": "mana_drain", "skillId": "fire", "amount": )" + n) + "," +
        event("h", R"("type": "heal", "skillId": "heal", "targetId": "m1", "amount": )" + n);
    // A start that is no number ends the intake (see the magic wall test).
    const std::string placed = R"({"x": )" + n + R"(, "y": )" + n +
                               R"(, "floor": 7, "startsAt": )" + (n[0] == '"' ? "999" : n);
    const std::string fields = R"("nativeFields": [)" + placed + R"(, "visual": "ground_fire"}])";
    const std::string warnings = R"("respawnWarnings": [)" + placed + "}]";
    const std::string walls = R"("magicWalls": [)" + placed + "}]";
    const JSONObject state = combat(events, fields + ", " + warnings + ", " + walls);
    // `combat` has no place for statuses, so one is put on "m1" afterwards. The object in the
    // array is the state's own, not a copy, which is why the intake sees the change.
    Json::array(state, "entities")
        .getJSONObject(0)
        .put("statuses",
             JSONArray(R"([{"skillId": "ignite", "instanceId": "1", "remaining": )" + n + "}]"));
    cv().ingest(state, now());
    // The walls are not cleared between rounds, so a count of 1 also shows that each intake
    // replaces the list rather than adding to it.
    ASSERT_EQ(cv().walls.size(), 1u);
    // A status effect is listed under "s:", the entity's id and the instance id. It is made even
    // when the remaining time is negative or no number.
    EXPECT_EQ(count("s:m1:1"), 1);
    for (const auto& fx : cv().effects) EXPECT_GE(fx->end, fx->start) << fx->key;
    if (c.experience) {
      // The two experience events fall on the same place and time and merge into one number; the
      // mana drain and the heal make the other two.
      ASSERT_EQ(cv().numbers.size(), 3u);
      // The sum of the two amounts stops at the largest signed 64-bit value instead of wrapping
      // round.
      EXPECT_EQ(cv().numbers[0].text, c.experience);
    }
    draw();
    // After the full frame both passes are called directly as well, a second later, with the first
    // argument choosing the pass and the last one the floor.
    beginDraw();
    cv().draw(true, now() + 1000, 7);
    cv().draw(false, now() + 1000, 7);
  }
}

TEST_F(CombatTest, AttacksOnThePlayerStampTheirSource) {
  cv().ingest(combat(R"({"id": "1", "type": "miss", "sourceId": "m1", "targetId": "p1",
      "x": 10, "y": 8, "floor": 7, "time": 999.9},
      {"id": "2", "type": "miss", "sourceId": "p1", "targetId": "p1", "x": 10, "y": 8, "floor": 7},
      {"id": "3", "type": "heal", "sourceId": "m2", "targetId": "p1", "x": 10, "y": 8,
       "floor": 7})"),
              5000);
  // Of the three events one counts: the second comes from the player itself and the third is a
  // heal, so neither "p1" nor "m2" is listed.
  ASSERT_EQ(cv().attackers.size(), 1u);
  // 0.1 s before the state's time: 5000 - 100 = 4900.
  EXPECT_EQ(cv().attackers.at("m1"), 4900);
  // The square shows while the stamp is under a second old.
  WorldViewProbe::textureNow(*world, CombatVisuals::ATTACKER_SQUARE);
  beginDraw();
  // 5899 - 4900 = 999 ms, the last moment the square is drawn. At 5900 the stamp is a full second
  // old, and the count staying at 1 shows that the second call added no quad.
  cv().attackerSquare("m1", 14, 9, 5899);
  ASSERT_EQ(WorldViewProbe::quadCount(*world), 1);
  EXPECT_EQ(record(0)[1], 14 * 32);
  cv().attackerSquare("m1", 14, 9, 5900);
  EXPECT_EQ(WorldViewProbe::quadCount(*world), 1);
}

TEST_F(CombatTest, UnknownElementsDrawAsPhysical) {
  cv().ingest(combat(R"({"id": "d", "type": "damage", "skillId": "$basic:a:b:c", "amount": 9,
      "element": "void", "sourceId": "m9", "targetId": "m1", "x": 14, "y": 9, "floor": 7})"),
              0);
  ASSERT_EQ(cv().numbers.size(), 1u);
  // The fallback covers both parts of the hit, the colour of its number and the sheet of its
  // impact. That "m9" is no entity of this state does not matter.
  EXPECT_EQ(cv().numbers[0].color, 0xffe5c4);
  ASSERT_EQ(cv().effects.size(), 1u);
  EXPECT_EQ(cv().effects[0]->sheet.optString("url"), "/game-assets/classic/effects/physical.webp");
}

// --- Statuses ------------------------------------------------------------------------------

TEST_F(CombatTest, LastingStatusesFollowTheirEntity) {
  // `hp` is a whole member with its leading comma, so an empty string leaves the health out
  // altogether, which is not the same input as a health of 0.
  const auto with = [](const std::string& hp, const std::string& statuses) {
    return json(R"({"time": 1000, "player": {"id": "p1"}, "entities": [{"id": "m1", "x": 2,
        "y": 2, "floor": 7)" +
                hp + R"(, "statuses": [)" + statuses + "]}]}");
  };
  const std::string burn = R"({"skillId": "ignite", "instanceId": "i1", "remaining": 2})";
  cv().ingest(with(", \"hp\": 5", burn), 0);
  ASSERT_EQ(count("s:m1:i1"), 1);
  EXPECT_EQ(cv().effects[0]->end, 2000);
  // The same instance again moves the end and keeps the start: 1000 + 1500 = 2500, with the start
  // still at 0, so the animation runs on instead of beginning anew with every state.
  cv().ingest(with(", \"hp\": 5", R"({"skillId": "ignite", "instanceId": "i1", "remaining": 1.5})"),
              1000);
  ASSERT_EQ(cv().effects.size(), 1u);
  EXPECT_EQ(cv().effects[0]->start, 0);
  EXPECT_EQ(cv().effects[0]->end, 2500);
  for (const std::string hp : {", \"hp\": 0", ""}) {
    // Each round first brings the effect back with a living entity; otherwise the second round
    // would find the list empty from the first and prove nothing.
    cv().ingest(with(", \"hp\": 5", burn), 1000);
    cv().ingest(with(hp, burn), 1100);
    EXPECT_TRUE(cv().effects.empty()) << hp;
  }
  // An aura without a buff name shows the skill's area; a status named by
  // nothing shows nothing; a fixed status name has its own sheet.
  cv().ingest(with(", \"hp\": 5", R"({"skillId": "venom_aura", "type": "Aura", "instanceId": "a"},
      {"skillId": "heal", "type": "Aura", "instanceId": "b"},
      {"type": "Queimadura", "instanceId": "c", "remaining": 3})"),
              2000);
  ASSERT_EQ(cv().effects.size(), 2u);
  EXPECT_EQ(cv().effects[0]->sheet.optString("url"), "/game-assets/topdown-fx/poisoned.webp");
  EXPECT_EQ(cv().effects[1]->sheet.optString("url"), "/game-assets/topdown-fx/burning.webp");
}

TEST_F(CombatTest, OneShotBuffsPlayOncePerApplication) {
  // The intake works out when the buff was applied as `expiresAt` less `duration`, so 1009.9 and
  // 10 mean 999.9.
  const auto cry = [](double expiresAt, double duration, const std::string& skill = "war_cry") {
    return json(R"({"time": 1000, "player": {"id": "p1", "hp": 10, "statuses": [{"skillId": ")" +
                skill + R"(", "instanceId": "w", "expiresAt": )" + std::to_string(expiresAt) +
                R"(, "duration": )" + std::to_string(duration) + "}]}}");
  };
  // Applied at server time 999.9: 100 ms ago, within its 400 ms animation.
  cv().ingest(cry(1009.9, 10), 5000);
  ASSERT_EQ(count("s:p1:w"), 1);
  EXPECT_EQ(cv().effects[0]->start, 4900);
  EXPECT_EQ(cv().effects[0]->end, 5300);
  cv().expire(5300);
  // The state's clock still reads 1000, so the buff looks 100 ms old once more and would start
  // again. Its remembered expiry, equal to the one before, keeps it from playing twice.
  cv().ingest(cry(1009.9, 10), 5300);
  EXPECT_EQ(count("s:p1:w"), 0);
  // Re-applied long ago: recorded, not shown.
  cv().ingest(cry(1005, 10), 5400);
  EXPECT_EQ(count("s:p1:w"), 0);
  EXPECT_EQ(cv().oneShots.at("s:p1:w"), 1005);

  struct Case {
    JSONObject state;
    const char* message;
  };
  // A lifetime needs both a positive duration and an expiry: the first case has a duration of 0,
  // the second no `expiresAt`. The third has a sound lifetime, but its skill's animation has no
  // length to play.
  const Case cases[] = {
      {cry(1010, 0), "Invalid one-shot buff lifetime"},
      {json(R"({"player": {"id": "p1", "hp": 1, "statuses": [{"skillId": "war_cry",
          "duration": 3}]}})"),
       "Invalid one-shot buff lifetime"},
      {cry(1010, 3, "broken_cry"), "Missing one-shot buff animation duration"},
  };
  for (const Case& c : cases) {
    try {
      cv().ingest(c.state, 6000);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// --- Sheets ------------------------------------------------------------------------------

TEST_F(CombatTest, DirectionIndexAndFrameSteps) {
  // The index counts through a 3 x 3 grid by rows: the sign of the step in y picks the row, that
  // of the step in x the column. From (1, 1) to (2, 0) is up and right, row 0 and column 2, so 2;
  // no step, or no "fromX" and "fromY", gives the middle, 4.
  const std::pair<const char*, int> directions[] = {
      {R"({"x": 1, "y": 1})", 4},
      {R"({"x": 1, "y": 1, "fromX": 1, "fromY": 1})", 4},
      {R"({"x": 2, "y": 0, "fromX": 1, "fromY": 1})", 2},
      {R"({"x": 0, "y": 2, "fromX": 1, "fromY": 1})", 6},
      {R"({"x": 0, "y": 0, "fromX": 1, "fromY": 1})", 0},
      {R"({"x": 2, "y": 2, "fromX": 1, "fromY": 1})", 8},
  };
  for (const auto& [placement, index] : directions)
    EXPECT_EQ(CombatVisuals::direction(json(placement)), index) << placement;

  struct Step {
    const char* sheet;
    long long age;
    int frame;
  };
  // An age past the listed durations wraps round when the sheet loops: 250 in a cycle of 200 is
  // 50, frame 0. Without the loop it goes to the last of "frames", which is 4 for five of them and
  // 0 when the count is not given. A frame time of 0 counts as 1 ms, so an age of 2 is frame 2 and
  // nothing is divided by zero.
  const Step steps[] = {
      {R"({"frameDurationsMs": [100, 100]})", 150, 1},
      {R"({"frameDurationsMs": [100, 100]})", 250, 0},
      {R"({"frameDurationsMs": [100, 100], "loop": true})", 250, 0},
      {R"({"frameDurationsMs": [100, 100], "frames": 5})", 250, 4},
      {R"({"durations": [50, 50], "loop": true})", 160, 1},
      {R"({"frames": 4, "ms": 0})", 2, 2},
      {R"({"frames": 4})", 1000, 3},
      {R"({"frames": 4, "loop": true})", 500, 1},
  };
  for (const Step& s : steps)
    EXPECT_EQ(CombatVisuals::step(json(s.sheet), s.age), s.frame) << s.sheet << " " << s.age;
}

TEST_F(CombatTest, TheEffectListHoldsAtMost160) {
  const JSONObject placement = json(R"({"x": 1, "y": 1, "floor": 7})");
  // An empty key does not name an effect, so all 159 are kept side by side.
  for (int i = 0; i < 159; ++i)
    ASSERT_TRUE(cv().spawn("bolt_hit", placement, 0, 0, "", "", false, false));
  EXPECT_TRUE(cv().spawn("bolt_hit", placement, 0, 0, "k", "", false, false));
  // The full list turns the effect down and keeps what it has, even though the key "k" is already
  // in it. Callers must therefore expect an empty result from `spawn`.
  EXPECT_FALSE(cv().spawn("bolt_hit", placement, 0, 0, "k", "", false, false));
  EXPECT_EQ(cv().effects.size(), 160u);
  EXPECT_EQ(cv().effects.back()->end, 600);  // a sheet without "durationMs" lives 600 ms
}

TEST_F(CombatTest, SpansAndAreas) {
  const JSONObject sheet = Json::object(catalog(), "combatFX").getJSONObject("bolt_hit");
  WorldViewProbe::textureNow(*world, kSpark);
  struct Case {
    const char* skill;
    float span;
    float width;
  };
  // Tile 32 px: a span of 3 is capped at 2 tiles, but not for a rune.
  const Case cases[] = {{"", 3, 64}, {"$rune:x:fireball", 3, 96}, {"", NAN, 32}, {"", 1, 32}};
  for (const Case& c : cases) {
    beginDraw();
    cv().drawSheet(sheet, json(std::string(R"({"skillId": ")") + c.skill + "\"}"), 1, 1, 0, false,
                   c.span);
    ASSERT_EQ(WorldViewProbe::quadCount(*world), 1) << c.skill;
    EXPECT_FLOAT_EQ(record(0)[3], c.width) << c.skill << " " << c.span;
  }

  // An area with cells and no centre span draws its cells only; without
  // cells its own sheet.
  WorldViewProbe::textureNow(*world, "/game-assets/topdown-fx/scorch.webp");
  WorldViewProbe::textureNow(*world, "/game-assets/topdown-fx/flame-cell.webp");
  // The fourth cell is no pair of coordinates. It is passed over without ending the intake, and
  // the other three still draw.
  cv().ingest(combat(R"({"id": "a1", "type": "area", "skillId": "inferno", "effectId": "3",
      "execution": "5", "x": 5, "y": 5, "floor": 7, "cells": [[5, 5], [6, 5], [5, 6], "x"]},
      {"id": "a2", "type": "area", "skillId": "inferno", "effectId": "4", "x": 8, "y": 5,
       "floor": 7})"),
              0);
  ASSERT_EQ(cv().effects.size(), 2u);
  EXPECT_TRUE(cv().effects[0]->area);
  // A span of 0 suppresses the sheet at the centre, whereas NaN asks for the sheet at its own
  // size. The two must not be confused, and NaN has to be tested with `isnan` since it never
  // equals itself.
  EXPECT_EQ(cv().effects[0]->span, 0);
  EXPECT_TRUE(std::isnan(cv().effects[1]->span));
  beginDraw();
  cv().draw(true, 400, 7);
  int cells = 0, own = 0;
  // The two areas are told apart by x: the cells of the first lie on columns 5 and 6, the second
  // stands on column 8, from pixel 256 on.
  for (int i = 0; i < WorldViewProbe::quadCount(*world); ++i) {
    if (record(i)[3] == 32 && record(i)[1] >= 8 * 32) ++own;
    if (record(i)[1] < 8 * 32) ++cells;
  }
  EXPECT_EQ(own, 1);
  EXPECT_GE(cells, 1);
  EXPECT_LE(cells, 3);
}

TEST_F(CombatTest, DirectionalSheetsTurnByAFiniteAngle) {
  WorldViewProbe::textureNow(*world, "/game-assets/topdown-fx/bolt.webp");
  JSONObject sheet = Json::copy(Json::object(catalog(), "combatFX").getJSONObject("bolt"));
  // Removed from a copy, so the shared catalogue keeps its value. Without a base angle the quad's
  // angle is that of the flight alone.
  sheet.remove("baseAngle");
  // One tile down is a quarter turn, as y grows downwards. Without a starting point there is no
  // direction, and the angle must come out as 0 rather than as NaN.
  const std::pair<const char*, float> cases[] = {
      {R"({"x": 1, "y": 2, "fromX": 1, "fromY": 1})", static_cast<float>(M_PI / 2)},
      {R"({"x": 1, "y": 1})", 0.0f},
  };
  for (const auto& [placement, angle] : cases) {
    beginDraw();
    cv().drawSheet(sheet, json(placement), 1, 1, 0, false, NAN);
    ASSERT_EQ(WorldViewProbe::quadCount(*world), 1);
    EXPECT_EQ(record(0)[10], WorldViewProbe::kRotateFlag);
    EXPECT_FLOAT_EQ(record(0)[11], angle) << placement;
  }
}

TEST_F(CombatTest, BloodPoolsFadeAndGo) {
  WorldViewProbe::textureNow(*world, CombatVisuals::BLOOD_POOL);
  cv().ingest(combat(R"({"id": "d", "type": "damage", "skillId": "firebolt", "element": "fire",
      "amount": 5, "x": 3.5, "y": 4.2, "floor": 7, "time": 1000})"),
              0);
  ASSERT_EQ(cv().marks.size(), 1u);
  // The hit also made an impact and a number; with both gone, the one quad counted below can only
  // be the pool.
  cv().effects.clear();
  cv().numbers.clear();
  beginDraw();
  cv().draw(true, 5000, 7);
  ASSERT_EQ(WorldViewProbe::quadCount(*world), 1);
  EXPECT_EQ(record(0)[1], 3 * 32);
  EXPECT_EQ(record(0)[2], 4 * 32);
  // The pool lives for 6000 ms and fades over the last 1400. At 5000 there are 1000 left, an
  // opacity of about 0.71.
  EXPECT_FLOAT_EQ(record(0)[9], 1000.0f / 1400.0f);
  cv().expire(5999);
  EXPECT_EQ(cv().marks.size(), 1u);
  // The end itself no longer belongs to the life: at 5999 the mark is kept, at 6000 it goes.
  cv().expire(6000);
  EXPECT_TRUE(cv().marks.empty());
}

TEST_F(CombatTest, LitEffectsAndWarningsGiveLights) {
  cv().ingest(combat("", R"("respawnWarnings": [{"x": 5, "y": 6, "floor": 7},
      {"x": 1, "y": 1, "floor": 8}])"),
              0);
  const JSONObject here = json(R"({"x": 3, "y": 4, "floor": 7})");
  const JSONObject there = json(R"({"x": 3, "y": 4, "floor": 8})");
  ASSERT_TRUE(cv().spawn("bolt", here, 0, 1000, "", "", false, false));
  ASSERT_TRUE(cv().spawn("bolt", there, 0, 1000, "", "", false, false));
  ASSERT_TRUE(cv().spawn("bolt", here, 500, 1000, "", "", false, false));  // not yet
  // An area's light reaches over its farthest cell.
  const JSONObject area = json(R"({"x": 10, "y": 10, "floor": 7, "cells": [[13, 14], [10, 11]]})");
  auto lit = cv().spawn("bolt", area, 0, 1000, "", "", false, false);
  ASSERT_TRUE(lit);
  // The flag is set by hand because `spawn` is called directly here; it makes the light take the
  // cells into account.
  lit->area = true;
  Daylight day;
  day.beginLights();
  cv().lights(day, 100, 7);
  ASSERT_EQ(day.lightCount, 3);
  // Each row is x, y, radius and strength, centred on the tile by adding 0.5. The area's farthest
  // cell, (13, 14), is 3 and 4 tiles away from (10, 10), a distance of 5, which adds to the usual
  // 1.5 for 6.5. The effect and the warning on floor 8 give no light, nor does the effect that
  // starts at 500.
  const double want[3][4] = {{3.5, 4.5, 1.5, 0.8}, {10.5, 10.5, 6.5, 0.8}, {5.5, 6.5, 1.0, 0.9}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(day.lights[i * 4 + k], want[i][k]) << i << k;
}

// --- Numbers -----------------------------------------------------------------------------

TEST_F(CombatTest, PlainNumbersRiseAndFade) {
  WorldViewProbe::textureNow(*world, CombatVisuals::DIGIT_FONT);
  CombatVisuals::Number n;
  n.source = json(R"({"x": 4, "y": 4, "floor": 7})");
  n.text = "12";
  n.color = 0x82E59C;
  beginDraw();
  cv().drawNumber(n, 900);
  ASSERT_EQ(WorldViewProbe::quadCount(*world), 2);
  // The start is left at its default, so the age is 900 of 1000 ms. The fade takes the last 167
  // ms, of which 100 are left.
  EXPECT_FLOAT_EQ(record(0)[9], 100.0f / 167.0f);
  EXPECT_EQ(record(0)[10], WorldViewProbe::kTintFlag);
  EXPECT_EQ(record(0)[11], 0x82E59C);
  // "1" is cell 17 of the 16-wide grid: column 1, row 1.
  EXPECT_EQ(record(0)[5], 16);
  EXPECT_EQ(record(0)[6], 16);
  cv().numbers.push_back(n);
  cv().expire(999);
  EXPECT_EQ(cv().numbers.size(), 1u);
  cv().expire(1000);
  EXPECT_TRUE(cv().numbers.empty());
}

TEST_F(CombatTest, ExperienceMergesWithinItsWindow) {
  const JSONObject a = json(R"({"type": "experience", "amount": 5, "x": 3, "y": 3, "floor": 7})");
  const JSONObject b = json(R"({"type": "experience", "amount": 7, "x": 3, "y": 3, "floor": 7})");
  cv().addExperience(a, 1000);
  // 300 ms after the first and on the same tile, so 5 and 7 become one "12".
  cv().addExperience(b, 1300);
  ASSERT_EQ(cv().numbers.size(), 1u);
  EXPECT_EQ(cv().numbers[0].text, "12");
  // 500 ms after the number's start the window has closed, and the 7 stands by itself.
  cv().addExperience(b, 1500);
  ASSERT_EQ(cv().numbers.size(), 2u);
  EXPECT_EQ(cv().numbers[1].text, "7");
}

TEST_F(CombatTest, CriticalReadoutsAndCounterIcons) {
  WorldViewProbe::textureNow(*world, CombatVisuals::READOUT);
  CombatVisuals::Number n;
  n.source = json(R"({"x": 4, "y": 4, "floor": 7})");
  n.text = "7";
  n.readout = 3;
  beginDraw();
  cv().drawNumber(n, 200);
  // The label, the ";" in front of the amount and the digit "7" make one quad each.
  ASSERT_EQ(WorldViewProbe::quadCount(*world), 3);
  EXPECT_EQ(record(0)[5], 384);      // the second label
  EXPECT_EQ(record(0)[6], 32 * 1);   // its row in the default language
  EXPECT_EQ(record(1)[5], 32 * 11);  // ";"
  EXPECT_EQ(record(1)[6], 32 * 3);
  EXPECT_EQ(record(2)[5], 32 * 7);
  // A readout ends sooner than a plain number, which still shows at 900: by 800 it draws nothing,
  // so the count stays where it was.
  cv().drawNumber(n, 800);
  EXPECT_EQ(WorldViewProbe::quadCount(*world), 3);

  // Reflected damage from the intake: its icon must be loaded first.
  WorldViewProbe::textureNow(*world, CombatVisuals::DIGIT_FONT);
  cv().ingest(combat(R"({"id": "r", "type": "damage", "skillId": "reflection", "amount": 8,
      "targetId": "m1", "x": 14, "y": 9, "floor": 7})"),
              0);
  ASSERT_EQ(cv().numbers.size(), 1u);
  EXPECT_TRUE(cv().numbers[0].counter);
  beginDraw();
  cv().drawNumber(cv().numbers[0], 10);
  // The digits are loaded, but the number is held back whole until its icon is too, so it never
  // appears without it.
  EXPECT_EQ(WorldViewProbe::quadCount(*world), 0);
  WorldViewProbe::textureNow(*world, CombatVisuals::COUNTER_ICON);
  cv().drawNumber(cv().numbers[0], 10);
  EXPECT_EQ(WorldViewProbe::quadCount(*world), 2);  // the icon and "8"
}

// --- A frame ---------------------------------------------------------------------------

// A cast, a directional projectile in flight, a scattered area, a magic wall,
// a field, a respawn warning, blood pools, numbers and a critical readout,
// through the real frame and the OpenGL presenter against one golden image
// (1 per channel; ORVEK_UPDATE_GOLDEN=1 writes it anew).
TEST_F(CombatTest, GoldenFrame) {
  JSONObject scene = unlit(state());
  // The scene's own effects, readings and entities are emptied or replaced, so the picture depends
  // on the combat sections below and one known target.
  scene.put("effects", JSONArray());
  Json::object(scene, "player").remove("genesisReadings");
  scene.put("entities", JSONArray(R"([{"id": "p2", "kind": "player", "name": "Bia", "x": 14,
      "y": 9, "floor": 7, "hp": 50, "maxHp": 60, "direction": "O",
      "wardrobe": {"character": 2, "hue": 120, "saturation": 100, "brightness": 100}}])"));
  const JSONObject combatSections = json(R"({
    "combatEvents": [
      {"id": "g1", "type": "cast", "skillId": "firebolt", "execution": "1", "sourceId": "p1",
       "targetId": "p2", "fromX": 10, "fromY": 8, "x": 14, "y": 9, "floor": 7, "duration": 0.3,
       "time": 1000},
      {"id": "g2", "type": "projectile", "skillId": "firebolt", "effectId": "11", "fromX": 10,
       "fromY": 8, "x": 14, "y": 9, "floor": 7, "targetId": "p2", "duration": 0.5, "time": 1000},
      {"id": "g3", "type": "area", "skillId": "inferno", "effectId": "12", "execution": "2",
       "x": 12, "y": 11, "floor": 7, "time": 1000, "cells": [[11, 10], [12, 10], [13, 10],
       [11, 11], [12, 11], [13, 11], [11, 12], [12, 12], [13, 12]]},
      {"id": "g4", "type": "damage", "skillId": "firebolt", "amount": 30,
       "criticalBonusDamage": 10, "critical": true, "sourceId": "p1", "targetId": "p2",
       "fromX": 10, "x": 14, "y": 9, "floor": 7, "time": 1000},
      {"id": "g5", "type": "heal", "skillId": "heal", "targetId": "p1", "amount": 25, "x": 10,
       "y": 8, "floor": 7, "time": 1000},
      {"id": "g6", "type": "damage", "skillId": "firebolt", "amount": 12, "x": 8, "y": 10,
       "floor": 7, "time": 1000, "damageParts": [{"amount": 5, "element": "fire"},
       {"amount": 7, "element": "ice"}]},
      {"id": "g7", "type": "experience", "amount": 40, "x": 10, "y": 8, "floor": 7, "time": 1000},
      {"id": "g8", "type": "level_up", "targetId": "p1", "effectId": "c1", "time": 1000}],
    "magicWalls": [{"x": 7, "y": 7, "floor": 7, "startsAt": 999.5}],
    "nativeFields": [{"visual": "ground_fire", "x": 6, "y": 10, "floor": 7, "startsAt": 999}],
    "respawnWarnings": [{"x": 16, "y": 10, "floor": 7, "startsAt": 999}]})");
  // Copies the sections in at the top level, replacing those of the same name.
  for (const std::string& key : combatSections.keys()) scene.put(key, combatSections.opt(key));

  world->accept(scene, false, now());
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures[0];
  // The art must be in place before the frame that is compared; a texture arriving late would
  // leave its effect out of the picture.
  for (const char* path : kCombatArt) settle(path);
  settle(kSpark);
  // Moves on 200 ms, so that the effects are caught in the middle of their animations and the
  // projectile, with its 500 ms, is still in flight.
  at(now() + 200);
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures[0];
  EXPECT_EQ(cv().banners.frame("p1", now()), 2);
  // The heal and the experience give one each, and the critical hit and the hit with two damage
  // parts share the other four. The level-up is a banner and does not count here.
  EXPECT_EQ(cv().numbers.size(), 6u);

  expectGolden("combat");
}

}  // namespace
}  // namespace orvek::test
