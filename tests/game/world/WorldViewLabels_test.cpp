// Overhead labels of actors and the display-name table, through a world view
// of the real activity whose updater carries the activity's translations.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "game/art/NameFont.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18n.h"
#include "game/world/NativeNameRenderer.h"
#include "game/world/world_view_probe.h"
#include "support/allocation_count.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

class WorldLabels : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A view over the same store whose updater translates for real.
    translated = std::make_shared<WorldView>(activity.get(), store.install(activity->i18n),
                                             catalog(), fixtureJson("world.json"), &recorder);
  }
  void TearDown() override {
    translated.reset();
    WorldTest::TearDown();
  }

  WorldViewProbe::Label one(const droid::JSONObject& actor, bool own = false) {
    std::vector<WorldViewProbe::Label> labels;
    WorldViewProbe::label(*translated, actor, 10, 20, own, labels);
    EXPECT_EQ(labels.size(), 1u) << actor.toString();
    if (labels.empty()) return WorldViewProbe::Label("", "", 0, 0, 0, 0, false);
    return std::move(labels.front());
  }

  std::shared_ptr<WorldView> translated;
};

TEST_F(WorldLabels, MonsterAndPlayer) {
  const auto monster = one(Json::obj("id", "m1", "kind", "monster", "name", "Rato", "typeId", "rat",
                                     "hp", 3, "maxHp", 8, "level", 4));
  EXPECT_EQ(monster.kind, "monster");
  EXPECT_EQ(monster.speechKey, "monster:m1");
  EXPECT_FALSE(monster.npc);
  EXPECT_EQ(monster.hint, -1);
  EXPECT_EQ(monster.secondHint, -1);
  EXPECT_EQ(monster.typeId, "rat");
  EXPECT_EQ(monster.level, 4);
  EXPECT_EQ(monster.hp, 3);
  EXPECT_EQ(monster.maxHp, 8);
  EXPECT_EQ(monster.x, 10);
  EXPECT_EQ(monster.y, 20);

  // The own record is a player whatever its kind; health and level default.
  const auto self = one(Json::obj("id", 7, "characterId", 12, "name", "Eu"), true);
  EXPECT_EQ(self.kind, "player");
  EXPECT_EQ(self.speechKey, "7/12");
  EXPECT_EQ(self.hp, 1);
  EXPECT_EQ(self.maxHp, 1);
  EXPECT_EQ(self.level, 1);
  EXPECT_EQ(self.warSide, -1);
}

TEST_F(WorldLabels, NpcHints) {
  struct Case {
    const char* service;
    int genesis;
    bool indicators;
    int hint, secondHint;
  } cases[] = {
      {"bank", 2, true, 3, 1},
      {"bank", 2, false, 3, -1},
      {"", 3, true, -1, -1},
      {"", 1, true, 0, -1},
      {"diamondShop", 0, true, 13, -1},
      {"unknown", 3, true, -1, -1},
      {"eventHerald", 1, true, 10, 0},
      {"", -1, true, -1, -1},
  };
  for (const Case& c : cases) {
    translated->genesisIndicators = c.indicators;
    const auto label = one(
        Json::obj("id", "n", "kind", "npc", "service", c.service, "genesisIndicator", c.genesis));
    EXPECT_TRUE(label.npc);
    EXPECT_EQ(label.kind, "npc");
    EXPECT_EQ(label.speechKey, "");
    EXPECT_EQ(label.hint, c.hint) << c.service << " " << c.genesis;
    EXPECT_EQ(label.secondHint, c.secondHint) << c.service << " " << c.genesis;
  }
}

TEST_F(WorldLabels, ARowsKeptLabelFollowsTheFrameTheSettingsAndTheRow) {
  // Rows of a state the scene has taken keep their labels from frame to
  // frame and from state to state while they come unchanged.
  auto s = state();
  droid::JSONArray entities;
  entities.put(Json::obj("id", "n", "kind", "npc", "name", "Banqueiro de Orvek", "service", "bank",
                         "genesisIndicator", 2, "x", 1, "y", 1));
  entities.put(Json::obj("id", "p", "kind", "player", "name", "Ana", "warSide", 1, "x", 2, "y", 1));
  s.put("entities", entities);
  translated->accept(s, false, 1000);
  WorldViewProbe::updateTracks(*translated, 1000);
  const droid::JSONObject banker = entities.optJSONObject(0), player = entities.optJSONObject(1);
  struct Case {
    droid::JSONObject row;
    bool own, indicators;
    float x, y;
    const char* kind;
    int secondHint;
  } cases[] = {
      {banker, false, true, 10, 20, "npc", 1},        {banker, false, true, 30, 40, "npc", 1},
      {banker, false, false, 30, 40, "npc", -1},      {banker, false, true, 5, 6, "npc", 1},
      {player, false, true, 10, 20, "warPlayer", -1}, {player, true, true, 10, 20, "player", -1},
      {player, false, true, 7, 8, "warPlayer", -1},
  };
  const auto check = [&](const Case& c, const std::string& name) {
    translated->genesisIndicators = c.indicators;
    std::vector<WorldViewProbe::Label> labels(1,
                                              WorldViewProbe::Label("x", "y", 0, 0, 0, 0, false));
    WorldViewProbe::label(*translated, c.row, c.x, c.y, c.own, labels);
    ASSERT_EQ(labels.size(), 2u);
    const WorldViewProbe::Label& label = labels.back();
    EXPECT_EQ(label.kind, c.kind) << c.row.toString();
    EXPECT_EQ(label.secondHint, c.secondHint) << c.row.toString();
    EXPECT_EQ(label.name, name);
    EXPECT_EQ(label.x, c.x);
    EXPECT_EQ(label.y, c.y);
    // The label before it is left as it was.
    EXPECT_EQ(labels.front().name, "y");
  };
  for (const Case& c : cases) check(c, c.row.optString("name"));

  // A state that brings the banker renamed (a new row) names it anew; the
  // player's row comes unchanged.
  droid::JSONArray next;
  next.put(Json::obj("id", "n", "kind", "npc", "name", "Cambista", "service", "bank",
                     "genesisIndicator", 2, "x", 1, "y", 1));
  next.put(player);
  auto later = state();
  later.put("entities", next);
  translated->accept(later, false, 1100);
  WorldViewProbe::updateTracks(*translated, 1100);
  check({next.optJSONObject(0), false, true, 10, 20, "npc", 1}, "Cambista");
  check({player, false, true, 3, 4, "warPlayer", -1}, "Ana");
}

TEST_F(WorldLabels, AFramesLabelsAreThoseOfItsRowsWhateverTheFrameBeforeLeft) {
  // Frame after frame the labels come from the spares of the frame before,
  // copied from the rows' kept labels: each says what its row says now.
  auto s = unlit(state());
  droid::JSONArray entities;
  entities.put(Json::obj("id", "n", "kind", "npc", "typeId", "guard", "name", "Banqueiro",
                         "service", "bank", "genesisIndicator", 2, "x", 11, "y", 8, "floor", 7));
  // Another player as the canonical state's, named.
  auto ana = Json::copy(Json::array(s, "entities").optJSONObject(3));
  ana.put("id", "p");
  ana.put("name", "Ana");
  entities.put(ana);
  s.put("entities", entities);
  world->accept(s, false, now());
  const auto labelOf = [&](const std::string& id) -> const WorldViewProbe::Label* {
    for (const auto& label : WorldViewProbe::labels(*world))
      if (label.id == id) return &label;
    return nullptr;
  };
  for (const bool indicators : {true, true, false, true, true, false, false}) {
    world->genesisIndicators = indicators;
    draw();
    const WorldViewProbe::Label* banker = labelOf("n");
    const WorldViewProbe::Label* player = labelOf("p");
    ASSERT_NE(banker, nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(banker->kind, "npc");
    EXPECT_EQ(banker->hint, 3);
    EXPECT_EQ(banker->secondHint, indicators ? 1 : -1);
    EXPECT_EQ(player->kind, "player");
    EXPECT_EQ(player->name, "Ana");
    EXPECT_EQ(player->hint, -1);
  }
  // A spare copied from another kept label takes the new one's texts.
  std::vector<WorldViewProbe::Label> out;
  WorldViewProbe::Label made("m", "Made", 1, 2, 3, 4, false);
  made.keptVersion = WorldViewProbe::labelVersions(*world) + 1;
  WorldViewProbe::spareLabels(*world).assign(1,
                                             WorldViewProbe::Label("s", "Spare", 5, 6, 7, 8, true));
  WorldViewProbe::spareLabels(*world).back().keptVersion = made.keptVersion + 1;
  WorldViewProbe::copyLabel(*world, out, made, 9, 10);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "Made");
  EXPECT_EQ(out[0].id, "m");
  EXPECT_FALSE(out[0].npc);
  EXPECT_EQ(out[0].x, 9);
  EXPECT_EQ(out[0].y, 10);
}

// A row the next state brings changed (moved, say) but reading the same
// keeps its label and what was measured of it; one whose label reads
// otherwise (its health) gets a label of its own. Two rows of one id that
// share a label while they read the same each read their own again when a
// setting tells them apart.
TEST_F(WorldLabels, AChangedRowKeepsItsLabelWhileItReadsTheSame) {
  const auto take = [&](std::vector<droid::JSONObject> rows) {
    auto s = unlit(state());
    droid::JSONArray entities;
    for (const droid::JSONObject& row : rows) entities.put(row);
    s.put("entities", entities);
    world->accept(s, false, now());
    draw();
  };
  const auto labelsOf = [&](const std::string& id) {
    std::vector<const WorldViewProbe::Label*> found;
    for (const auto& label : WorldViewProbe::labels(*world))
      if (label.id == id) found.push_back(&label);
    return found;
  };
  const auto rat = [](int x, int hp) {
    return Json::obj("id", "m", "kind", "monster", "typeId", "rat", "name", "Rato", "hp", hp,
                     "maxHp", 8, "level", 3, "x", x, "y", 8, "floor", 7);
  };
  take({rat(11, 8)});
  ASSERT_EQ(labelsOf("m").size(), 1u);
  const unsigned long long first = labelsOf("m")[0]->keptVersion;
  const WorldViewProbe::LabelMeasure* measure = labelsOf("m")[0]->measure.get();
  ASSERT_NE(first, 0u);
  ASSERT_NE(measure, nullptr);
  take({rat(12, 8)});
  ASSERT_EQ(labelsOf("m").size(), 1u);
  EXPECT_EQ(labelsOf("m")[0]->keptVersion, first) << "moved, it reads the same";
  EXPECT_EQ(labelsOf("m")[0]->measure.get(), measure);
  // What was measured of its name holds for its new label: a width the
  // renderer kept (marked here) is not measured again.
  ASSERT_TRUE(measure->widthRead);
  const float measured = measure->width;
  labelsOf("m")[0]->measure->width = measured + 100;
  take({rat(12, 5)});
  ASSERT_EQ(labelsOf("m").size(), 1u);
  EXPECT_NE(labelsOf("m")[0]->keptVersion, first) << "hurt, it reads otherwise";
  EXPECT_EQ(labelsOf("m")[0]->hp, 5);
  ASSERT_NE(labelsOf("m")[0]->measure.get(), measure);
  EXPECT_EQ(labelsOf("m")[0]->measure->width, measured + 100);
  // Named otherwise, it carries nothing.
  auto renamed = rat(12, 5);
  renamed.put("name", "Ratazana");
  take({renamed});
  ASSERT_EQ(labelsOf("m").size(), 1u);
  EXPECT_NE(labelsOf("m")[0]->measure->width, measured + 100);

  const auto guard = [](int x, int indicator) {
    return Json::obj("id", "n", "kind", "npc", "typeId", "guard", "name", "Guarda",
                     "genesisIndicator", indicator, "x", x, "y", 8, "floor", 7);
  };
  world->genesisIndicators = false;
  take({guard(11, 1)});
  take({guard(11, 1), guard(13, 2)});
  ASSERT_EQ(labelsOf("n").size(), 2u);
  EXPECT_EQ(labelsOf("n")[0]->keptVersion, labelsOf("n")[1]->keptVersion);
  world->genesisIndicators = true;
  for (int frame = 0; frame < 2; ++frame) {
    draw();
    std::vector<int> hints;
    for (const WorldViewProbe::Label* label : labelsOf("n")) hints.push_back(label->hint);
    std::sort(hints.begin(), hints.end());
    EXPECT_EQ(hints, (std::vector<int>{0, 1})) << "frame " << frame;
  }
}

// A label made anew has room for the texts of another row (a crowd member's
// speech key and type pass the short-string length): the spare it becomes
// takes them, when the rows' order shifts, as a fresh copy holds them and
// without allocating.
TEST_F(WorldLabels, ASpareTakesAnotherRowsLongerTextsInItsOwnRoom) {
  std::vector<WorldViewProbe::Label> made;
  made.reserve(1);
  WorldViewProbe::newLabel(*world, made, "m1", "Rato", 1, 2, 3, 4, false);
  WorldViewProbe::spareLabels(*world).clear();
  WorldViewProbe::spareLabels(*world).reserve(1);
  WorldViewProbe::spareLabels(*world).push_back(std::move(made.front()));

  WorldViewProbe::Label other("crowd-m12345", "Andarilho 12345", 5, 6, 7, 8, false);
  other.kind = "monster";
  other.speechKey = "monster:crowd-m12345";
  other.typeId = "esqueleto_guerreiro_do_norte";
  other.keptVersion = WorldViewProbe::labelVersions(*world) + 1;
  std::vector<WorldViewProbe::Label> out;
  out.reserve(1);
  const long long allocations =
      ::test::AllocationCount::of([&] { WorldViewProbe::copyLabel(*world, out, other, 9, 10); });
  ASSERT_EQ(out.size(), 1u);
  WorldViewProbe::Label fresh = other;
  fresh.x = 9;
  fresh.y = 10;
  for (const auto& [taken, expected] :
       {std::pair{&out[0].id, &fresh.id}, std::pair{&out[0].name, &fresh.name},
        std::pair{&out[0].kind, &fresh.kind}, std::pair{&out[0].speechKey, &fresh.speechKey},
        std::pair{&out[0].typeId, &fresh.typeId}})
    EXPECT_EQ(*taken, *expected);
  EXPECT_EQ(out[0].x, fresh.x);
  EXPECT_EQ(out[0].y, fresh.y);
  EXPECT_EQ(out[0].keptVersion, fresh.keptVersion);
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(allocations, 0);
  }
}

// Rows whose places in the drawing order change from frame to frame (one
// moves down the order, another up) take the spares their labels were
// copied into the frame before: every label says what its row says, and
// what the name renderer kept in it (its measured width) is still there. A
// row kept anew is copied whatever its spare held. A row whose label is made
// anew (a member that moved) is made over its own label's spare, so that
// the rows after it still find theirs.
TEST_F(WorldLabels, RowsThatMoveInTheOrderTakeTheirOwnSpares) {
  std::vector<std::shared_ptr<WorldViewProbe::KeptLabel>> kept;
  for (int i = 0; i < 6; ++i) {
    auto k = std::make_shared<WorldViewProbe::KeptLabel>();
    k->label =
        WorldViewProbe::Label("crowd-row-" + std::to_string(i),
                              "Andarilho da estrada " + std::to_string(i), 0, 0, 1, 1, false);
    k->label.typeId = "esqueleto_guerreiro_do_norte_" + std::to_string(i);
    k->version = k->label.keptVersion = ++WorldViewProbe::labelVersions(*world);
    kept.push_back(std::move(k));
  }
  WorldViewProbe::labels(*world).clear();
  WorldViewProbe::spareLabels(*world).clear();
  const auto pass = [&](const std::vector<int>& order) {
    WorldViewProbe::spareTheLabels(*world);
    for (const int i : order)
      WorldViewProbe::copyLabel(*world, WorldViewProbe::labels(*world), kept[i],
                                static_cast<float>(i), 0);
  };
  pass({0, 1, 2, 3, 4, 5});
  // As the renderer measures each.
  for (WorldViewProbe::Label& label : WorldViewProbe::labels(*world)) {
    label.widthOf = label.keptVersion;
    label.width = 7;
  }
  for (const std::vector<int>& order : std::vector<std::vector<int>>{
           {0, 2, 3, 4, 5, 1}, {5, 0, 2, 3, 4, 1}, {1, 5, 0, 2, 3, 4}, {1, 5, 0, 2, 3, 4}}) {
    pass(order);
    ASSERT_EQ(WorldViewProbe::labels(*world).size(), order.size());
    for (size_t j = 0; j < order.size(); ++j) {
      SCOPED_TRACE(testing::Message() << "row " << order[j] << " at " << j);
      const WorldViewProbe::Label& label = WorldViewProbe::labels(*world)[j];
      const WorldViewProbe::Label& row = kept[static_cast<size_t>(order[j])]->label;
      EXPECT_EQ(label.id, row.id);
      EXPECT_EQ(label.name, row.name);
      EXPECT_EQ(label.typeId, row.typeId);
      EXPECT_EQ(label.keptVersion, row.keptVersion);
      EXPECT_EQ(label.x, static_cast<float>(order[j]));
      EXPECT_EQ(label.measure.get(), &kept[static_cast<size_t>(order[j])]->measure);
      EXPECT_EQ(label.widthOf, label.keptVersion) << "copied anew";
      EXPECT_EQ(label.width, 7);
    }
  }
  kept[2]->label.name = "Outro";
  kept[2]->version = kept[2]->label.keptVersion = ++WorldViewProbe::labelVersions(*world);
  pass({1, 5, 0, 2, 3, 4});
  EXPECT_EQ(WorldViewProbe::labels(*world)[3].name, "Outro");
  EXPECT_EQ(WorldViewProbe::labels(*world)[3].keptVersion, kept[2]->version);
  EXPECT_NE(WorldViewProbe::labels(*world)[3].widthOf,
            WorldViewProbe::labels(*world)[3].keptVersion);

  for (WorldViewProbe::Label& label : WorldViewProbe::labels(*world))
    label.widthOf = label.keptVersion;
  WorldViewProbe::spareTheLabels(*world);
  for (const int i : {1, 0, 5, 2, 3, 4}) {
    if (i == 0) {
      WorldViewProbe::newLabel(*world, WorldViewProbe::labels(*world), "crowd-row-0",
                               "Andarilho da estrada 0", 0, 0, 1, 1, false, kept[0].get());
    } else {
      WorldViewProbe::copyLabel(*world, WorldViewProbe::labels(*world),
                                kept[static_cast<size_t>(i)], static_cast<float>(i), 0);
    }
  }
  ASSERT_EQ(WorldViewProbe::labels(*world).size(), 6u);
  EXPECT_EQ(WorldViewProbe::labels(*world)[1].keptVersion, 0u) << "made anew";
  EXPECT_EQ(WorldViewProbe::labels(*world)[1].typeId, "");
  for (const size_t j : {0u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(testing::Message() << "at " << j);
    EXPECT_EQ(WorldViewProbe::labels(*world)[j].widthOf,
              WorldViewProbe::labels(*world)[j].keptVersion)
        << "copied anew";
  }
}

// The spares a frame with many labels left over are kept only up to a bound:
// a crowd that came and went does not hold its labels' room for good.
TEST_F(WorldLabels, TheSparesOfAFrameWithManyLabelsAreBounded) {
  world->accept(unlit(state()), false, now());
  WorldViewProbe::labels(*world).clear();
  WorldViewProbe::spareLabels(*world).assign(WorldViewProbe::kKeptSpareLabels + 300,
                                             WorldViewProbe::Label("s", "Spare", 5, 6, 7, 8, true));
  draw();
  ASSERT_FALSE(WorldViewProbe::labels(*world).empty());
  EXPECT_EQ(WorldViewProbe::spareLabels(*world).size() + WorldViewProbe::labels(*world).size(),
            WorldViewProbe::kKeptSpareLabels);
}

TEST_F(WorldLabels, WarLabelsCarryOnlyTheirSide) {
  const auto enemy = one(Json::obj("id", "p2", "kind", "player", "warSide", 1, "typeId", "x",
                                   "level", 30, "name", "Rival"));
  EXPECT_EQ(enemy.kind, "warPlayer");
  EXPECT_EQ(enemy.warSide, 1);
  EXPECT_EQ(enemy.level, 0);
  EXPECT_EQ(enemy.typeId, "");
  EXPECT_EQ(enemy.speechKey, "");
  EXPECT_EQ(enemy.name, "Rival");

  const auto self =
      one(Json::obj("id", "me", "warSide", 0, "gvg", Json::obj("id", "w", "side", 0)), true);
  EXPECT_EQ(self.kind, "warSelf");
  EXPECT_EQ(self.warSide, 0);

  // Outside a war (no side) another player is an ordinary player.
  EXPECT_EQ(one(Json::obj("id", "p3", "kind", "player")).kind, "player");
}

TEST_F(WorldLabels, WarStyleAndGuildWarCreature) {
  const auto style = Json::obj("title", true, "rank", 2, "rankTitle", "Capitão", "rankTitleEn",
                               "Captain", "rankTitleEs", "Capitán");
  const auto player = Json::obj("id", "p", "kind", "player", "name", "Ana", "warStyle", style);
  const std::string veteran[] = {"Veterano", "Veteran", "Veterano"};
  const std::string rank[] = {"Capitão", "Captain", "Capitán"};
  for (int i = 0; i < 3; ++i) {
    activity->i18n->setLanguage(I18n::CODES[i]);
    const auto label = one(player);
    EXPECT_EQ(label.warRank, 2);
    EXPECT_EQ(label.name, "Ana · " + veteran[i] + " · " + rank[i]) << I18n::CODES[i];
  }
  activity->i18n->setLanguage("pt-BR");
  // No rank: no rank title and warRank 0.
  const auto plain = one(Json::obj("id", "p", "kind", "player", "name", "Ana", "warStyle",
                                   Json::obj("title", false, "rank", 0)));
  EXPECT_EQ(plain.name, "Ana");
  EXPECT_EQ(plain.warRank, 0);

  const auto wolf = one(
      Json::obj("id", "g", "kind", "monster", "name", "Lobo", "gvgKind", "wolf", "gvgPoints", 15));
  EXPECT_EQ(wolf.kind, "gvg");
  EXPECT_EQ(wolf.name, "Lobo · 15 pts");
  const auto stone = one(
      Json::obj("id", "s", "kind", "monster", "name", "Pedra", "gvgKind", "stone", "gvgPoints", 3));
  EXPECT_EQ(stone.kind, "gvg");
  EXPECT_EQ(stone.name, activity->t("gvg.stoneMob") + " · 3 pts");
  // An empty kind is no guild-war creature.
  EXPECT_EQ(one(Json::obj("id", "m", "kind", "monster", "name", "Rato", "gvgKind", "")).kind,
            "monster");
}

// A name longer than a character's longest is cut with its mark before the
// label is measured, whether the actor or the catalogue names it.
TEST_F(WorldLabels, AnOverlongNameIsCutToACharactersLongest) {
  const std::string whole(32, 'N');
  const std::string cut = whole + "\u2026";
  const std::string overlong(2000, 'N');
  // Every row held at once: a row's reading is kept by the row.
  const droid::JSONObject rows[] = {Json::obj("id", "p", "kind", "player", "name", whole),
                                    Json::obj("id", "q", "kind", "player", "name", overlong),
                                    Json::obj("id", "m", "kind", "monster", "name", overlong)};
  EXPECT_EQ(one(rows[0]).name, whole);
  EXPECT_EQ(one(rows[1]).name, cut);
  EXPECT_EQ(one(rows[2]).name, cut);
  auto npcs = droid::JSONArray();
  npcs.put(Json::obj("id", "sage", "name", overlong));
  npcs.put(Json::obj("id", "guard", "name", whole));
  translated->setDisplayCatalog(Json::obj("npcs", npcs));
  const auto names = WorldViewProbe::displayNames(*translated);
  EXPECT_EQ(names->names.at("npcs/sage"), cut);
  EXPECT_EQ(names->names.at("npcs/guard"), whole);
}

TEST_F(WorldLabels, PlayerSkulls) {
  EXPECT_EQ(one(Json::obj("id", "p", "kind", "player", "skull", "red")).skull, "red");
  EXPECT_EQ(one(Json::obj("id", "p", "kind", "player", "skull", "", "yellowSkull", true)).skull,
            "yellow");
  // A colour outside the list draws no skull and does not end the frame.
  EXPECT_EQ(one(Json::obj("id", "p", "kind", "player", "skull", "green")).skull, "");
  EXPECT_EQ(one(Json::obj("id", "m", "kind", "monster", "skull", "red")).skull, "");
}

TEST_F(WorldLabels, Pets) {
  std::vector<WorldViewProbe::Label> labels;
  WorldViewProbe::label(*translated,
                        Json::obj("id", "pet1", "kind", "pet", "name", "Bolt", "hp", 4), 1, 2,
                        false, labels);
  WorldViewProbe::label(*translated, Json::obj("id", "pet2", "kind", "pet"), 1, 2, false, labels);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].kind, "pet");
  EXPECT_EQ(labels[0].name, "Bolt");
  EXPECT_EQ(labels[0].hp, 0);
  EXPECT_EQ(labels[0].maxHp, 0);
}

TEST_F(WorldLabels, DisplayCatalog) {
  // The constructor built the table from the fixture catalogue.
  auto names = WorldViewProbe::displayNames(*translated);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->names.at("monsters/rat"), "Rato");
  EXPECT_EQ(names->names.at("npcs/guard"), "Guarda");
  EXPECT_EQ(names->levelShort, "Nv.");
  EXPECT_EQ(names->locale, droid::Locale("pt-BR"));
  EXPECT_EQ(translated->guildScene.masterTitle, "Mestre da guilda");

  activity->i18n->setLanguage("en");
  auto npcs = droid::JSONArray();
  npcs.put(Json::obj("id", "sage", "name", "Old"));
  npcs.put(Json::obj("id", "sage", "name", "New"));
  translated->setDisplayCatalog(Json::obj("npcs", npcs));
  names = WorldViewProbe::displayNames(*translated);
  EXPECT_EQ(names->names.size(), 1u);
  EXPECT_EQ(names->names.at("npcs/sage"), "New");
  EXPECT_EQ(names->levelShort, "Lv.");
  EXPECT_EQ(names->locale, droid::Locale("en"));
  EXPECT_EQ(translated->guildScene.masterTitle, "Guild master");

  // A nameless entry costs only itself: it is named by its id, one without
  // an id is left out, and the rest of the table is built.
  activity->i18n->setLanguage("es");
  auto monsters = droid::JSONArray();
  monsters.put(Json::obj("id", "bat"));
  monsters.put(Json::obj("name", "Sem id"));
  monsters.put(Json::obj("id", "rat", "name", "Rata"));
  translated->setDisplayCatalog(Json::obj("monsters", monsters));
  names = WorldViewProbe::displayNames(*translated);
  EXPECT_EQ(names->names.size(), 2u);
  EXPECT_EQ(names->names.at("monsters/bat"), "bat");
  EXPECT_EQ(names->names.at("monsters/rat"), "Rata");
  EXPECT_NE(translated->guildScene.masterTitle, "Guild master");
  activity->i18n->setLanguage("pt-BR");
}

// The activity's own world over the local world's catalogue, as the
// activity builds it on entering the world.
class ActivityWorldLabels : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The names, "Lv." and the titles in the player's language, as the
    // build's own updater translates them.
    activity->updater = store.install(activity->i18n);
    activity->setCatalog(droid::JSONObject(droid::Files::readString(
        droid::File(ORVEK_SOURCE_DIR "/tests/server/world/generated/catalog.json"))));
    activity->worldDocument = fixtureJson("world.json");
    // The player and one of the local world's rats, as the world sends it.
    droid::JSONObject s = state();
    s.put("entities",
          droid::JSONArray().put(Json::obj("id", "m1", "kind", "monster", "monsterId", "rato",
                                           "typeId", "rato", "level", 2, "name", "Rato", "x", 14,
                                           "y", 10, "floor", 7, "hp", 20, "maxHp", 20)));
    activity->snapshot = s;
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
    activity->worldView()->accept(s);
    ActivityTest::frame();  // the world view is laid out in its window
  }

  // The font cells on the rat's name line of the next frame, left to right.
  std::vector<std::pair<float, float>> ratLine(const std::string& text) {
    WorldView& view = *activity->worldView();
    hostQuads.clear();
    view.frame(*backend, hostQuads, 1280, 720, now());
    const auto rat =
        std::find_if(WorldViewProbe::labels(view).begin(), WorldViewProbe::labels(view).end(),
                     [](const WorldViewProbe::Label& l) { return l.typeId == "rato"; });
    if (rat == WorldViewProbe::labels(view).end()) return {};
    NativeNameRenderer& names = *WorldViewProbe::nameRenderer(view);
    const float top = static_cast<float>(names.nameLine(*rat, text).nameTop);
    const float atlas = static_cast<float>(names.fontTexture()->id);
    std::vector<std::array<float, 3>> glyphs;
    for (int i = 0; i < WorldViewProbe::quadCount(view); ++i) {
      const float* q =
          WorldViewProbe::quads(view).data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
      if (q[0] == atlas && q[2] == top) glyphs.push_back({q[1], q[5], q[6]});
    }
    std::sort(glyphs.begin(), glyphs.end());
    std::vector<std::pair<float, float>> cells;
    for (const auto& g : glyphs) cells.emplace_back(g[1], g[2]);
    return cells;
  }
  // The font cells of the text's inked glyphs.
  std::vector<std::pair<float, float>> cellsOf(const std::string& text) {
    const NameFont& font = WorldViewProbe::nameRenderer(*activity->worldView())->bitmapFont();
    std::vector<std::pair<float, float>> cells;
    for (int c : NameFont::cp1252(text)) {
      if (c == 32 || font.widths[static_cast<size_t>(c)] <= 0) continue;
      cells.emplace_back(static_cast<float>(font.sourceX(c)), static_cast<float>(font.sourceY(c)));
    }
    return cells;
  }
};

TEST_F(ActivityWorldLabels, AMonsterWithoutANameShowsItsId) {
  // The catalogue arrives again with the rat's entry nameless: the names
  // over the actors are made anew, the rat's from its id.
  droid::JSONObject catalog(droid::Files::readString(
      droid::File(ORVEK_SOURCE_DIR "/tests/server/world/generated/catalog.json")));
  for (droid::JSONObject monster : Json::list(catalog.getJSONArray("monsters"))) {
    if (monster.optString("id") == "rato") monster.remove("name");
  }
  activity->setCatalog(catalog);
  activity->worldView()->setDisplayCatalog(activity->catalog);
  const std::string shown = "rato \u00b7 Nv. 2";
  EXPECT_EQ(ratLine(shown), cellsOf(shown));
  EXPECT_EQ(WorldViewProbe::displayNames(*activity->worldView())->names.at("monsters/rato"),
            "rato");
}

TEST_F(ActivityWorldLabels, PlayersWearTheirTitlesAndABadOneWearsNone) {
  const auto look = Json::obj("character", 2, "hue", 0, "saturation", 100, "brightness", 100);
  const auto someone = [&](const std::string& id, int x, const droid::Obj& group) {
    return Json::obj("id", id, "kind", "player", "name", "Nome", "x", x, "y", 12, "floor", 7, "hp",
                     5, "maxHp", 5, "wardrobe", look, "staffGroup", group, "originTitle", true);
  };
  droid::JSONObject s = state();
  droid::JSONObject own = s.getJSONObject("player");
  own.put("staffGroup", 1);
  own.put("originTitle", droid::JSONObject(R"({"owned": true, "active": true,
      "bonus": {"attack": 1, "drop": 2, "experience": 3}})"));
  s.put("entities", droid::JSONArray().put(someone("gm", 6, 4)).put(someone("bad", 14, 9)));
  activity->snapshot = s;
  WorldView& view = *activity->worldView();
  view.accept(s);

  const std::string logPath = droid::detail::dataDir() + "/logs/orvek-devizu.log";
  const auto logged = [&] {
    std::ifstream log(logPath);
    int said = 0;
    for (std::string line; std::getline(log, line);)
      said += line.find("Grupo de staff desconhecido: 9 (bad)") != std::string::npos;
    return said;
  };
  const int before = logged();
  for (int i = 0; i < 5; ++i) {
    hostQuads.clear();
    view.frame(*backend, hostQuads, 1280, 720, now() + 16 * i);
  }
  EXPECT_EQ(logged(), before + 1);

  // The title lines drawn over each player: rows of single font columns.
  const float atlas = static_cast<float>(WorldViewProbe::nameRenderer(view)->fontTexture()->id);
  const auto titleRows = [&](const std::string& id) {
    const auto label =
        std::find_if(WorldViewProbe::labels(view).begin(), WorldViewProbe::labels(view).end(),
                     [&](const WorldViewProbe::Label& l) { return l.id == id; });
    EXPECT_NE(label, WorldViewProbe::labels(view).end()) << id;
    if (label == WorldViewProbe::labels(view).end()) return std::vector<float>();
    std::vector<float> rows;
    for (int i = 0; i < WorldViewProbe::quadCount(view); ++i) {
      const float* q =
          WorldViewProbe::quads(view).data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
      if (q[0] == atlas && q[7] == 1 && std::abs(q[1] - label->x) < 120 &&
          std::find(rows.begin(), rows.end(), q[2]) == rows.end())
        rows.push_back(q[2]);
    }
    return rows;
  };
  struct Row {
    const char* id;
    int group;
    bool origin;
    size_t lines;
  };
  for (const Row& row : {Row{"gm", 4, true, 2}, Row{"bad", 0, false, 0}, Row{"p1", 1, true, 1}}) {
    SCOPED_TRACE(row.id);
    const auto label =
        std::find_if(WorldViewProbe::labels(view).begin(), WorldViewProbe::labels(view).end(),
                     [&](const WorldViewProbe::Label& l) { return l.id == row.id; });
    ASSERT_NE(label, WorldViewProbe::labels(view).end());
    EXPECT_EQ(label->staffGroup, row.group);
    EXPECT_EQ(label->originTitle, row.origin);
    EXPECT_EQ(titleRows(row.id).size(), row.lines);
  }
}

TEST_F(ActivityWorldLabels, BadStaffGroupsAreToldOnceForAllRowsWithTheValueCut) {
  const auto look = Json::obj("character", 2, "hue", 0, "saturation", 100, "brightness", 100);
  droid::JSONObject s = state();
  s.getJSONObject("player").put("staffGroup", 1);
  droid::JSONArray rows;
  for (int i = 0; i < 300; ++i) {
    droid::JSONObject row =
        Json::obj("id", "r" + std::to_string(i), "kind", "player", "name", "N", "x", 6 + i % 9, "y",
                  12, "floor", 7, "hp", 5, "maxHp", 5, "wardrobe", look);
    // Most carry none; some a long text.
    if (i % 3 == 0) row.put("staffGroup", std::string(65536, 'g'));
    rows.put(row);
  }
  s.put("entities", rows);
  activity->snapshot = s;
  WorldView& view = *activity->worldView();
  WorldViewProbe::unknownLogged(view).clear();
  view.accept(s);
  for (int i = 0; i < 3; ++i) {
    hostQuads.clear();
    view.frame(*backend, hostQuads, 1280, 720, now() + 16 * i);
  }
  // One kind for every such row: the budget of kinds is not spent on
  // ordinary rows.
  EXPECT_EQ(WorldViewProbe::unknownLogged(view).count("titles"), 1u);
  EXPECT_LT(WorldViewProbe::unknownLogged(view).size(), 8u);
}

TEST_F(ActivityWorldLabels, ALanguageSwitchRenamesTheCreaturesOnTheNextFrame) {
  struct Row {
    const char* language;
    const char* rat;
    const char* master;
  };
  for (const Row& row : {Row{"pt-BR", "Rato \u00b7 Nv. 2", "Mestre da guilda"},
                         Row{"en", "Rat \u00b7 Lv. 2", "Guild master"},
                         Row{"es", "Rata \u00b7 Nv. 2", "Maestro del gremio"}}) {
    SCOPED_TRACE(row.language);
    activity->changeLanguage(row.language);
    const auto drawn = ratLine(row.rat);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, cellsOf(row.rat));
    EXPECT_EQ(activity->worldView()->guildScene.masterTitle, row.master);
  }
}

// The rat's label is kept from frame to frame with what was measured of its
// name: each frame places and draws the name that the language, the row and
// the scale give it now.
TEST_F(ActivityWorldLabels, AKeptLabelsMeasureFollowsTheLanguageTheRowAndTheScale) {
  WorldView& view = *activity->worldView();
  const NameFont& font = WorldViewProbe::nameRenderer(view)->bitmapFont();
  const auto rat = [&]() -> const WorldViewProbe::Label* {
    for (const WorldViewProbe::Label& l : WorldViewProbe::labels(view))
      if (l.typeId == "rato") return &l;
    return nullptr;
  };
  // The width of the area the frame placed the rat's label in.
  const auto placedWidth = [&](int scale) -> float {
    const WorldViewProbe::Label* label = rat();
    if (label == nullptr) return -1;
    for (const NativeNameRenderer::Area& a : WorldViewProbe::nameRenderer(view)->placedAreas_)
      if (std::abs((a[0] + a[2]) / 2 - label->x) <= static_cast<float>(scale) && a[1] < label->y &&
          label->y < a[3])
        return a[2] - a[0];
    return -1;
  };
  struct Row {
    const char* language;
    int step, level, scale;
    const char* shown;
  };
  int level = 2;
  for (const Row& row :
       {Row{"pt-BR", 2, 2, 2, "Rato \u00b7 Nv. 2"}, Row{"en", 2, 2, 2, "Rat \u00b7 Lv. 2"},
        Row{"en", 1, 2, 3, "Rat \u00b7 Lv. 2"}, Row{"es", 1, 3, 3, "Rata \u00b7 Nv. 3"},
        Row{"pt-BR", 2, 3, 2, "Rato \u00b7 Nv. 3"}}) {
    SCOPED_TRACE(row.shown);
    activity->changeLanguage(row.language);
    view.cameraStep = row.step;
    if (row.level != level) {
      // A state that brings the rat with a new level: a new row.
      droid::JSONObject s = state();
      s.put("entities",
            droid::JSONArray().put(Json::obj("id", "m1", "kind", "monster", "monsterId", "rato",
                                             "typeId", "rato", "level", row.level, "name", "Rato",
                                             "x", 14, "y", 10, "floor", 7, "hp", 20, "maxHp", 20)));
      view.accept(s);
      level = row.level;
    }
    const std::vector<int> codes = NameFont::cp1252(row.shown);
    ASSERT_GT(font.width(codes), 31);
    // The frame after the change and the one after it, which copies the
    // kept label.
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      EXPECT_EQ(ratLine(row.shown), cellsOf(row.shown));
      EXPECT_EQ(placedWidth(row.scale), static_cast<float>(font.width(codes) * row.scale));
      ASSERT_NE(rat(), nullptr);
      EXPECT_NE(rat()->keptVersion, 0u);
      EXPECT_NE(rat()->measure, nullptr);
    }
  }
}

}  // namespace
}  // namespace orvek::test
