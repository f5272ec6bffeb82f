// The party window, built top to bottom from the snapshot's "party",
// "partyInvites", "entities" and the player's "team" and "pvp".
#include "game/windows/NativeTeam.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/social/NativePartyList.h"
#include "game/social/PartyInvitations.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeVip.h"

namespace orvek {

namespace {

// The most players to invite that the window lists.
constexpr size_t kPlayers = 20;

// However many a server lists, the window stays a column of a few lines:
// the first members (as many as the HUD's list), invitations and players.
std::vector<droid::JSONObject> first(const droid::JSONArray& array, size_t most) {
  std::vector<droid::JSONObject> rows = Json::list(array);
  if (rows.size() > most) rows.resize(most);
  return rows;
}

std::string name(const droid::JSONObject& row) {
  return plaintext::cut(row.optString("name"), plaintext::kNameUnits);
}

// The ids of the party's members, who are offered no invitation.
std::unordered_set<std::string> memberIds(const droid::JSONArray& party) {
  std::unordered_set<std::string> members;
  for (const droid::JSONObject& member : Json::list(party)) {
    if (member.has("id")) members.insert(member.optString("id"));
  }
  return members;
}

// The players offered an invitation: in sight and in no party with the
// player, the first kPlayers of them.
std::vector<droid::JSONObject> invitable(const droid::JSONObject& snapshot,
                                         const std::unordered_set<std::string>& members) {
  std::vector<droid::JSONObject> players;
  for (const droid::JSONObject& entity : Json::list(Json::array(snapshot, "entities"))) {
    if (entity.optString("kind") != "player") continue;
    if (members.count(entity.optString("id"))) continue;
    if (players.size() == kPlayers) break;
    players.push_back(entity);
  }
  return players;
}

// The open window's scrolled area, or null.
droid::ScrollView* scrollsOf(const WindowShell& windows) {
  if (!windows.openDialog) return nullptr;
  droid::View* decor = windows.openDialog->getWindow()->getDecorView();
  return dynamic_cast<droid::ScrollView*>(
      decor ? decor->findViewWithTag(droid::Obj(std::string(NativeGameplayWindows::SCROLLS_TAG)))
            : nullptr);
}

}  // namespace

std::string NativeTeam::picture(CommandContext* activity) {
  const droid::JSONObject snapshot = activity->state().snapshot;
  const droid::JSONObject self = activity->state().player();
  const droid::JSONArray party = Json::array(Json::object(snapshot, "party"), "members");
  // One line per thing shown, in the window's words.
  std::string out;
  const auto line = [&out](const std::string& kind, const std::string& text) {
    out += kind;
    out += '\x1f';
    out += text;
    out += '\n';
  };
  for (const droid::JSONObject& member : first(party, NativePartyList::SHOWN)) {
    line("member", name(member) + '\x1f' + std::to_string(health(member, "hp")) + '\x1f' +
                       std::to_string(health(member, "maxHp")));
  }
  const std::vector<droid::JSONObject> invites =
      first(Json::array(snapshot, "partyInvites"), PartyInvitations::kRead);
  if (!invites.empty()) line("invitation", name(invites.front()));
  line("invitations", std::to_string(invites.size()));
  for (const droid::JSONObject& entity : invitable(snapshot, memberIds(party))) {
    line("player", entity.optString("id") + '\x1f' + name(entity));
  }
  line("team", self.optString("team").empty() ? "" : "1");
  line("pvp", self.optBoolean("pvp", false) ? "1" : "");
  return out;
}

void NativeTeam::follow(CommandContext* activity) {
  const WindowShell& windows = activity->windows();
  if (windows.windowKey != "team" || !windows.openDialog || !windows.openDialog->isShowing()) {
    return;
  }
  if (picture(activity) == windows.partyShown) return;
  // The new window opens scrolled where the old one was.
  const droid::ScrollView* before = scrollsOf(windows);
  const int scrolled = before ? before->getScrollY() : 0;
  team(activity);
  droid::ScrollView* after = scrolled > 0 ? scrollsOf(activity->windows()) : nullptr;
  if (!after) return;
  const std::weak_ptr<droid::View> held = after->shared_from_this();
  after->post(droid::Runnable([held, scrolled] {
    if (const auto view = held.lock()) view->scrollTo(0, scrolled);
  }));
}

long long NativeTeam::health(const droid::JSONObject& member, const std::string& key) {
  return saturated<long long>(member.optDouble(key, 0));
}

void NativeTeam::team(CommandContext* activity) {
  activity->windows().partyShown = picture(activity);
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const droid::JSONObject snapshot = activity->state().snapshot;
  const droid::JSONObject self = activity->state().player();
  auto column = activity->col();
  auto add = [&](const std::string& caption, droid::Runnable action) {
    activity->space(column.get(),
                    NativeGameplayWindows::button(activity, caption, false, std::move(action)), -1,
                    44);
  };
  // Sends the action with an empty body, then closes the window.
  auto closing = [activity](const std::string& type) {
    return droid::Runnable([activity, type] {
      activity->actions().action(type, droid::JSONObject());
      activity->windows().closeDialog();
    });
  };

  add(activity->t("vip.title"), droid::Runnable([activity] { NativeVip::open(activity); }));

  const droid::JSONArray party = Json::array(Json::object(snapshot, "party"), "members");
  // A player already in the party is not offered an invitation.
  const std::unordered_set<std::string> members = memberIds(party);
  for (const droid::JSONObject& member : first(party, NativePartyList::SHOWN)) {
    column->addView(activity->words(activity->t("main.party.member", name(member),
                                                activity->i18n->integer(health(member, "hp")),
                                                activity->i18n->integer(health(member, "maxHp"))),
                                    15, skin->palette.ink));
  }

  // Neither answer's body names an invitation, and the world answers the
  // oldest: only that one is shown with the buttons, the others counted
  // below it; each answer brings the next one up.
  const std::vector<droid::JSONObject> invites =
      first(Json::array(snapshot, "partyInvites"), PartyInvitations::kRead);
  if (!invites.empty()) {
    column->addView(activity->words(activity->t("main.party.invitation", name(invites.front())), 14,
                                    skin->palette.label));
    add(activity->t("main.party.accept"), closing("partyAccept"));
    add(activity->t("main.party.decline"), closing("partyDecline"));
    if (invites.size() > 1) {
      column->addView(activity->words(
          activity->t("main.party.invitations_more",
                      activity->i18n->integer(static_cast<long long>(invites.size() - 1))),
          13, skin->palette.label));
    }
  }

  for (const droid::JSONObject& entity : invitable(snapshot, members)) {
    const std::string id = entity.optString("id");
    add(activity->t("main.party.invite", name(entity)), droid::Runnable([activity, id] {
          activity->actions().action("partyInvite", Json::obj("targetId", id));
        }));
  }

  if (!self.optString("team").empty()) {
    add(activity->t("main.party.leave"), closing("partyLeave"));
  }

  // The caption is the flag at opening; the press reads the flag of the
  // moment, which the server may have changed since.
  add(activity->t(self.optBoolean("pvp", false) ? "main.party.pvp_off" : "main.party.pvp_on"),
      droid::Runnable([activity] {
        const bool on = activity->state().player().optBoolean("pvp", false);
        activity->actions().action("pvp", Json::obj("enabled", !on));
        activity->windows().closeDialog();
      }));

  // Its own scrolling keeps the window at one scale and width whatever it
  // lists: the friends button stays where it was, and a column taller than
  // the screen scrolls.
  auto scroller = activity->scroll(column);
  scroller->setTag(droid::Obj(std::string(NativeGameplayWindows::SCROLLS_TAG)));
  auto holder = std::make_shared<droid::FrameLayout>(activity);
  holder->addView(scroller,
                  std::make_shared<droid::FrameLayout::LayoutParams>(
                      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::WRAP_CONTENT));
  NativeGameplayWindows::open(activity, activity->t("main.party.title"), holder, "team",
                              NativeGameplayWindows::Sizing::Whole);
}

}  // namespace orvek
