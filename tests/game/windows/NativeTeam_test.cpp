// The party window through the real activity: what it shows for the
// snapshot, what its buttons send to the local world
// (tests/server/local_world.py), read from the world's log, and another
// player's invitation waiting there for the accept.
#include "game/windows/NativeTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/view/buttons.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/features/hunts_fixture.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/local_world_session.h"
#include "game/net/GameSocket.h"
#include "game/social/PartyInvitations.h"

namespace orvek {
namespace {

using droid::JSONObject;

class TeamTest : public test::HuntsTest {
 protected:
  void open(const std::string& state) {
    snapshot(state);
    activity->team();
    settle();
  }
  // The window's button captions, top to bottom.
  std::vector<std::string> captions() {
    std::vector<std::string> out;
    for (droid::View* v :
         all(root(), [](droid::View* v) { return dynamic_cast<droid::Button*>(v) != nullptr; })) {
      const std::string text = static_cast<droid::Button*>(v)->text.toString();
      if (!text.empty() && v->contentDescription != activity->t("main.window.close")) {
        out.push_back(text);
      }
    }
    return out;
  }
  droid::Button* captioned(const std::string& text, int nth = 0) {
    for (droid::View* v : all(root(), [&](droid::View* v) {
           auto* b = dynamic_cast<droid::Button*>(v);
           return b && b->text.toString() == text;
         })) {
      if (nth-- == 0) return static_cast<droid::Button*>(v);
    }
    return nullptr;
  }
};

TEST_F(TeamTest, TheWindowShowsTheSnapshot) {
  open(R"({"player": {"team": "", "pvp": false}})");
  EXPECT_EQ(activity->windowKey, "team");
  EXPECT_EQ(captions(),
            (std::vector<std::string>{activity->t("vip.title"), activity->t("main.party.pvp_on")}));

  open(R"({"player": {"team": "t1", "pvp": true},
           "party": {"members": [{"name": "Ana", "hp": 12.7, "maxHp": 1e300},
                                 {"id": "p-rui", "name": "Rui", "hp": "x"}]},
           "partyInvites": [{"name": "Bruna"}, {"name": "Caio"}],
           "entities": [{"kind": "player", "id": "p-bruna", "name": "Bruna"},
                        {"kind": "player", "id": "p-rui", "name": "Rui"},
                        {"kind": "monster", "id": "m1", "name": "Rato"}]})");
  EXPECT_TRUE(
      hasText(root(), activity->t("main.party.member", "Ana", "12", "9,223,372,036,854,775,807")));
  EXPECT_TRUE(hasText(root(), activity->t("main.party.member", "Rui", "0", "0")));
  // The answers reach the oldest invitation: it alone shows with them, the
  // others counted.
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitation", "Bruna")));
  EXPECT_FALSE(hasText(root(), activity->t("main.party.invitation", "Caio")));
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitations_more", "1")));
  const std::string accept = activity->t("main.party.accept");
  const std::string decline = activity->t("main.party.decline");
  // Rui is in the party already: no invitation for him.
  EXPECT_EQ(captions(), (std::vector<std::string>{activity->t("vip.title"), accept, decline,
                                                  activity->t("main.party.invite", "Bruna"),
                                                  activity->t("main.party.leave"),
                                                  activity->t("main.party.pvp_off")}));
  open(R"({"partyInvites": [{"name": "Caio"}]})");
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitation", "Caio")));
  EXPECT_FALSE(hasText(root(), activity->t("main.party.invitations_more", "0")));
  EXPECT_EQ(NativeTeam::health(JSONObject(R"({"hp": -1e300})"), "hp"),
            std::numeric_limits<long long>::min());
}

TEST_F(TeamTest, ManyMembersInvitationsAndPlayersShowTheFirstFewWithNamesCut) {
  const std::string longName(5000, 'N');
  std::string members, invites, entities;
  for (int i = 0; i < 5000; ++i) {
    const std::string n = i == 0 ? longName : "M" + std::to_string(i);
    members += std::string(i ? "," : "") + R"({"name": ")" + n + R"(", "hp": 1, "maxHp": 2})";
    invites += std::string(i ? "," : "") + R"({"name": "I)" + std::to_string(i) + R"("})";
    entities += std::string(i ? "," : "") + R"({"kind": "player", "id": "p)" + std::to_string(i) +
                R"(", "name": "P)" + std::to_string(i) + R"("})";
  }
  open(R"({"player": {"team": "t1"}, "party": {"members": [)" + members +
       R"(]}, "partyInvites": [)" + invites + R"(], "entities": [)" + entities + "]}");
  ASSERT_EQ(activity->windowKey, "team");
  const std::string cut = plaintext::cut(longName, plaintext::kNameUnits);
  EXPECT_TRUE(hasText(root(), activity->t("main.party.member", cut, "1", "2")));
  EXPECT_TRUE(hasText(root(), activity->t("main.party.member", "M9", "1", "2")));
  EXPECT_FALSE(hasText(root(), activity->t("main.party.member", "M10", "1", "2")));
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitation", "I0")));
  EXPECT_FALSE(hasText(root(), activity->t("main.party.invitation", "I1")));
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitations_more",
                                          std::to_string(PartyInvitations::kRead - 1))));
  EXPECT_TRUE(captioned(activity->t("main.party.invite", "P19")));
  EXPECT_FALSE(captioned(activity->t("main.party.invite", "P20")));
  // Friends, one invitation with two buttons, twenty players, leave, PvP.
  EXPECT_EQ(captions().size(), 1u + 2u + 20u + 2u);
}

TEST_F(TeamTest, TheHudsPartyButtonOpensTheWindow) {
  snapshot(R"({"player": {}})");
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  ASSERT_TRUE(NativeHudProbe::partyButton(*hud));
  NativeHudProbe::partyButton(*hud)->performClick();
  EXPECT_EQ(activity->windowKey, "team");
}

// Whatever it lists, the window stands at one place, width and scale, its
// friends button where it was; a long column scrolls.
TEST_F(TeamTest, TheWindowHoldsItsSizeAndItsFriendsButtonItsPlace) {
  const auto players = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      out += std::string(i ? "," : "") + R"({"kind": "player", "id": "p)" + std::to_string(i) +
             R"(", "name": "P)" + std::to_string(i) + "\"}";
    }
    return "[" + out + "]";
  };
  const char* two = R"([{"id": "p-a", "name": "Arlo"}, {"id": "p-b", "name": "Bruna"}])";
  const char* member = R"({"team": "t1"})";
  const char* members = R"({"members": [{"name": "Ana"}, {"name": "Rui"}]})";
  std::optional<droid::Rect> frame;
  std::optional<std::pair<int, int>> friends;
  // Every count of players to invite, with and without invitations and a party.
  for (int n = 0; n <= 20; ++n) {
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(testing::Message() << n << " players, case " << kind);
      std::string state = R"({"entities": )" + players(n);
      if (kind == 1) state += std::string(R"(, "partyInvites": )") + two;
      if (kind == 2) state += std::string(R"(, "player": )") + member + R"(, "party": )" + members;
      open(state + "}");
      ASSERT_TRUE(activity->openDialog);
      const droid::Rect now = activity->openDialog->getWindow()->hostWindow->frame;
      droid::Button* button = captioned(activity->t("vip.title"));
      ASSERT_NE(button, nullptr);
      int at[2] = {0, 0};
      button->getLocationOnScreen(at);
      if (!frame) {
        frame = now;
        friends = {at[0], at[1]};
      }
      EXPECT_EQ((std::pair<int, int>{now.left, now.right}),
                (std::pair<int, int>{frame->left, frame->right}));
      EXPECT_EQ((std::pair<int, int>{now.top, now.bottom}),
                (std::pair<int, int>{frame->top, frame->bottom}));
      EXPECT_EQ((std::pair<int, int>{at[0], at[1]}), *friends);
      activity->closeDialog();
      settle();
    }
  }
}

// The open window follows what it shows: a player who joined is a member
// and no longer offered an invitation, an invitation that went takes its
// buttons along; a state that changes nothing it shows leaves it alone.
TEST_F(TeamTest, TheOpenWindowFollowsThePartyItShows) {
  enterWorld();
  const std::string inSight = R"("entities": [{"kind": "player", "id": "p-bruna", "name": "Bruna",
                                               "x": 1}])";
  open(R"({"player": {"team": ""}, "partyInvites": [{"id": "p-ivo", "name": "Ivo"}], )" + inSight +
       "}");
  ASSERT_TRUE(captioned(activity->t("main.party.invite", "Bruna")));
  ASSERT_TRUE(captioned(activity->t("main.party.accept")));
  const auto handOut = [&](const std::string& state) {
    const JSONObject next(state);
    MainActivityProbe::handOut(*activity, next, Json::obj("state", next), 0, 0);
    settle();
  };
  handOut(R"({"player": {"team": "t1"},
              "party": {"members": [{"id": "c1", "name": "Ana", "hp": 5, "maxHp": 9},
                                    {"id": "p-bruna", "name": "Bruna", "hp": 7, "maxHp": 9}]},
              "entities": [{"kind": "player", "id": "p-bruna", "name": "Bruna", "x": 1}]})");
  ASSERT_EQ(activity->windowKey, "team");
  EXPECT_TRUE(hasText(root(), activity->t("main.party.member", "Bruna", "7", "9")));
  EXPECT_EQ(captions(),
            (std::vector<std::string>{activity->t("vip.title"), activity->t("main.party.leave"),
                                      activity->t("main.party.pvp_on")}));
  // Bruna steps aside: nothing the window shows has changed.
  const droid::Dialog* built = activity->openDialog.get();
  handOut(R"({"player": {"team": "t1"},
              "party": {"members": [{"id": "c1", "name": "Ana", "hp": 5, "maxHp": 9},
                                    {"id": "p-bruna", "name": "Bruna", "hp": 7, "maxHp": 9}]},
              "entities": [{"kind": "player", "id": "p-bruna", "name": "Bruna", "x": 2}]})");
  EXPECT_EQ(activity->openDialog.get(), built);
  // Closed, it stays closed.
  activity->closeDialog();
  settle();
  handOut(R"({"player": {"team": ""}})");
  EXPECT_FALSE(activity->openDialog);
}

// The mark of the invitations that wait: on the party button, or on the
// shortcuts toggle while the row with the party button is folded away.
TEST_F(TeamTest, ThePartyMarkCountsTheWaitingInvitationsWhereItShows) {
  snapshot(R"({"player": {}})");
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  ASSERT_TRUE(NativeHudProbe::partyMark(*hud));
  const auto spot = [&](const std::shared_ptr<droid::View>& owner) {
    auto at = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(owner->getLayoutParams());
    // The top right corner, covering no more than half the button either way.
    const int size = hud->px(20), l = at->leftMargin, t = at->topMargin;
    int x = l + at->width - hud->px(15);
    int y = t - hud->px(4);
    const int across = std::min(x + size, l + at->width) - std::max(x, l);
    if (2 * across > at->width + 1) x = l + at->width - at->width / 2;
    if (2 * (y + size - t) > at->height + 1) y = t + at->height / 2 - size;
    return std::pair<int, int>{x, y};
  };
  const auto placed = [&] {
    auto params = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(
        NativeHudProbe::partyMark(*hud)->getLayoutParams());
    return std::pair<int, int>{params->leftMargin, params->topMargin};
  };
  EXPECT_EQ(NativeHudProbe::partyMark(*hud)->getVisibility(), droid::View::GONE);
  const struct {
    const char* invites;
    int visibility;
    const char* text;
  } cases[] = {
      {R"([{"id": "p-a", "name": "Arlo"}])", droid::View::VISIBLE, "1"},
      {R"([{"id": "p-a", "name": "Arlo"}, 3, {"id": "p-b", "name": "Bia"}])", droid::View::VISIBLE,
       "2"},
      {"[]", droid::View::GONE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.invites);
    for (int folded = 0; folded < 2; ++folded) {
      if (NativeHudProbe::shortcutsHidden(*hud) != (folded == 0))
        NativeHudProbe::shortcutsToggle(*hud)->performClick();
      hud->update(JSONObject(std::string(R"({"player": {}, "partyInvites": )") + c.invites + "}"));
      EXPECT_EQ(NativeHudProbe::partyMark(*hud)->getVisibility(), c.visibility);
      if (!c.text) continue;
      EXPECT_EQ(NativeHudProbe::partyMark(*hud)->text.toString(), c.text);
      EXPECT_EQ(NativeHudProbe::partyMark(*hud)->contentDescription,
                activity->t("hud.party_invites", c.text));
      EXPECT_EQ(
          placed(),
          spot(folded == 0 ? std::shared_ptr<droid::View>(NativeHudProbe::shortcutsToggle(*hud))
                           : NativeHudProbe::partyButton(*hud)));
    }
  }
}

TEST_F(TeamTest, TheButtonsSendToTheWorld) {
  test::WorldSession world;
  enterWorld(world);
  // The world log's actions of the type, once `count` have come (10 s).
  auto sent = [&](const std::string& type, size_t count = 1) { return world.actions(type, count); };
  // The world hands out Bruna's invitation; a second one is added here.
  JSONObject state = Json::copy(world.first);
  state.getJSONArray("partyInvites").put(Json::obj("id", "p-caio", "name", "Caio"));
  open(state.toString());
  const std::string accept = activity->t("main.party.accept");
  ASSERT_TRUE(captioned(accept));
  ASSERT_FALSE(captioned(accept, 1));
  captioned(accept)->performClick();
  EXPECT_EQ(activity->windowKey, "");
  open(state.toString());
  captioned(accept)->performClick();
  const std::vector<JSONObject> accepts = sent("partyAccept", 2);
  ASSERT_EQ(accepts.size(), 2u);
  for (const JSONObject& a : accepts) {
    EXPECT_EQ(Json::object(a, "action").optString("type"), "partyAccept");
    EXPECT_FALSE(Json::object(a, "action").has("invitation"));
  }

  // Inviting keeps the window open.
  open(state.toString());
  captioned(activity->t("main.party.invite", "Bruna"))->performClick();
  EXPECT_EQ(activity->windowKey, "team");
  EXPECT_EQ(Json::object(sent("partyInvite").at(0), "action").optString("targetId"), "p-bruna");

  // The server flips the flag after the window opened: the press sends the
  // opposite of the new flag, whatever the caption says.
  open(R"({"player": {"pvp": false}})");
  Json::object(activity->snapshot, "player").put("pvp", true);
  captioned(activity->t("main.party.pvp_on"))->performClick();
  EXPECT_EQ(activity->windowKey, "");
  const JSONObject pvp = Json::object(sent("pvp").at(0), "action");
  EXPECT_TRUE(pvp.has("enabled"));
  EXPECT_FALSE(pvp.optBoolean("enabled", true));
  leaveWorld();
  activity->socket.reset();
}

// Invited by another player, the player sees the invitation in the party
// window and is in no party until the accept, which joins hers.
TEST_F(TeamTest, AnotherPlayersInvitationWaitsForTheAccept) {
  test::WorldSession world;
  enterWorld(world);
  test::SecondPlayer divina(world.world);
  const auto invited = [](const JSONObject& s) {
    return Json::find(Json::array(s, "partyInvites"), "p-c2").has("expiresAt");
  };
  divina.socket->send(Json::obj("type", "partyInvite", "targetId", "p-c1"));
  const JSONObject asked = world.until(invited);
  EXPECT_EQ(Json::object(asked, "player").optString("team"), "");
  EXPECT_EQ(Json::array(Json::object(asked, "party"), "members").length(), 0);
  open(asked.toString());
  // Bruna's invitation, which a new character finds, waits first: it shows
  // with the answers and Divina's is counted; declined, Divina's is the one
  // shown, and the one the accept takes.
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitation", "Bruna")));
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitations_more", "1")));
  captioned(activity->t("main.party.decline"))->performClick();
  open(world
           .until([](const JSONObject& s) {
             const droid::JSONArray invites = Json::array(s, "partyInvites");
             return invites.length() == 1 && invites.getJSONObject(0).optString("id") == "p-c2";
           })
           .toString());
  EXPECT_TRUE(hasText(root(), activity->t("main.party.invitation", "Divina")));
  captioned(activity->t("main.party.accept"))->performClick();
  const JSONObject joined = world.until([](const JSONObject& s) {
    return Json::array(Json::object(s, "party"), "members").length() == 2;
  });
  const std::vector<JSONObject> members =
      Json::list(Json::array(Json::object(joined, "party"), "members"));
  EXPECT_EQ(members[0].optString("name"), "Divina");
  EXPECT_TRUE(members[0].optBoolean("leader", false));
  EXPECT_EQ(members[1].optString("name"), "Aventureiro");
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
