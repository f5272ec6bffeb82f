// Actor rules of the world view: facing rows, animation states and frames,
// corpses and planes, the drawing order, target frames and body anchors.
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/world/world_view_probe.h"
#include "support/error_of.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

// Turns a plain list of strings into the JSON array that direction() takes as its row list.
droid::JSONArray texts(const std::vector<std::string>& list) {
  droid::JSONArray a;
  for (const std::string& s : list) a.put(s);
  return a;
}

// The expected rows show the lookup: a number is an index into the eight-way list, wrapped to
// 0..7, and the name found there is sought in the sheet's own list. So "4" is S, row 0 of the
// four-way sheet, "12" wraps to 4 and "-1" to 7. Text that is neither a name nor a whole number,
// such as "X", "4x" or "", gives the row of N: 2 in one list, 0 in the other. An empty list gives
// row 0.
TEST(WorldActors, DirectionRows) {
  const auto four = texts({"S", "O", "N", "L"});
  const auto eight = texts({"N", "NE", "L", "SE", "S", "SO", "O", "NO"});
  struct Case {
    droid::JSONArray directions;
    std::string d;
    int row;
  } cases[] = {
      {four, "4", 0},   {four, "S", 0},
      {four, "12", 0},  {four, "X", 2},
      {eight, "X", 0},  {eight, "7", 7},
      {eight, "-1", 7}, {four, "6", 1},
      {four, "", 2},    {droid::JSONArray(), "S", 0},
      {four, "4x", 2},
  };
  // The message quotes the direction so that the empty string can still be made out in a failure.
  for (const Case& c : cases)
    EXPECT_EQ(WorldViewProbe::direction(c.directions, c.d), c.row) << "\"" << c.d << "\"";
}

// A monster is a corpse with hp 0 or with the state "death", even at hp 3; a missing hp does not
// count as 0, and a player at hp 0 is no corpse. Plane 0 holds what lies on the ground, corpses
// included, and plane 1 whoever stands.
TEST(WorldActors, CorpsesAndPlanes) {
  struct Case {
    droid::JSONObject actor;
    bool corpse;
    int plane;
  } cases[] = {
      {Json::obj("kind", "monster", "hp", 0), true, 0},
      {Json::obj("kind", "monster", "hp", 3, "state", "death"), true, 0},
      {Json::obj("kind", "monster"), false, 1},
      {Json::obj("kind", "player", "hp", 0), false, 1},
      {Json::obj("kind", "loot"), false, 0},
      {Json::obj("kind", "item"), false, 0},
      {Json::obj("kind", "teleport"), false, 0},
      {Json::obj("kind", "npc"), false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorldViewProbe::corpse(c.actor), c.corpse) << c.actor.toString();
    EXPECT_EQ(WorldViewProbe::actorPlane(c.actor), c.plane) << c.actor.toString();
  }
}

// A state without a sprite of its own borrows "idle", and a definition without sprites gives an
// empty object rather than an error.
TEST(WorldActors, SpriteFallsBackToIdle) {
  const auto definition = Json::obj(
      "sprites", Json::obj("idle", Json::obj("url", "i"), "death", Json::obj("url", "d")));
  EXPECT_EQ(WorldViewProbe::sprite(definition, "death").optString("url"), "d");
  EXPECT_EQ(WorldViewProbe::sprite(definition, "attack").optString("url"), "i");
  EXPECT_EQ(WorldViewProbe::sprite(Json::obj(), "idle").length(), 0);
}

using WorldActorView = WorldTest;

// The track's times matter to the cases below: its segment runs from 1000 up to but not including
// 1200, so 1100 is walking and 1200 is idle again. State names are mapped too, "attacking" to
// "attack" and "casting" to "cast", and hp 0 outranks a running walk.
TEST_F(WorldActorView, AnimationStatesAndFrames) {
  WorldViewProbe::Track track;
  track.start = 1000;
  track.duration = 200;
  track.stateSince = 1000;
  const auto monster = Json::obj("id", "m", "kind", "monster", "state", "moving");
  // A server "moving" without motion shows "idle"; with a running segment "walk".
  EXPECT_EQ(WorldViewProbe::animationState(*world, monster, &track, 1100), "idle");
  track.moving = true;
  EXPECT_EQ(WorldViewProbe::animationState(*world, monster, &track, 1100), "walk");
  EXPECT_EQ(WorldViewProbe::animationState(*world, monster, &track, 1200), "idle");
  EXPECT_EQ(WorldViewProbe::animationState(*world, monster, nullptr, 0), "idle");
  EXPECT_EQ(WorldViewProbe::animationState(*world, Json::obj("state", "attacking"), nullptr, 0),
            "attack");
  EXPECT_EQ(WorldViewProbe::animationState(*world, Json::obj("state", "casting"), nullptr, 0),
            "cast");
  EXPECT_EQ(
      WorldViewProbe::animationState(*world, Json::obj("state", "moving", "hp", 0), &track, 1100),
      "death");

  // Idle runs on the scene clock, alike for every actor.
  const auto idle = Json::obj("frames", 4, "ms", 110);
  // With 110 ms a frame, 330 and 439 both fall in frame 3, and seven whole cycles of 440 ms later
  // the frame is the same.
  for (long long t : {330LL, 439LL, 330LL + 440 * 7})
    EXPECT_EQ(WorldViewProbe::actorFrame(*world, idle, "idle", nullptr, false, t), 3) << t;
  // The track is given but must not count: 440 / 110 = 4 wraps to frame 0 on the scene clock,
  // although the track's state began only at 1000.
  EXPECT_EQ(WorldViewProbe::actorFrame(*world, idle, "idle", &track, false, 440), 0);

  // A held attack stops on its last frame; a new state restarts it.
  const auto attack = Json::obj("frames", 4, "ms", 100, "loop", false);
  // Without a loop the frame comes from the state's age: 250 ms at 100 ms a frame is frame 2, and
  // 8000 ms would be frame 80, held at the last, 3.
  EXPECT_EQ(WorldViewProbe::actorFrame(*world, attack, "attack", &track, false, 1250), 2);
  EXPECT_EQ(WorldViewProbe::actorFrame(*world, attack, "attack", &track, false, 9000), 3);
  track.stateSince = 8950;
  EXPECT_EQ(WorldViewProbe::actorFrame(*world, attack, "attack", &track, false, 9000), 0);
  // With no track there is no start to count from, so the animation stands on frame 0 instead of
  // being held on its last.
  EXPECT_EQ(WorldViewProbe::actorFrame(*world, attack, "attack", nullptr, false, 9000), 0);
  // Frames default to columns; a frame time of 0 or less counts as 1 ms.
  EXPECT_EQ(WorldViewProbe::actorFrame(*world, Json::obj("columns", 3, "ms", 0), "idle", nullptr,
                                       false, 7),
            1);

  // A count of zero frames or columns must surface as the arithmetic exception with this message;
  // the native division would be undefined behaviour.
  EXPECT_EQ(::test::failure<droid::ArithmeticException>([&] {
              WorldViewProbe::actorFrame(*world, Json::obj("frames", 0), "idle", nullptr, false, 5);
            }),
            "/ by zero");
  EXPECT_EQ(::test::failure<droid::ArithmeticException>([&] {
              WorldViewProbe::drawSpriteFrame(*world, "x", Json::obj("columns", 0), 0, 0, 0, 0, 1);
            }),
            "/ by zero");
}

// Order goes by plane, then y, then x, then the player's own actor last among equals, then list
// place. "mon", "me" and "other" share (2, 2) in that list order, yet "me" comes out after
// "other". A y that is not a number sorts behind every real one of its plane.
TEST_F(WorldActorView, DrawingOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto at = [](const std::string& id, const std::string& kind, double x, double y) {
    return Json::obj("id", id, "kind", kind, "x", x, "y", y);
  };
  std::vector<droid::JSONObject> actors = {
      at("mon", "monster", 2, 2),   at("me", "player", 2, 2),       at("other", "player", 2, 2),
      at("pouch", "loot", 2, 2),    at("up", "npc", 5, 1),          at("nan", "monster", 0, 0),
      at("low", "monster", 0, 0.0), at("left", "monster", -1, 0.0), at("dead", "monster", 9, 9),
  };
  // This makes the last entry, "dead", a corpse: plane 0 puts it before all the standing actors in
  // spite of its y of 9.
  actors.back().put("hp", 0);
  // JSON holds no NaN: the track of "nan" stands on one.
  auto track = std::make_shared<WorldViewProbe::Track>();
  // Both ends of the segment get the same point, so the position is not a number whatever the
  // time.
  track->from = track->to = WorldViewProbe::PointF{0, nan};
  WorldViewProbe::tracks(*world)["nan"] = track;
  WorldViewProbe::actorOrder(*world, actors, 0, "me");
  std::vector<std::string> order;
  for (const auto& a : actors) order.push_back(a.optString("id"));
  EXPECT_EQ(order, (std::vector<std::string>{"pouch", "dead", "left", "low", "up", "mon", "other",
                                             "me", "nan"}));
}

// ActorRead::of reads a row once into fields, and each field must equal what the separate reads of
// the row give. The odd rows guard the conversions: a numeric id, kind or direction, an hp that is
// text or negative zero, "Monster" with a capital, which is Other, and a warSide on loot, which
// earns no label.
TEST_F(WorldActorView, AnActorsReadsAreItsNamedReads) {
  using Kind = WorldViewProbe::ActorRead::Kind;
  const struct Case {
    droid::JSONObject row;
    Kind kind;
  } cases[] = {
      {Json::obj("id", "m", "kind", "monster", "hp", 3, "state", "attacking", "direction", "NE"),
       Kind::Monster},
      {Json::obj("kind", "monster", "hp", 0, "state", "moving"), Kind::Monster},
      {Json::obj("kind", "monster", "state", "death", "gvgKind", "boss"), Kind::Monster},
      {Json::obj("id", 7, "kind", "player", "state", "moving", "warSide", 1), Kind::Player},
      {Json::obj("kind", "player", "warSide", -1, "state", "walk", "name", "Ana"), Kind::Player},
      {Json::obj("kind", "npc", "state", "casting", "direction", 4, "hp", "x"), Kind::Npc},
      {Json::obj("kind", "pet", "name", "Bolt", "state", "sleeping", "hp", -0.0), Kind::Pet},
      {Json::obj("kind", "magicWall"), Kind::MagicWall},
      {Json::obj("kind", "teleport", "state", "idle"), Kind::Teleport},
      {Json::obj("kind", "item"), Kind::Item},
      {Json::obj("kind", "loot", "warSide", 2), Kind::Loot},
      {Json::obj("kind", "Monster"), Kind::Other},
      {Json::obj("kind", 3), Kind::Other},
      {Json::obj(), Kind::Other},
  };
  // One track at rest and one whose segment, 1000 to 1200, covers the time 1100 used below.
  WorldViewProbe::Track still, walking;
  walking.moving = true;
  walking.start = 1000;
  walking.duration = 200;
  for (const Case& c : cases) {
    const droid::JSONObject& row = c.row;
    const WorldViewProbe::ActorRead read = WorldViewProbe::ActorRead::of(row);
    EXPECT_EQ(read.kind, c.kind) << row.toString();
    EXPECT_EQ(read.kindName, row.optString("kind")) << row.toString();
    EXPECT_EQ(read.id, row.optString("id")) << row.toString();
    EXPECT_EQ(read.direction, row.optString("direction", "S")) << row.toString();
    EXPECT_EQ(read.corpse, WorldViewProbe::corpse(row)) << row.toString();
    EXPECT_EQ(read.hasName, row.has("name")) << row.toString();
    EXPECT_EQ(read.gvgKind, row.has("gvgKind")) << row.toString();
    EXPECT_EQ(read.othersWarLabel,
              row.optString("kind") == "player" && row.optInt("warSide", -1) >= 0)
        << row.toString();
    // Both overloads of animationState must agree with a resting track, a walking one and none.
    // The cast gives the braced list a single element type, which a bare nullptr would prevent.
    for (const WorldViewProbe::Track* track :
         {&still, &walking, static_cast<WorldViewProbe::Track*>(nullptr)}) {
      EXPECT_EQ(WorldViewProbe::animationState(*world, row, read, track, 1100),
                WorldViewProbe::animationState(*world, row, track, 1100))
          << row.toString();
    }
  }
}

// A drawing-order case: the keys, each of a scene actor of its own, and
// where the call before placed them.
struct OrderCase {
  // More than a label for failures: the loop below picks out the name "random" and names that
  // begin with "places" for special set-up, so renaming a case can change what it tests.
  const char* name;
  // In list order; index and scene are filled in only when the case runs.
  std::vector<WorldViewProbe::OrderKey> keys;
  // The previous call's place of each key's scene actor, -1 for a key whose
  // scene actor it did not place.
  std::vector<int> places;
};

// orderKeysSorted may start from the places kept in the scene actors, but its result must match a
// stable sort of the whole list by Key::before. Those old places may therefore be stale, missing,
// shared or out of range without changing the order.
TEST_F(WorldActorView, TheDrawingOrderFromTheFrameBeforeIsTheWholeSortsOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  using Key = WorldViewProbe::OrderKey;
  // The index 0 and the null scene are placeholders that the case loop overwrites.
  const auto key = [](int plane, float y, float x, bool self = false) {
    return Key{plane, y, x, self, 0, nullptr};
  };
  std::vector<OrderCase> cases = {
      {"first call", {key(1, 3, 1), key(1, 1, 1), key(0, 5, 5), key(1, 1, 0)}, {-1, -1, -1, -1}},
      {"in order", {key(0, 1, 1), key(1, 1, 1), key(1, 2, 1), key(1, 2, 3)}, {0, 1, 2, 3}},
      {"two swapped", {key(1, 1, 1), key(1, 2, 1), key(1, 3, 1), key(1, 4, 1)}, {0, 2, 1, 3}},
      {"reversed",
       {key(1, 1, 1), key(1, 2, 1), key(1, 3, 1), key(1, 4, 1), key(1, 5, 1)},
       {4, 3, 2, 1, 0}},
      {"ties by self and list place",
       {key(1, 2, 2, true), key(1, 2, 2), key(1, 2, 2), key(1, 2, 2, true), key(0, 2, 2)},
       {0, 1, 2, 3, 4}},
      {"signed zeros and not numbers",
       {key(1, nan, 0), key(1, 0.0f, 1), key(1, -0.0f, 1), key(1, 1, nan), key(1, 1, -0.0f),
        key(1, nan, nan)},
       {0, 1, 2, 3, 4, 5}},
      {"newcomers among the placed",
       {key(1, 9, 0), key(1, 1, 0), key(1, 5, 0), key(1, 3, 0), key(1, 0, 0), key(1, 4, 0)},
       {0, -1, 1, -1, -1, 2}},
      {"places past the last call's count", {key(1, 2, 0), key(1, 1, 0), key(1, 0, 0)}, {7, 0, 1}},
  };
  // A scene actor listed twice stands in one place; crowds moved a little
  // and a lot, with many ties.
  std::mt19937 random(7);
  // Two planes, twelve rows and four columns give only 96 positions, so a crowd of up to 300 keys
  // is full of ties. The fixed seed repeats the same crowds on each run.
  for (int round = 0; round < 60; ++round) {
    OrderCase made{"random", {}, {}};
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i)
      made.keys.push_back(key(static_cast<int>(random() % 2), static_cast<float>(random() % 12),
                              static_cast<float>(random() % 4), random() % 50 == 0));
    // Last frame's sorted order, then some keys moved.
    std::vector<Key> sorted = made.keys;
    // The index remembers the list slot through the sort, so that the places can be written back
    // to it.
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i].index = i;
    std::sort(sorted.begin(), sorted.end(), Key::before);
    // Turns the sorted order round into a place for each slot: if key 4 sorts first, places[4]
    // becomes 0.
    made.places.assign(made.keys.size(), -1);
    for (size_t place = 0; place < sorted.size(); ++place)
      made.places[sorted[place].index] = static_cast<int>(place);
    // Every third round makes as many moves as there are keys, the others about one in twenty: 300
    // keys get 16. The same key may be drawn more than once.
    const int moved = round % 3 == 0 ? count : count / 20 + 1;
    for (int m = 0; m < moved; ++m) {
      Key& k = made.keys[random() % made.keys.size()];
      // Shifts y by -2 to 2. The inner cast to int comes before the subtraction because the
      // generator's values are unsigned and 0 - 2 would wrap round. The places are already fixed,
      // so they now describe an outdated order.
      k.y += static_cast<float>(static_cast<int>(random() % 5) - 2);
    }
    // About one key in thirty loses its place, which makes it a newcomer and leaves a gap in the
    // numbering of the rest.
    for (int& place : made.places)
      if (random() % 30 == 0) place = -1;
    cases.push_back(std::move(made));
  }
  for (OrderCase& c : cases) {
    // Sized once and not resized afterwards, so the pointers the keys take into it stay valid for
    // the whole case.
    std::deque<WorldViewProbe::SceneActor> scenes(c.keys.size());
    std::vector<Key> keys = c.keys;
    int count = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      keys[i].index = i;
      keys[i].scene = &scenes[i];
      // A newcomer's scene actor keeps its default values; only the placed ones get the stamp 5,
      // the same number handed to orderKeysSorted below.
      if (c.places[i] < 0) continue;
      scenes[i].orderedIn = 5;
      scenes[i].orderPlace = static_cast<std::uint32_t>(c.places[i]);
      // One past the highest place, gaps included: places 0, 2 and 5 would give 6, and a first
      // call with no places gives 0.
      count = std::max(count, c.places[i] + 1);
    }
    // In the random crowds one row is listed twice.
    if (std::string(c.name) == "random" && keys.size() > 20) keys[3].scene = keys[2].scene;
    // Copied once the scenes are set and before the call below, which reorders keys in place.
    std::vector<Key> whole = keys;
    std::stable_sort(whole.begin(), whole.end(), Key::before);
    std::vector<std::uint32_t> places;
    std::vector<Key> spare;
    // For the case with places past the count, 3 is passed although its highest place is 7, so
    // that place lies outside the range the call is told of.
    WorldViewProbe::orderKeysSorted(keys, places, spare, 5,
                                    std::string(c.name).rfind("places", 0) == 0 ? 3 : count);
    ASSERT_EQ(keys.size(), whole.size()) << c.name;
    // Compares list indices, since keys that tie look alike and a swap between them would
    // otherwise go unseen.
    std::vector<size_t> got, want;
    for (const Key& k : keys) got.push_back(k.index);
    for (const Key& k : whole) want.push_back(k.index);
    EXPECT_EQ(got, want) << c.name;
  }
}

// The server's target comes before the local selection, and one that matches no actor, "zz", gives
// no frame instead of falling back to "n". A frame is a combat one for the server's target or for
// a monster, so a player who is only selected gets a peaceful one. The player's own actor gets
// none.
TEST_F(WorldActorView, TargetFrames) {
  const auto npc = Json::obj("id", "n", "kind", "npc", "hp", 1);
  const auto monster = Json::obj("id", "m", "kind", "monster", "hp", 4);
  // Shares the id of the living monster and stands before it in the list, so a search that took
  // the first match by id would frame the corpse.
  const auto deadTwin = Json::obj("id", "m", "kind", "monster", "hp", 0);
  const auto other = Json::obj("id", "p", "kind", "player", "hp", 9);
  auto me = Json::obj("id", "me", "kind", "player", "hp", 9);
  const std::vector<droid::JSONObject> actors = {me, npc, deadTwin, monster, other};
  struct Case {
    std::string serverTarget, selected;
    droid::JSONObject expected;
    bool combat;
  } cases[] = {
      {"", "n", npc, false},      {"m", "", monster, true},    {"", "m", monster, true},
      {"", "p", other, false},    {"p", "", other, true},      {"", "", nullptr, false},
      {"me", "", nullptr, false}, {"zz", "n", nullptr, false},
  };
  for (const Case& c : cases) {
    // Both sources are set anew for each case, so no target is left over from the one before.
    me.put("target", c.serverTarget);
    recorder.target = c.selected;
    const auto frames = WorldViewProbe::targetFrames(*world, me, actors);
    if (!c.expected) {
      EXPECT_TRUE(frames.empty()) << c.serverTarget << "/" << c.selected;
      continue;
    }
    ASSERT_EQ(frames.size(), 1u) << c.serverTarget << "/" << c.selected;
    // Frames are keyed by the record's identity, not its id, which is what tells the monster from
    // its dead twin.
    EXPECT_EQ(frames.begin()->first, c.expected.identity());
    EXPECT_EQ(frames.begin()->second, c.combat) << c.serverTarget << "/" << c.selected;
  }
  // A spectator gets none.
  me.put("target", "m");
  // Side -1 marks the spectator. The target "m" set just before would otherwise earn a combat
  // frame, so the empty result comes from this field alone.
  me.put("gvg", Json::obj("id", "w", "side", -1));
  EXPECT_TRUE(WorldViewProbe::targetFrames(*world, me, actors).empty());
}

TEST_F(WorldActorView, SupportEffectPosition) {
  // Definitions are stored under the folder of the kind and the typeId, "monsters/bat", and placed
  // here directly so that no file has to be loaded.
  WorldViewProbe::definitions(*world)["monsters/bat"] = Json::obj(
      "worldScale", 2, "sprites", Json::obj("idle", Json::obj("bodyHeight", 32, "art", 4)));
  // A body height of 0 is there to be refused below; it also leaves out worldScale and art.
  WorldViewProbe::definitions(*world)["monsters/blob"] =
      Json::obj("sprites", Json::obj("idle", Json::obj("bodyHeight", 0)));
  auto bat = Json::obj("id", "b", "kind", "monster", "typeId", "bat", "x", 3, "y", 4);
  // Foot (3.5, 4.5), body 32 x 2 / 4 / 16 = 1 tile: half of it up, then the tile corner.
  const auto p = WorldViewProbe::supportEffectPosition(*world, bat, 0);
  // In numbers, y is 4.5 - 0.5 for half the body, less another 0.5 for the corner: 3.5. x only
  // loses the 0.5.
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 3.5f);
  // Cached for the frame by record.
  bat.put("x", 10);
  // Worked out afresh, x would be 10; the same record at the same time 0 still gives 3.
  EXPECT_FLOAT_EQ(WorldViewProbe::supportEffectPosition(*world, bat, 0).x, 3.0f);

  const auto blob = Json::obj("id", "c", "kind", "monster", "typeId", "blob");
  EXPECT_EQ(::test::failure<droid::IllegalStateException>(
                [&] { WorldViewProbe::supportEffectPosition(*world, blob, 0); }),
            "Actor effect requires body height");
  // This row lacks a typeId as well, so the message shows that the kind is checked first. The next
  // two cases go one step further each: a known kind without typeId, then a typeId without a
  // definition.
  EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] {
              WorldViewProbe::supportEffectPosition(*world, Json::obj("kind", "rock"), 0);
            }),
            "Tipo de entidade sem renderização de ator: rock");
  EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] {
              WorldViewProbe::supportEffectPosition(*world, Json::obj("kind", "npc"), 0);
            }),
            "Ator npc sem typeId");
  EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] {
              WorldViewProbe::supportEffectPosition(*world,
                                                    Json::obj("kind", "npc", "typeId", "ghost"), 0);
            }),
            "Ator npc sem definição em npcs: ghost");
}

}  // namespace
}  // namespace orvek::test
