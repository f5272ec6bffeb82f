// Actors drawn through the real activity's world frame: each kind, the
// drawing order, target frames, mounted riders, labels and their anchors,
// players' facings, items on the ground and the data errors of pets and
// pouches.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "game/art/art_test_support.h"
#include "game/world/world_view_probe.h"
#include "platform/platform.h"
#include "support/data_home.h"
#include "support/null_backend.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

droid::JSONObject wardrobe(int character) {
  return Json::obj("character", character, "hue", 0, "saturation", 100, "brightness", 100);
}

// The player "p2" of the given look at (8, 8), with the fox "Rubi" a cell
// below.
droid::JSONObject foxOwner(int character) {
  return Json::obj("id", "p2", "kind", "player", "x", 8, "y", 8, "floor", 7, "hp", 5, "wardrobe",
                   wardrobe(character), "pet",
                   Json::obj("id", "pet1", "kind", "pet", "card", "fox", "name", "Rubi", "x", 8,
                             "y", 9, "floor", 7, "idleMs", 800, "runMs", 400, "labelHeight", 1.0));
}

class WorldActorDraw : public WorldTest {
 protected:
  static constexpr const char* kAtlas = "survival-icons.png";

  // The canonical state, unlit, without effects, reading markers and
  // entities but the given ones (the player stays at (10, 8)).
  static droid::JSONObject scene(const std::vector<droid::JSONObject>& entities) {
    auto s = unlit(state());
    s.put("effects", droid::JSONArray());
    Json::object(s, "player").remove("genesisReadings");
    droid::JSONArray list;
    for (const auto& e : entities) list.put(e);
    s.put("entities", list);
    return s;
  }
  static droid::JSONObject rat(const std::string& id, int x, int y) {
    return Json::obj("id", id, "kind", "monster", "typeId", "rat", "name", "Rato", "x", x, "y", y,
                     "floor", 7, "hp", 10, "maxHp", 10);
  }

  // Draws the scene, settles every sheet it may ask for and draws again;
  // a failed first frame ends it (drawing has stopped).
  void show(const droid::JSONObject& s) {
    world->accept(s, true, now());
    const size_t failed = recorder.failures.size();
    draw();
    if (recorder.failures.size() != failed) return;
    for (const char* path : {kRat, kRatDeath, kGuard, kTeleport, kLoot, kFox, kGem, kAtlas})
      settle(path);
    draw();
  }

  // The records drawn with a texture of the cache or of the kept looks, in order.
  std::vector<const float*> drawnWith(const std::string& key) {
    std::vector<const float*> out;
    std::shared_ptr<WorldViewProbe::Texture> texture;
    if (const auto found = WorldViewProbe::textures(*world).find(key);
        found != WorldViewProbe::textures(*world).end())
      texture = found->second;
    if (const auto found = WorldViewProbe::looks(*world).find(key);
        found != WorldViewProbe::looks(*world).end())
      texture = found->second.texture;
    if (!texture) return out;
    for (int i = 0; i < records(); ++i) {
      const float* q = hostQuads.data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
      if (q[0] == static_cast<float>(texture->id)) out.push_back(q);
    }
    return out;
  }
  int indexOf(const float* q) const {
    return static_cast<int>((q - hostQuads.data()) / WorldViewProbe::kFloats);
  }
  const WorldViewProbe::Label* labelOf(const std::string& id) const {
    for (const auto& l : WorldViewProbe::labels(*world))
      if (l.id == id) return &l;
    return nullptr;
  }
  float tile() const { return world->tileSize.load(); }
  // Screen x and y of a point in tiles (records are in window pixels).
  float sx(float x) const { return x * tile() + world->cameraX.load(); }
  float sy(float y) const { return y * tile() + world->cameraY.load(); }
};

TEST_F(WorldActorDraw, KindsOrderAndCorpses) {
  auto dead = rat("dead", 12, 8);
  dead.put("hp", 0);
  show(scene({
      rat("m1", 12, 9),
      Json::obj("id", "bag", "kind", "loot", "x", 12, "y", 9, "floor", 7),
      dead,
      Json::obj("id", "g1", "kind", "npc", "typeId", "guard", "name", "Guarda", "x", 8, "y", 7,
                "floor", 7, "direction", "SO"),
      Json::obj("id", "up", "kind", "monster", "typeId", "rat", "x", 11, "y", 9, "floor", 8),
      Json::obj("id", "odd", "kind", "boulder", "x", 11, "y", 8, "floor", 7),
  }));
  at(now() + 1000);  // the fall has ended
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();

  const auto pouch = drawnWith(kLoot), live = drawnWith(kRat), fallen = drawnWith(kRatDeath);
  const auto guard = drawnWith(kGuard);
  ASSERT_EQ(pouch.size(), 1u);
  ASSERT_EQ(live.size(), 1u);  // the rat of floor 8 is left out
  ASSERT_EQ(fallen.size(), 1u);
  ASSERT_EQ(guard.size(), 1u);
  // The pouch lies on the ground: drawn before the rat on its tile.
  EXPECT_LT(indexOf(pouch[0]), indexOf(live[0]));
  // The guard faces south-west: row 5 of its eight, frame size 32 x 48.
  EXPECT_EQ(guard[0][6], 5 * 48.0f);
  EXPECT_EQ(guard[0][7], 32.0f);
  // A rat is one tile wide (32 sheet pixels at 2 per art pixel).
  EXPECT_NEAR(live[0][3], tile(), 1e-3);
  // The dead rat shows the last frame of its fall.
  EXPECT_EQ(fallen[0][5], 3 * 32.0f);

  // Labels: the rat, the guard and the player; not the corpse, the pouch or
  // the kind without a drawing.
  std::vector<std::string> ids;
  for (const auto& l : WorldViewProbe::labels(*world)) ids.push_back(l.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"g1", "p1", "m1"}));
  // The rat's anchor: above its body of 22 sheet pixels (0.6875 tiles),
  // rounded half away from zero.
  const WorldViewProbe::Label* m1 = labelOf("m1");
  ASSERT_NE(m1, nullptr);
  const float origin = static_cast<float>(world->area().left);
  EXPECT_EQ(m1->x, std::round(sx(12.5f)));
  EXPECT_EQ(m1->y, std::round(sy(9.5f) - (22.0f / 32 + 0.12f) * tile()));
  EXPECT_NEAR(live[0][1] - origin, sx(12.5f) - 16 * tile() / 32, 1e-3);
}

TEST_F(WorldActorDraw, WarKindIcons) {
  // The kind's icon beside the label, from the war sprites; a kind the table
  // lacks takes the last icon row and the frame goes on.
  struct Case {
    std::string kind;
    float row;
  } cases[] = {{"wolf", 54}, {"dragon", 3 * 5 + 54}, {"kraken", 3 * 8 + 54}};
  for (const Case& c : cases) {
    auto wolf = rat("w1", 12, 9);
    wolf.put("gvgKind", c.kind).put("gvgPoints", 15);
    show(scene({wolf}));
    ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    settle("gvg/sprites.webp");
    draw();
    const auto icons = drawnWith("gvg/sprites.webp");
    ASSERT_EQ(icons.size(), 1u) << c.kind;
    EXPECT_EQ(icons[0][5], 672.0f);
    EXPECT_EQ(icons[0][6], c.row * 32) << c.kind;
    EXPECT_NEAR(icons[0][3], 0.8f * tile(), 1e-3);
    ASSERT_NE(labelOf("w1"), nullptr);
    EXPECT_EQ(labelOf("w1")->kind, "gvg");
  }
}

TEST_F(WorldActorDraw, TargetFrames) {
  const auto guard =
      Json::obj("id", "g1", "kind", "npc", "typeId", "guard", "x", 8, "y", 7, "floor", 7, "hp", 1);
  struct Case {
    std::string serverTarget, selected;
    bool combat;
    const char* sheet;
  } cases[] = {
      {"", "g1", false, kGuard},
      {"", "m1", true, kRat},
      {"m1", "", true, kRat},
  };
  for (const Case& c : cases) {
    auto s = scene({guard, rat("m1", 12, 9)});
    Json::object(s, "player").put("target", c.serverTarget);
    recorder.target = c.selected;
    show(s);
    const auto framed = drawnWith(c.combat ? "#frame-combat" : "#frame-peaceful");
    const auto other = drawnWith(c.combat ? "#frame-peaceful" : "#frame-combat");
    ASSERT_EQ(framed.size(), 1u) << c.serverTarget << "/" << c.selected;
    EXPECT_TRUE(other.empty());
    const auto body = drawnWith(c.sheet);
    ASSERT_EQ(body.size(), 1u);
    // Under the body, just before it.
    EXPECT_EQ(indexOf(framed[0]) + 1, indexOf(body[0]));
  }
}

TEST_F(WorldActorDraw, PlayersRidersAndTheWaitingSelf) {
  auto rider = Json::obj("id", "p2", "kind", "player", "name", "Bia", "x", 8, "y", 8, "floor", 7,
                         "hp", 5, "wardrobe", wardrobe(4), "direction", "L");
  auto walker = Json::obj("id", "p3", "kind", "player", "name", "Caio", "x", 12, "y", 8, "floor", 7,
                          "hp", 5, "wardrobe", wardrobe(4), "direction", "?");
  show(scene({rider, walker}));
  const auto& labels = WorldViewProbe::labels(*world);
  ASSERT_EQ(labels.size(), 3u);
  const float groundLabel = labelOf("p2")->y;

  // Facing east: row 2; a facing the sheet does not know: row 0 (south).
  const std::string key = CharacterArt::key(WorldViewProbe::characterArt(*world).look(wardrobe(4)));
  auto bodies = drawnWith(key);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0][6], 40.0f);
  EXPECT_EQ(bodies[1][6], 0.0f);
  EXPECT_EQ(bodies[0][5], 16.0f);  // the standing column
  const float groundTop = bodies[0][2];

  // On a mount the body and its label sit 0.48 tiles higher (a row the
  // state changes comes as a new row).
  rider = Json::copy(rider);
  rider.put("warStyle", Json::obj("mount", true));
  show(scene({rider, walker}));
  bodies = drawnWith(key);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_NEAR(groundTop - bodies[0][2], 0.48f * tile(), 1.0f);
  EXPECT_NEAR(groundLabel - labelOf("p2")->y, 0.48f * tile(), 1.0f);

  // The own record waiting to respawn in a war is neither drawn nor labelled.
  auto waiting = scene({});
  Json::object(waiting, "player").put("gvg", Json::obj("respawn", 3));
  show(waiting);
  EXPECT_TRUE(WorldViewProbe::labels(*world).empty());
  EXPECT_EQ(records(), 0);
  EXPECT_TRUE(recorder.failures.empty());
}

TEST_F(WorldActorDraw, PetsTeleportsAndPouches) {
  at(1000);
  auto owner = foxOwner(1);
  show(scene({owner, Json::obj("id", "tp", "kind", "teleport", "x", 11, "y", 10, "floor", 7,
                               "triggerWidth", 2)}));
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  const auto pet = drawnWith(kFox);
  ASSERT_EQ(pet.size(), 1u);
  // Idle row, frame 4 x (1000 mod 800) / 800 = 1 of 32-px squares, mirrored.
  EXPECT_EQ(pet[0][5], 32.0f);
  EXPECT_EQ(pet[0][6], 0.0f);
  EXPECT_NEAR(pet[0][3], 0.76f * tile(), 1e-3);
  EXPECT_EQ(pet[0][10], 1.0f);
  const WorldViewProbe::Label* label = labelOf("pet1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, "pet");
  // Its body as drawn; its label above its head would lie on its owner's
  // legs (the cell above), so it stands beside its head.
  EXPECT_NEAR(label->body[1], sy(9.5f) - 0.76f * tile(), 1e-3);
  EXPECT_NEAR(label->body[3], sy(9.5f), 1e-3);
  EXPECT_FALSE(label->hidden);
  EXPECT_GT(label->y, std::round(sy(9.5f) - 0.76f * tile() - 2));
  // The teleport shows frame (1000 / 90) mod 5 + 2 = 3 over its trigger area.
  const auto ring = drawnWith(kTeleport);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0][5], 96.0f);
  EXPECT_NEAR(ring[0][3], 2 * tile(), 1e-3);

  // Periods of 0 or less have no frames: the pet is left out, its owner and
  // the frame are not.
  for (int period : {0, -5}) {
    Json::object(owner, "pet").put("idleMs", period);
    show(scene({owner}));
    EXPECT_TRUE(recorder.failures.empty()) << period;
    EXPECT_TRUE(drawnWith(kFox).empty()) << period;
    EXPECT_EQ(labelOf("pet1"), nullptr) << period;
    EXPECT_NE(labelOf("p2"), nullptr) << period;
  }
  // A running pet uses "runMs".
  Json::object(owner, "pet").put("idleMs", 800).put("runMs", 0);
  show(scene({owner}));
  EXPECT_EQ(drawnWith(kFox).size(), 1u);
  // The pet steps: the state brings its row anew.
  droid::JSONObject stepped = Json::copy(Json::object(owner, "pet"));
  stepped.put("y", 10);
  owner = Json::copy(owner);
  owner.put("pet", droid::Obj(stepped));
  world->accept(scene({owner}), false, now());
  draw();
  EXPECT_TRUE(drawnWith(kFox).empty());
  EXPECT_TRUE(recorder.failures.empty());
}

// A presenter whose textures have ids of their own, past any the real one
// gives; it draws nothing.
class OwnIdsPresenter : public testing_support::NullBackend {
 public:
  unsigned texture(const std::uint8_t*, int, int, int) override { return kFirst + made++; }
  static constexpr unsigned kFirst = 1u << 20;
  unsigned made = 0;
};

// The rows a frame keeps reading (a body's look, a pet's card) follow a new
// presenter: once the new one holds the pictures, no record of the same rows
// names a texture of the old one.
TEST_F(WorldActorDraw, KeptReadsOfARowFollowANewPresenter) {
  at(1000);
  auto owner = foxOwner(3);
  show(scene({owner}));
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  ASSERT_EQ(drawnWith(kFox).size(), 1u);
  ASSERT_FALSE(WorldViewProbe::looks(*world).empty());
  OwnIdsPresenter other;
  const auto drawOn = [&] {
    hostQuads.clear();
    world->frame(other, hostQuads, 1280, 720, now());
  };
  // The first frame on the new presenter asks for the pictures again.
  drawOn();
  settle(kFox);
  drawOn();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  EXPECT_EQ(drawnWith(kFox).size(), 1u);
  int bodies = 0;
  for (const auto& [key, kept] : WorldViewProbe::looks(*world))
    bodies += static_cast<int>(drawnWith(key).size());
  EXPECT_EQ(bodies, 2) << "the player's body and the other's";
  for (int i = 0; i < records(); ++i) {
    const float id = hostQuads[static_cast<size_t>(i) * WorldViewProbe::kFloats];
    EXPECT_GE(id, static_cast<float>(OwnIdsPresenter::kFirst)) << "record " << i;
  }
  WorldViewProbe::destroy(*world);
}

// Cards and pouches whose pictures have no whole frame.
class WorldThinArt : public WorldActorDraw {
 protected:
  void configure(MainActivity::Setup& setup) override {
    WorldActorDraw::configure(setup);
    store.put("/game-assets/plunder/pets/flat.webp", encodeWebp(solidRgba(8, 1, 0xFF0000FF), 8, 1));
    store.put(kLoot, encodeWebp(solidRgba(16, 32, 0x00FF00FF), 16, 32));
    setup.updater = store.install();
  }
};

TEST_F(WorldThinArt, NoWholeFrameLeavesOutTheActorOnly) {
  const auto pet = Json::obj("id", "pet1", "kind", "pet", "card", "flat", "x", 8, "y", 9, "floor",
                             7, "idleMs", 800, "runMs", 400);
  const auto pouch = Json::obj("id", "bag", "kind", "loot", "x", 12, "y", 9, "floor", 7);
  for (const auto& actor : {Json::obj("id", "p2", "kind", "player", "x", 8, "y", 8, "floor", 7,
                                      "wardrobe", wardrobe(1), "pet", pet),
                            pouch}) {
    world->accept(scene({actor}), true, now());
    draw();
    settle("/game-assets/plunder/pets/flat.webp");
    settle(kLoot);
    draw();
    EXPECT_TRUE(recorder.failures.empty()) << actor.toString();
    EXPECT_TRUE(drawnWith("/game-assets/plunder/pets/flat.webp").empty());
    EXPECT_TRUE(drawnWith(kLoot).empty());
    EXPECT_NE(labelOf("p1"), nullptr);
  }
}

TEST_F(WorldActorDraw, GroundItems) {
  const auto frames = [] {
    return droid::JSONArray()
        .put(droid::JSONArray().put(0).put(0).put(16).put(16))
        .put(droid::JSONArray().put(16).put(0).put(16).put(16));
  };
  struct Case {
    droid::JSONObject item;
    float width;  // in tiles
    float sourceX;
    std::string failure;  // a row left out, logged with this reason
  } cases[] = {
      // 64 x 64 picture pixels at ratio 2: 24 half-size art pixels.
      {Json::obj("baseId", "gem", "icon", kGem), 0.75f, 0, ""},
      // A 16 x 16 logical frame is 32 x 32 pixels: 16 half-size art pixels.
      {Json::obj("baseId", "gem", "url", kGem, "frameWidth", 16, "frameHeight", 16), 0.5f, 0, ""},
      // A collection icon: a 48-px atlas cell at ratio 1.
      {Json::obj("baseId", "coin", "iconIndex", 33), 0.75f, 48, ""},
      // Two frames of 100 ms on the uptime clock: at 1150 ms the second.
      {Json::obj("baseId", "gem", "icon", kGem, "animation",
                 Json::obj("frames", frames(), "frameWidth", 16, "frameHeight", 16, "durationsMs",
                           droid::JSONArray().put(100).put(100))),
       0.5f, 32, ""},
      {Json::obj("baseId", "rock"), 0, 0, "Item no chão sem arte: rock"},
      {Json::obj("baseId", "gem", "icon", kGem, "animation",
                 Json::obj("frames", frames(), "durationsMs", droid::JSONArray().put(100))),
       0, 0, "Animação de item inválida: gem"},
      {Json::obj(
           "baseId", "gem", "icon", kGem, "animation",
           Json::obj("frames", frames(), "durationsMs", droid::JSONArray().put(100).put(0.5))),
       0, 0, "Animação de item inválida: gem"},
  };
  for (const Case& c : cases) {
    recorder.failures.clear();
    at(1150);
    show(scene(
        {Json::obj("id", "it", "kind", "item", "x", 12, "y", 9, "floor", 7, "item", c.item)}));
    ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    if (!c.failure.empty()) {
      EXPECT_TRUE(drawnWith(kGem).empty()) << c.item.toString();
      EXPECT_EQ(WorldViewProbe::unknownLogged(*world).count("Actor item skipped: " + c.failure),
                1u);
      EXPECT_EQ(WorldViewProbe::labels(*world).size(), 1u);  // the player's
      continue;
    }
    const auto drawn = drawnWith(c.item.has("iconIndex") ? kAtlas : kGem);
    ASSERT_EQ(drawn.size(), 1u) << c.item.toString();
    EXPECT_NEAR(drawn[0][3], c.width * tile(), 1e-3) << c.item.toString();
    EXPECT_EQ(drawn[0][5], c.sourceX) << c.item.toString();
    // Centred in its tile.
    const float origin = static_cast<float>(world->area().left);
    EXPECT_NEAR(drawn[0][1] - origin + drawn[0][3] / 2, sx(12.5f), 1e-3);
    EXPECT_EQ(WorldViewProbe::labels(*world).size(), 1u);  // the player's only
  }
}

TEST_F(WorldActorDraw, AOneShotGroundItemPlaysFromWhenItIsFirstDrawn) {
  const auto item = [](const std::string& id) {
    const auto frames = droid::JSONArray()
                            .put(droid::JSONArray().put(0).put(0).put(16).put(16))
                            .put(droid::JSONArray().put(16).put(0).put(16).put(16));
    return Json::obj(
        "id", id, "kind", "item", "x", 12, "y", 9, "floor", 7, "item",
        Json::obj("baseId", "gem", "icon", kGem, "animation",
                  Json::obj("frames", frames, "frameWidth", 16, "frameHeight", 16, "durationsMs",
                            droid::JSONArray().put(100).put(100), "loop", false)));
  };
  // The source x of the gem drawn last: 0 for the first frame, 32 for the second.
  const auto frameShown = [this] {
    const auto drawn = drawnWith(kGem);
    return drawn.size() == 1 ? drawn[0][5] : -1.0f;
  };
  // Long after the process started.
  at(500000);
  show(scene({item("a")}));
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  EXPECT_EQ(frameShown(), 0);
  at(500150);
  draw();
  EXPECT_EQ(frameShown(), 32);
  at(590000);
  draw();
  EXPECT_EQ(frameShown(), 32);
  // An item that comes later plays from its own first frame; the one that
  // left is forgotten.
  show(scene({item("b")}));
  EXPECT_EQ(frameShown(), 0);
  EXPECT_EQ(WorldViewProbe::itemShown(*world).size(), 1u);
}

}  // namespace
}  // namespace orvek::test

namespace orvek::test {
namespace {

// One bad row of a state among good ones: the bad one is left out, logged
// once, and the rest of the frame, and the frames after it, draw.
TEST_F(WorldActorDraw, OneBadRowLeavesTheRestOfTheWorld) {
  const auto bad = [](droid::JSONObject row, const std::string& key, const droid::Obj& value) {
    return row.put(key, value);
  };
  const auto pet = [](const std::string& card) {
    return Json::obj("id", "pet1", "kind", "pet", "card", card, "x", 8, "y", 9, "floor", 7,
                     "idleMs", 800, "runMs", 400);
  };
  const auto player = [](const droid::Obj& look) {
    auto p =
        Json::obj("id", "p2", "kind", "player", "name", "Bia", "x", 8, "y", 8, "floor", 7, "hp", 5);
    return p.put("wardrobe", look);
  };
  const auto item = [](const std::string& icon) {
    return Json::obj("id", "it", "kind", "item", "x", 9, "y", 9, "floor", 7, "item",
                     Json::obj("baseId", "rock", "icon", icon));
  };
  struct Case {
    const char* name;
    droid::JSONObject row;
  } cases[] = {
      {"unknown monster type", bad(rat("odd", 11, 9), "typeId", "ghoul")},
      {"npc without definition",
       Json::obj("id", "n9", "kind", "npc", "typeId", "nobody", "x", 9, "y", 7, "floor", 7)},
      {"missing wardrobe", player(droid::Obj())},
      {"wardrobe out of range", player(wardrobe(99999))},
      {"pet picture missing", Json::obj("id", "p3", "kind", "player", "x", 8, "y", 8, "floor", 7,
                                        "wardrobe", wardrobe(1), "pet", pet("ghost"))},
      {"item picture missing", item("/game-assets/items/absent.webp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.failures.clear();
    WorldViewProbe::unknownLogged(*world).clear();
    show(scene({rat("m1", 12, 9), c.row}));
    for (const char* path :
         {"/game-assets/plunder/pets/ghost.webp", "/game-assets/items/absent.webp"}) {
      try {
        settle(path);
      } catch (const std::exception&) {
      }
    }
    // The frames after the first find the bad row as it was, then moved.
    for (int frame = 0; frame < 3; ++frame) draw();
    auto moved = Json::copy(c.row);
    moved.put("x", moved.optInt("x", 0) + 1);
    world->accept(scene({rat("m1", 12, 9), moved}), false, now());
    const auto skippedLines = [&] {
      size_t n = 0;
      for (const std::string& line : WorldViewProbe::unknownLogged(*world))
        if (line.find(" skipped: ") != std::string::npos) ++n;
      return n;
    };
    // A picture that failed is taken again by a later frame once its second
    // decode has failed too (the settle above may have taken the first
    // failure), so frames are drawn until the skip shows, for a while at most.
    const long long until = now() + 5000;
    do {
      draw();
    } while (skippedLines() == 0 && now() < until &&
             (std::this_thread::sleep_for(std::chrono::milliseconds(5)), true));
    const size_t logged = skippedLines();
    for (int frame = 0; frame < 3; ++frame) draw();
    ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    EXPECT_EQ(drawnWith(kRat).size(), 1u);
    EXPECT_NE(labelOf("m1"), nullptr);
    EXPECT_NE(labelOf("p1"), nullptr);
    // Logged once per reason, whatever the number of frames.
    EXPECT_GE(logged, 1u);
    EXPECT_EQ(skippedLines(), logged);
  }
}

// A row of a kind or type the catalogue cannot draw is judged once: the
// frames after pass over it until a state brings it changed, and a state
// that brings it unchanged keeps the verdict.
TEST_F(WorldActorDraw, ARowWithoutADrawingIsJudgedOncePerVersion) {
  struct Case {
    const char* name;
    droid::JSONObject row;
  } cases[] = {
      {"unknown monster type",
       Json::obj("id", "g1", "kind", "monster", "typeId", "ghoul", "x", 11, "y", 9, "floor", 7)},
      {"npc without definition",
       Json::obj("id", "n9", "kind", "npc", "typeId", "nobody", "x", 9, "y", 7, "floor", 7)},
      {"monster without type",
       Json::obj("id", "g2", "kind", "monster", "x", 11, "y", 9, "floor", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.failures.clear();
    WorldViewProbe::unknownLogged(*world).clear();
    const unsigned long long before = WorldViewProbe::rowsRefused(*world);
    const droid::JSONObject rat1 = rat("m1", 12, 9);
    show(scene({rat1, c.row}));
    for (int frame = 0; frame < 5; ++frame) draw();
    EXPECT_EQ(WorldViewProbe::rowsRefused(*world) - before, 1u);
    // The same row in a new state: still refused, not judged again.
    world->accept(scene({rat("m1", 13, 9), c.row}), false, now());
    for (int frame = 0; frame < 5; ++frame) draw();
    EXPECT_EQ(WorldViewProbe::rowsRefused(*world) - before, 1u);
    // The row changed: judged again, once.
    auto moved = Json::copy(c.row);
    moved.put("x", moved.optInt("x", 0) + 1);
    world->accept(scene({rat("m1", 13, 9), moved}), false, now());
    for (int frame = 0; frame < 5; ++frame) draw();
    EXPECT_EQ(WorldViewProbe::rowsRefused(*world) - before, 2u);
    // The rows that went are forgotten; the good row drew all along.
    world->accept(scene({rat("m1", 12, 9)}), false, now());
    draw();
    EXPECT_TRUE(WorldViewProbe::refusedRows(*world).empty());
    ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    EXPECT_EQ(drawnWith(kRat).size(), 1u);
    EXPECT_NE(labelOf("m1"), nullptr);
  }
}

// A crowd in view whose bodies and labels would pass the quad list draws
// the actors nearest the player, each whole with its label, and the passes
// after them; the log says so once.
TEST_F(WorldActorDraw, ACrowdPastTheListDrawsThoseNearestThePlayer) {
  const testing_support::LogSince log;
  // 5,000 players on the cells around the player at (10, 8), 25 a cell.
  std::vector<droid::JSONObject> crowd;
  for (int n = 0; n < 5000; ++n) {
    const int cell = n % 200, x = 10 + cell % 20 - 10, y = 8 + cell / 20 - 5;
    crowd.push_back(Json::obj("id", "c" + std::to_string(n), "kind", "player", "name",
                              "Andarilho " + std::to_string(n + 1), "x", x, "y", y, "floor", 7,
                              "hp", 50, "maxHp", 100, "wardrobe", wardrobe(n % 2)));
  }
  show(scene(crowd));
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  // Nothing was cut: the list held the frame, and so does the host's budget.
  EXPECT_EQ(log.count("Cena excedeu limite de desenho."), 0);
  EXPECT_LE(records(), platform::kWorldQuadBudget);
  EXPECT_EQ(log.count("Cena com 5001 atores em vista: desenhados os " +
                      std::to_string(WorldViewProbe::kDrawnActors) + " mais próximos do jogador."),
            1);
  // The player and the nearest of the crowd, each with its label.
  ASSERT_EQ(WorldViewProbe::labels(*world).size(), WorldViewProbe::kDrawnActors);
  EXPECT_NE(labelOf("p1"), nullptr);
  const auto distance = [](const droid::JSONObject& a) {
    const double dx = a.optInt("x", 0) - 10, dy = a.optInt("y", 0) - 8;
    return dx * dx + dy * dy;
  };
  double farthestDrawn = 0, nearestLeft = 1e9;
  for (const droid::JSONObject& a : crowd) {
    if (labelOf(a.optString("id")))
      farthestDrawn = std::max(farthestDrawn, distance(a));
    else
      nearestLeft = std::min(nearestLeft, distance(a));
  }
  EXPECT_LE(farthestDrawn, nearestLeft);
  // Their bodies (the player's look is the first).
  EXPECT_EQ(drawnWith("#character/0/0/100/100").size() + drawnWith("#character/1/0/100/100").size(),
            WorldViewProbe::kDrawnActors);
}

TEST_F(WorldActorDraw, BadReadingsAndEventsAreLeftOut) {
  struct Case {
    const char* name;
    droid::Obj readings;
    droid::JSONArray events;
    int markers;
  } cases[] = {
      {"readings not a list", droid::Obj("everywhere"), droid::JSONArray(), 0},
      {"one reading not a cell",
       droid::JSONArray()
           .put(droid::JSONArray().put(12).put(8))
           .put("x")
           .put(droid::JSONArray().put("a").put(1)),
       droid::JSONArray(), 1},
      {"cast without its origin",
       droid::Obj(droid::JSONArray().put(droid::JSONArray().put(12).put(8))),
       droid::JSONArray().put(Json::obj("id", "c1", "type", "cast", "skillId", "fire", "sourceId",
                                        "m1", "x", 12, "y", 9)),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.failures.clear();
    auto s = scene({rat("m1", 12, 9)});
    Json::object(s, "player").put("genesisReadings", c.readings);
    s.put("combatEvents", c.events);
    world->accept(s, true, now());
    draw();
    settle(WorldViewProbe::kReadingMarker);
    settleActors();
    draw();
    ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    EXPECT_EQ(drawnWith(kRat).size(), 1u);
    EXPECT_EQ(drawnWith(WorldViewProbe::kReadingMarker).size(), static_cast<size_t>(c.markers));
  }
}

// 5,000 distinct looks over a session, 200 new ones a state: the world goes
// on and the looks it keeps as textures stay within their bound, well under
// the presenter's limit.
TEST_F(WorldActorDraw, ASessionOfManyLooksKeepsABoundedNumberOfTextures) {
  constexpr int kPerState = 200, kStates = 25;
  for (int n = 0; n < kStates; ++n) {
    std::vector<droid::JSONObject> players;
    for (int i = 0; i < kPerState; ++i) {
      const int look = n * kPerState + i;
      auto p = Json::obj("id", "q" + std::to_string(i), "kind", "player", "x", 8 + i % 5, "y",
                         6 + i / 50, "floor", 7, "hp", 5);
      p.put("wardrobe", Json::obj("character", look % 12, "hue", look / 12 % 360, "saturation",
                                  look / 4320, "brightness", 100));
      players.push_back(p);
    }
    world->accept(scene(players), false, now());
    draw();
    ASSERT_TRUE(recorder.failures.empty()) << n << ": " << recorder.failures.front();
    // Every body of the state is drawn, the own player's too.
    int bodies = 0;
    for (const auto& [key, kept] : WorldViewProbe::looks(*world)) {
      if (kept.drawn != WorldViewProbe::renderCount(*world)) continue;
      for (int r = 0; r < records(); ++r)
        if (hostQuads[static_cast<size_t>(r) * WorldViewProbe::kFloats] ==
            static_cast<float>(kept.texture->id))
          ++bodies;
    }
    EXPECT_EQ(bodies, kPerState + 1) << n;
    EXPECT_LE(WorldViewProbe::looks(*world).size(), WorldViewProbe::kLookTextures) << n;
  }
}

// What a server names grows no set of the view past its bound: unknown
// kinds are logged once each up to the bound, effects run up to theirs.
TEST_F(WorldActorDraw, ServerNamedKindsAndEffectsAreBounded) {
  constexpr int kNamed = 1000;
  std::vector<droid::JSONObject> odd;
  droid::JSONArray effects;
  for (int i = 0; i < kNamed; ++i) {
    odd.push_back(Json::obj("id", "o" + std::to_string(i), "kind", "kind" + std::to_string(i), "x",
                            9, "y", 9, "floor", 7));
    effects.put(Json::obj("id", "e" + std::to_string(i), "fx", "spark", "x", 11, "y", 8));
  }
  auto s = scene(odd);
  s.put("effects", effects);
  world->accept(s, true, now());
  draw();
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  EXPECT_EQ(WorldViewProbe::unknownLogged(*world).size(), WorldViewProbe::kLoggedKinds);
  EXPECT_TRUE(WorldViewProbe::unknownCapped(*world));
  EXPECT_EQ(WorldViewProbe::effects(*world).size(), WorldViewProbe::kEffects);
}

}  // namespace
}  // namespace orvek::test
