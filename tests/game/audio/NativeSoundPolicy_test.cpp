/*
 * Checks which cue names NativeSoundPolicy picks, without playing anything. Single events go
 * through combat, whole game states through accept, and commands and feedback through static
 * functions that need no policy object. A policy remembers what it has already sounded, so the
 * tests build a new one wherever earlier events must not count, and keep the same one to show that
 * repeats are silent.
 */
#include "game/audio/NativeSoundPolicy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvek {
namespace {

using Cues = std::vector<std::string>;

// The rune "sd" maps to a cue of a different name, so a result of "sudden_death" can only have
// come from this table.
NativeSoundPolicy policy() {
  return NativeSoundPolicy(
      droid::JSONObject(R"({"casts":{"mage.fireball":"fireball"},"runes":{"sd":"sudden_death"}})"));
}

const droid::JSONObject kPlayer(R"({"id":"me","equipment":{"weapon":""}})");
const droid::JSONObject kArmed(R"({"id":"me","equipment":{"weapon":"sword1"}})");

// Uses a new policy for each event, so no case is silenced by one before it.
std::string combatCue(const std::string& event, const droid::JSONObject& player = kPlayer) {
  NativeSoundPolicy p = policy();
  return p.combat(droid::JSONObject(event), player);
}

TEST(NativeSoundPolicy, CombatCues) {
  struct Case {
    const char* event;
    const char* cue;
  };
  // A rune is looked up by the last part of its id: "$rune:x:y:sd" gives "sd" and so
  // "sudden_death". Death and level cues sound only for the player "me". Damage by a monster
  // follows the element, with "simple_attack" when there is none; damage by "$basic" follows the
  // class named in the id. Damage by a named skill stays silent, though its cast has a cue.
  const Case cases[] = {
      {R"({"type":"cast","skillId":"$rune:x:y:sd"})", "sudden_death"},
      {R"({"type":"cast","skillId":"$rune:nope"})", ""},
      {R"({"type":"cast","skillId":"mage.fireball"})", "fireball"},
      {R"({"type":"miss"})", "no_hit"},
      {R"({"type":"death","targetId":"me"})", "death"},
      {R"({"type":"death","targetId":"rat"})", ""},
      {R"({"type":"immune"})", "block"},
      {R"({"type":"level_up","sourceId":"me"})", "level_up"},
      {R"({"type":"training_level","sourceId":"other"})", ""},
      {R"({"type":"grenade_end","skillId":"archer.divine_grenade"})", "explosion_rune"},
      {R"({"type":"grenade_end","skillId":"archer.grenade"})", ""},
      {R"({"type":"heal"})", ""},
      {R"({"type":"damage","skillId":"$basic:guerreiro:","periodic":true})", ""},
      {R"({"type":"damage","skillId":"mage.fireball"})", ""},
      {R"({"type":"damage","skillId":"$monster:rat","element":"ice"})", "frost"},
      {R"({"type":"damage","skillId":"$monster:rat","element":"shadow"})", "mort"},
      {R"({"type":"damage","skillId":"$monster:rat"})", "simple_attack"},
      {R"({"type":"damage","skillId":"$basic::"})", "simple_attack"},
      {R"({"type":"damage","skillId":"$basic:mago:magic","sourceId":"me"})", "fist_attack"},
      {R"({"type":"damage","skillId":"$basic:mago:magic","sourceId":"x"})", "wand_attack"},
      {R"({"type":"damage","skillId":"$basic:arqueiro:bow","sourceId":"x"})", "distance_attack"},
      {R"({"type":"damage","skillId":"$basic:guerreiro:","sourceId":"x"})", "weapon_attack"},
  };
  for (const Case& c : cases) EXPECT_EQ(combatCue(c.event), c.cue) << c.event;
  // The same strike gave "fist_attack" with kPlayer above: for the player's own strikes the
  // equipped weapon decides, while strikes by "x" do not look at it.
  EXPECT_EQ(combatCue(R"({"type":"damage","skillId":"$basic:mago:magic","sourceId":"me"})", kArmed),
            "wand_attack");
}

TEST(NativeSoundPolicy, OneStrikeOnTwoTargetsSoundsOnce) {
  NativeSoundPolicy p = policy();
  // Both calls carry execution 7 and so count as one strike, which sounds for the first target
  // only.
  const droid::JSONObject strike(
      R"({"type":"damage","skillId":"$basic:guerreiro:","sourceId":"x","execution":7})");
  EXPECT_EQ(p.combat(strike, kPlayer), "weapon_attack");
  EXPECT_EQ(p.combat(strike, kPlayer), "");
  // Execution 0 does not tie events together, so each of these sounds.
  const droid::JSONObject plain(
      R"({"type":"damage","skillId":"$basic:guerreiro:","sourceId":"x","execution":0})");
  EXPECT_EQ(p.combat(plain, kPlayer), "weapon_attack");
  EXPECT_EQ(p.combat(plain, kPlayer), "weapon_attack");
}

TEST(NativeSoundPolicy, EachThingInTheStateSoundsOnce) {
  // Five of the eight entries give a cue, in the order combat events, effects, messages. The
  // "slow" effect, the player's own message and the guild message give none.
  const droid::JSONObject state(R"({
    "player":{"id":"me"},
    "combatEvents":[{"id":"c1","type":"miss"},{"id":"c2","type":"block"}],
    "effects":[{"id":"e1","type":"health"},{"id":"e2","type":"food"},{"id":"e3","type":"slow"}],
    "social":{"selfId":"me","messages":[
      {"id":"m1","channel":"private","senderId":"you"},
      {"id":"m2","channel":"private","senderId":"me"},
      {"id":"m3","channel":"guild","senderId":"you"}]}})");
  NativeSoundPolicy p = policy();
  EXPECT_EQ(p.accept(state, false),
            (Cues{"no_hit", "block", "health_potion", "eating", "Private_Message"}));
  EXPECT_EQ(p.accept(state, false), Cues{});
  // The player's own message and the guild message: one recorded, one not.
  EXPECT_EQ(std::count(p.seenKeys.begin(), p.seenKeys.end(), "pm:m2"), 1);
  EXPECT_EQ(std::count(p.seenKeys.begin(), p.seenKeys.end(), "pm:m3"), 0);

  NativeSoundPolicy fresh = policy();
  // With true as the second argument the state is recorded but gives no cues, so the same state
  // stays silent in the next call as well.
  EXPECT_EQ(fresh.accept(state, true), Cues{});
  EXPECT_EQ(fresh.accept(state, false), Cues{});
}

TEST(NativeSoundPolicy, TheOldestKeyIsForgottenPastTheBound) {
  NativeSoundPolicy p = policy();
  // The loop includes the bound itself, so it adds one key more than the policy keeps, and "k0"
  // drops out.
  for (size_t i = 0; i <= NativeSoundPolicy::kRemembered; ++i) {
    ASSERT_TRUE(p.first("k" + std::to_string(i)));
  }
  EXPECT_EQ(p.seenKeys.size(), NativeSoundPolicy::kRemembered);
  // "k1" has to be asked first. It is still known, so asking adds nothing, whereas asking for "k0"
  // records it anew and would push out "k1", by then the oldest.
  EXPECT_FALSE(p.first("k1"));
  EXPECT_TRUE(p.first("k0"));
}

TEST(NativeSoundPolicy, CommandAndFeedbackCues) {
  EXPECT_EQ(NativeSoundPolicy::command("respawn"), "teleport");
  EXPECT_EQ(NativeSoundPolicy::command("huntClaim"), "expedition_complete");
  EXPECT_EQ(NativeSoundPolicy::command("move"), "");
  const droid::JSONObject loot(R"({"type":"loot"})");
  const droid::JSONObject other(R"({"type":"chat"})");
  // An error outranks the key: even "feedback.upgrade_ok" gives "fail" here.
  EXPECT_EQ(NativeSoundPolicy::feedback(
                other, droid::JSONObject(R"({"error":true,"key":"feedback.upgrade_ok"})")),
            "fail");
  // Without a key the type of the first object decides, and only "loot" has a cue here. With one,
  // the key decides, and an unknown key is silent.
  EXPECT_EQ(NativeSoundPolicy::feedback(loot, droid::JSONObject("{}")), "loot_enhanced");
  EXPECT_EQ(NativeSoundPolicy::feedback(other, droid::JSONObject("{}")), "");
  EXPECT_EQ(
      NativeSoundPolicy::feedback(other, droid::JSONObject(R"({"key":"feedback.depot_withdraw"})")),
      "depot");
  EXPECT_EQ(NativeSoundPolicy::feedback(other, droid::JSONObject(R"({"key":"feedback.x"})")), "");
}

}  // namespace
}  // namespace orvek
