// Item use and casting on the real game activity: the order of the use
// rules, their notices, armed ground targets, hotkey slots and the reads the
// HUD and windows share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/Json.h"
#include "game/input/command_fixture.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Each test sets the player and the entities through player(), then asks activity->commands() for
// a decision or an action and reads the outcome from a returned value, areaSelection or notice().
// In most tests no socket is set, so an action that gets as far as being sent shows the waiting
// notice instead; only the local world test sees the action itself.
class ItemUse : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The three classes differ on purpose: mago and fraco carry the same passive at different
    // strengths, and deus lists its skills under allAbilities instead of abilities. The support
    // skill "nada" has no entry in skills, so a lookup of it must come back empty.
    setup.catalog = JSONObject(R"({
      "classes": [{"id": "mago", "passives": [{"kind": "arcaneConcentration", "magnitude": 0.25}],
                   "abilities": [{"id": "a1"}], "supportSkills": {"heal": "cura", "speed": "nada"}},
                  {"id": "fraco", "passives": [{"kind": "arcaneConcentration", "magnitude": 0.1}]},
                  {"id": "deus", "allAbilities": [{"id": "g1"}, {"id": "g2"}]}],
      "skills": [{"id": "cura"}, {"id": "chao", "targetType": "ground"},
                 {"id": "alto", "requiredLevel": 30}]})");
  }
  // The player at (10, 10) on floor 7 with these keys and entities.
  void player(const std::string& keys, const std::string& entities = "") {
    // Extra keys go after the defaults, and the cases rely on the later duplicate winning:
    // "level": 9 has to replace the 20 written before it. With no extra keys the comma is left out
    // too, or the JSON would end in a dangling one.
    state(R"({"x": 10, "y": 10, "floor": 7, "level": 20, "classId": "mago", "mp": 100,
              "maxMp": 100, "hp": 50, "maxHp": 100)" +
              (keys.empty() ? "" : ", " + keys) + "}",
          R"("entities": [)" + entities + "]");
  }
};

// Most rows break more than one rule, so the expected reason fixes the order as well as the rule.
// Moving a check inside itemUseBlock can therefore fail a row whose own rule is unchanged.
TEST_F(ItemUse, TheFirstRuleThatAppliesDecides) {
  const std::string rune = R"("kind": "rune", "id": "r")";
  // Seven columns and three rows from the player at (10, 10), on the same floor: the furthest
  // column still in range, as the row with x 18 shows.
  const std::string enemy =
      R"({"kind": "monster", "id": "e", "hp": 5, "floor": 7, "x": 17, "y": 13})";
  struct Case {
    const char* name;
    std::string player, item, entities, target;
    // Handed to itemUseBlock as the remaining cooldown. Above zero it blocks runes and consumables
    // with reason 4, even at 0.5, while the equipment row passes with 5.
    double cooldown;
    // Zero means nothing blocks the use; other values name the rule that stopped it, and
    // itemUseNotice takes the same numbers.
    uint32_t reason;
  };
  // Some rows need their sums. Mana: 50 less a quarter is 37.5, which 40 mp covers, but less a
  // tenth it is 45, which gives reason 5. Food: a plain item adds 180 seconds up to a limit of
  // 1200, so 1020 just fits and 1100 would reach 1280. A value of 5000 counts as 1200 and still
  // fits an unfed player; -3 counts as 1, which is too much at 1200. Unknown hp or mp (null)
  // doesn't block.
  const std::vector<Case> cases = {
      {"dead first", R"("dead": true, "level": 1)", R"("requiredLevel": 10)", "", "", 0, 9},
      {"level", R"("level": 9)", rune + R"(, "requiredLevel": 10)", "", "", 0, 1},
      {"god meets everything", R"("level": 9, "god": true, "protectionZone": true,
        "statuses": [{"type": "Atordoamento"}], "mp": 0)",
       rune + R"(, "requiredLevel": 10, "mana": 50, "area": {"cells": [1, 2]})", "", "", 0, 0},
      {"god still cools down", R"("god": true)", rune, "", "", 1, 4},
      {"class", "", R"("classes": ["guerreiro", "arqueiro"])", "", "", 0, 2},
      {"training", R"("trainedSkills": {"magic": {"level": 3}})",
       R"("requiredTraining": [{"skill": "magic", "level": 3}, {"skill": "shield", "level": 1}])",
       "", "", 0, 3},
      {"silence before stun", R"("statuses": [{"type": "Silêncio"}, {"type": "Atordoamento"}])",
       rune, "", "", 1, 11},
      {"stun", R"("statuses": [{"type": "Atordoamento"}])", rune, "", "", 0, 10},
      {"rune cooling", "", rune, "", "", 0.5, 4},
      {"arcane concentration 0.25", R"("mp": 40, "statuses": [])",
       rune + R"(, "mana": 50, "area": {"cells": [1, 2]})", "", "", 0, 0},
      {"arcane concentration 0.1", R"("mp": 40, "classId": "fraco")", rune + R"(, "mana": 50)", "",
       "", 0, 5},
      {"no mana known", R"("mp": null)", rune + R"(, "mana": 50, "behavior": "wall")", "", "", 0,
       0},
      {"wall skips the zone", R"("protectionZone": true)", rune + R"(, "behavior": "wall")", "", "",
       0, 0},
      {"protection zone", R"("protectionZone": true)", rune, "", "", 0, 12},
      {"no target", "", rune, "", "", 0, 13},
      {"in range at dx 7, dy 3", "", rune, enemy, "e", 0, 0},
      {"dx 8", "", rune, R"({"kind": "monster", "id": "e", "hp": 5, "floor": 7, "x": 18, "y": 10})",
       "e", 0, 14},
      {"another floor", "", rune,
       R"({"kind": "monster", "id": "e", "hp": 5, "floor": 8, "x": 10, "y": 10})", "e", 0, 14},
      {"allied is no enemy", "", rune,
       R"({"kind": "player", "id": "f", "hp": 5, "floor": 7, "x": 11, "y": 10, "allied": true})",
       "f", 0, 13},
      {"consumable cooling", "", R"("kind": "consumable")", "", "", 2, 4},
      {"health full", R"("hp": 100)", R"("kind": "consumable", "use": "health")", "", "", 0, 6},
      {"health missing", R"("hp": null)", R"("kind": "consumable", "use": "health")", "", "", 0, 0},
      {"mana full", "", R"("kind": "consumable", "use": "mana")", "", "", 0, 7},
      {"food overfills", R"("fedSeconds": 1100)", R"("kind": "consumable", "use": "food")", "", "",
       0, 8},
      {"food fills exactly", R"("fedSeconds": 1020)", R"("kind": "consumable", "use": "food")", "",
       "", 0, 0},
      {"food adds at most 1200", "", R"("kind": "consumable", "use": "food", "fedSeconds": 5000)",
       "", "", 0, 0},
      {"food adds at least 1", R"("fedSeconds": 1200)",
       R"("kind": "consumable", "use": "food", "fedSeconds": -3)", "", "", 0, 8},
      {"equipment", "", R"("kind": "equipment")", "", "", 5, 0},
  };
  for (const Case& c : cases) {
    player(c.player, c.entities);
    // Set on every pass, also when empty, so that a target from an earlier row can't satisfy a
    // later one that expects reason 13.
    activity->targetId = c.target;
    const auto block =
        activity->commands().itemUseBlock(JSONObject("{" + c.item + "}"), c.cooldown);
    EXPECT_EQ(block.reason, c.reason) << c.name;
  }
  player(R"("level": 9, "trainedSkills": {"magic": {"level": 3}})");
  // itemRequirement is asked directly because its result also carries the figure that was missed:
  // the level asked for, 10, and not the player's 9.
  const auto level = activity->commands().itemRequirement(JSONObject(R"({"requiredLevel": 10})"),
                                                          activity->player());
  EXPECT_EQ(level.level, 10);
  player("");
  const auto training = activity->commands().itemRequirement(
      JSONObject(R"({"requiredTraining": [{"skill": "magic", "level": 4}]})"), activity->player());
  // For training the result holds the reason, the level the item demands and the skill it
  // concerns.
  EXPECT_EQ(training.reason, 3u);
  EXPECT_EQ(training.level, 4);
  EXPECT_EQ(training.skill, "magic");
  // The player is a mago here, so the class list alone decides between these two calls.
  EXPECT_TRUE(activity->commands().mayUse(JSONObject(R"({"classes": ["mago"]})")));
  EXPECT_FALSE(activity->commands().mayUse(JSONObject(R"({"classes": ["deus"]})")));
}

// Blocks are written by hand as reason, level and skill, so the wording is tested apart from the
// rules that would produce them.
TEST_F(ItemUse, NoticesOfTheBlocks) {
  const JSONObject item(R"({"kind": "rune", "classes": ["mago", "fraco"]})");
  // The fixture's classes have no names. The class notice joins the display names of the item's
  // classes with " / ", so both are put into the live catalogue first.
  activity->catalog.getJSONArray("classes").getJSONObject(0).put("name", "Mago");
  activity->catalog.getJSONArray("classes").getJSONObject(1).put("name", "Aprendiz");
  activity->commands().itemUseNotice(item, {1, 10, ""});
  EXPECT_EQ(notice(), "error:" + activity->t("hotkey.requires_level", std::string("10")));
  activity->commands().itemUseNotice(item, {2, 0, ""});
  EXPECT_EQ(notice(),
            "error:" + activity->t("hotkey.requires_class", std::string("Mago / Aprendiz")));
  activity->commands().itemUseNotice(item, {4, 0, ""});
  EXPECT_EQ(
      notice(),
      error("transport.server.d8bea941b6e81795177f4d40e15d9cb065571aa3fd9ac8a6de7fd809ef67341e"));
  activity->commands().itemUseNotice(item, {8, 0, ""});
  EXPECT_EQ(
      notice(),
      error("transport.server.bbffe448e8d8773a306f794f93b33d5b3e548287c40f156cba5f8e00ef074d0a"));
  // Neither no block (0) nor reason 15 says anything. The empty read also relies on notice()
  // giving each notice out once, as the error before it was already read.
  activity->commands().itemUseNotice(item, {0, 0, ""});
  activity->commands().itemUseNotice(item, {15, 0, ""});
  EXPECT_EQ(notice(), "");
  // A class the catalogue does not know is a data fault.
  EXPECT_THROW(activity->commands().itemUseNotice(JSONObject(R"({"classes": ["x"]})"), {2, 0, ""}),
               droid::JSONException);
}

TEST_F(ItemUse, AreaRunesWallsAndGroundSkillsArmAGroundTarget) {
  const JSONObject area(R"({"kind": "rune", "id": "chuva", "area": {"cells": [1, 2]}})");
  const JSONObject single(R"({"kind": "rune", "id": "raio"})");
  const JSONObject wall(R"({"kind": "rune", "id": "muro", "behavior": "wall"})");
  const std::string ally =
      R"({"kind": "player", "id": "f", "hp": 5, "floor": 7, "x": 11, "y": 10, "allied": true})";
  const std::string enemy =
      R"({"kind": "monster", "id": "e", "hp": 5, "floor": 7, "x": 11, "y": 10})";
  // An empty armed value means areaSelection must stay empty, either because the use was refused
  // or because it went straight to the target.
  struct Case {
    JSONObject item;
    std::string entities, target, armed, notice;
  };
  const std::string ground = info("main.skills.ground"), waiting = info("main.connection.waiting");
  // An area rune is armed unless an enemy is targeted; an ally doesn't count as one. A wall is
  // armed even with an enemy targeted, and a rune without an area can't be armed at all, so the
  // ally makes it fail.
  const std::vector<Case> cases = {
      {area, "", "", "rune:chuva", ground},
      {area, ally, "f", "rune:chuva", ground},
      {single, ally, "f", "", error("hotkey.rune_target")},
      {area, enemy, "e", "", waiting},  // sent at the enemy
      {wall, enemy, "e", "rune:muro", ground},
  };
  for (const Case& c : cases) {
    player("", c.entities);
    activity->targetId = c.target;
    // A selection armed by the previous row would otherwise pass for the result of this one.
    activity->commands().areaSelection.clear();
    bool replied = false;
    activity->commands().useItem(c.item, droid::Runnable([&] { replied = true; }));
    EXPECT_EQ(activity->commands().areaSelection, c.armed) << c.item.toString();
    EXPECT_EQ(notice(), c.notice) << c.item.toString();
    // The callback belongs to the reply. Arming, refusing and waiting for a connection all leave
    // it uncalled.
    EXPECT_FALSE(replied);
  }
  // Skills: unknown, too high, a ground skill (its bare id, the window stays).
  player("");
  activity->commands().cast(JSONObject());
  EXPECT_EQ(notice(), error("main.skills.unavailable"));
  // The player is level 20 and this skill asks for 30.
  activity->commands().cast(Json::find(Json::array(activity->catalog, "skills"), "alto"));
  EXPECT_EQ(notice(), "error:" + activity->t("main.skills.required_level", std::string("30")));
  activity->commands().cast(Json::find(Json::array(activity->catalog, "skills"), "chao"));
  // A rune is armed with the prefix "rune:", a skill without it, which keeps the two apart in the
  // one string.
  EXPECT_EQ(activity->commands().areaSelection, "chao");
  EXPECT_EQ(notice(), ground);
  // Cooldowns are keyed by skill id; two left on "cura" are enough to refuse the cast.
  player(R"("cooldowns": {"cura": 2})");
  activity->commands().cast(Json::find(Json::array(activity->catalog, "skills"), "cura"));
  EXPECT_EQ(
      notice(),
      error("transport.server.835834fd5d1551b3f593cc4821dcc8700562c919a2015296d415de6df87cc86d"));
}

TEST_F(ItemUse, SharedReads) {
  // An equipment slot may hold an object with an id, a bare string or a number. equippedItemId
  // returns text for each, and an empty string for a slot that isn't there.
  player(R"("equipment": {"weapon": {"id": "w1"}, "ring": "r7", "amulet": 12})");
  EXPECT_EQ(activity->commands().equippedItemId("weapon"), "w1");
  EXPECT_EQ(activity->commands().equippedItemId("ring"), "r7");
  EXPECT_EQ(activity->commands().equippedItemId("amulet"), "12");
  EXPECT_EQ(activity->commands().equippedItemId("boots"), "");
  std::vector<std::string> ids;
  for (const JSONObject& s : activity->commands().classSkills()) ids.push_back(s.optString("id"));
  // The class's own abilities come first, then the support skills the catalogue knows: "cura" is
  // added and "nada" is dropped.
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "cura"}));
  player(R"("classId": "deus")");
  EXPECT_EQ(activity->commands().classSkills().size(), 2u);
  for (const char* kind : {"service", "rune", "consumable"}) {
    EXPECT_TRUE(PlayerCommands::usable(Json::obj("kind", kind))) << kind;
  }
  EXPECT_FALSE(PlayerCommands::usable(Json::obj("kind", "equipment")));
  EXPECT_TRUE(
      PlayerCommands::areaRune(JSONObject(R"({"kind": "rune", "area": {"cells": [1, 2]}})")));
  // One cell isn't an area: it takes at least two before a rune counts as an area rune.
  EXPECT_FALSE(PlayerCommands::areaRune(JSONObject(R"({"kind": "rune", "area": {"cells": [1]}})")));
}

// The end of the service is sent only if the closed window was a service, no other service window
// has taken its place and no interaction is pending.
TEST_F(ItemUse, ClosingAServiceWindowEndsTheService) {
  struct Case {
    const char* closed;
    const char* open;  // the window open now
    int pending;
    bool sent;
  };
  // The inventory opened over a closed arena doesn't keep the service alive, but a bank opened
  // after the shop does. With interaction 4 pending nothing is sent either.
  const Case cases[] = {
      {"shop", "", 0, true},  {"arena", "inventory", 0, true}, {"shop", "bank", 0, false},
      {"shop", "", 4, false}, {"inventory", "", 0, false},
  };
  for (const Case& c : cases) {
    activity->windowKey = c.open;
    activity->commands().pendingInteraction = c.pending;
    activity->npcDismissed(c.closed);
    // Without a connection a sent action shows the wait.
    EXPECT_EQ(notice(), c.sent ? info("main.connection.waiting") : "") << c.closed << c.open;
  }
}

TEST_F(ItemUse, HotkeySlotsUseTheirPile) {
  // The pile exists but is used up, so finding the entry isn't enough: the quantity has to be
  // checked too.
  player(R"("inventory": [{"id": "p1", "baseId": "pocao", "kind": "consumable", "quantity": 0}],
            "equipment": {})");
  // An item slot stores "i:" and the baseId, not the id of one pile.
  activity->commands().slots[2] = "i:pocao";
  activity->commands().activateSlot(2);
  EXPECT_EQ(notice(), error("hotkey.empty_stack"));
  // No pile has this baseId; the player gets the same notice as for an emptied one.
  activity->commands().slots[3] = "i:nada";
  activity->commands().activateSlot(3);
  EXPECT_EQ(notice(), error("hotkey.empty_stack"));
  // Slots that do not exist, and a free slot, do nothing.
  for (const int index : {-1, 11, 12, 0}) {
    EXPECT_NO_THROW(activity->commands().activateSlot(index)) << index;
    EXPECT_EQ(notice(), "") << index;
  }
}

TEST_F(ItemUse, ASlotSendsUseToTheLocalWorld) {
  test::WorldSession world;
  activity->socket = world.socket;
  player(R"("inventory": [{"id": "p1", "baseId": "pocao_vida", "kind": "consumable",
            "quantity": 2}], "equipment": {})");
  activity->commands().slots[8] = "i:pocao_vida";
  activity->commands().activateSlot(8);
  // Action ids count up by one, so a second action sent right after the slot's reveals the slot's
  // id as the one before it.
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  ASSERT_GT(id, 0);
  // The slot named the baseId, but the action must carry the id of the pile found for it, p1. With
  // no target chosen targetId is sent empty.
  EXPECT_EQ(Json::object(world.action(id), "action").toString(),
            R"({"itemId":"p1","targetId":"","type":"use","language":"pt-BR","terrainKey":""})");
  // world is local to this test while the activity belongs to the fixture, so the activity lets go
  // of the socket before world is destroyed.
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
