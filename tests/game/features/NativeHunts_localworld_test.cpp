// The hunting contracts against the local world (tests/server/local_world.py):
// the hunts data it sends, a contract accepted through the window's own
// buttons, and its progress arriving with the states after a kill.
#include <gtest/gtest.h>

#include <string>

#include "droid/data/io.h"
#include "droid/view/buttons.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Plays one contract from the hunts view to its first counted kill over a session with the local
// world. Replies are fetched by the command id that each send returns and handed to the hunts
// window by hand, so the order matters: the catalogue is set and the world entered before the
// first command, and the contract is accepted before the attack. The socket is dropped last, while
// the session that serves it is still in scope.
class HuntsLocalWorld : public test::HuntsTest {};

TEST_F(HuntsLocalWorld, AnAcceptedContractCountsTheKillsOfItsSpecies) {
  test::WorldSession world;
  activity->setCatalog(JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/catalog.json"))));
  enterWorld(world);
  auto send = [&](const std::string& type, const JSONObject& body) {
    return activity->commands().actionAfter(type, body, droid::Runnable());
  };
  auto data = [&](int id) {
    return Json::object(Json::object(world.reply(id), "feature"), "data");
  };

  hunts().receive(data(send("socialView", Json::obj("view", "hunts"))));
  ASSERT_EQ(hunts().selected, "rato");
  ASSERT_EQ(hunts().stage, 1);
  auto* accept = dynamic_cast<droid::Button*>(textView(root(), activity->t("hunt.accept")));
  ASSERT_TRUE(accept && accept->isEnabled());
  accept->performClick();
  topText(activity->t("hunt.confirm"))->performClick();
  advance(0);
  // The accept went out from the confirmation's click, so its id is not returned here. Ids are
  // consecutive: the viewport command is sent to learn the next one, and one less is the accept's.
  // Another command sent in between would break this.
  hunts().receive(data(send("viewport", Json::obj("columns", 20, "rows", 15)) - 1));
  ASSERT_TRUE(hunts().tracking);
  EXPECT_EQ(hunts().progressText->text.toString(), "0 / 2");

  // Beside the rat m2 (14, 12), then at it until it falls.
  send("move", Json::obj("x", 13, "y", 12));
  // The attack waits for a state with the player on (13, 12), one tile from the rat.
  world.until([](const JSONObject& s) {
    const JSONObject p = Json::object(s, "player");
    return p.optInt("x", 0) == 13 && p.optInt("y", 0) == 12;
  });
  send("attack", Json::obj("targetId", "m2"));
  const JSONObject killed = world.until(
      [](const JSONObject& s) { return Json::object(s, "huntProgress").optInt("rato", 0) >= 1; });
  // The state with the kill goes through the hand-out, without a new hunts message.
  MainActivityProbe::handOut(*activity, killed, JSONObject(), 0, 0);
  EXPECT_EQ(hunts().progressBar->getProgress(), 1);
  EXPECT_EQ(hunts().progressBar->getMax(), 2);
  EXPECT_EQ(hunts().progressText->text.toString(), "1 / 2");
  EXPECT_FALSE(hunts().claimButton->isEnabled());
  leaveWorld();
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
