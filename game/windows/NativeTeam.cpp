// The party window, built top to bottom from the snapshot's "party",
// "partyInvites", "entities" and the player's "team" and "pvp".
#include "game/windows/NativeTeam.h"

#include <memory>
#include <string>
#include <unordered_set>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeVip.h"

namespace orvek {

long long NativeTeam::health(const droid::JSONObject& member, const std::string& key) {
  return saturated<long long>(member.optDouble(key, 0));
}

void NativeTeam::team(CommandContext* activity) {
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

  // A player already in the party is not offered an invitation.
  std::unordered_set<std::string> members;
  for (const droid::JSONObject& member :
       Json::list(Json::array(Json::object(snapshot, "party"), "members"))) {
    if (member.has("id")) members.insert(member.optString("id"));
    column->addView(activity->words(activity->t("main.party.member", member.optString("name"),
                                                activity->i18n->integer(health(member, "hp")),
                                                activity->i18n->integer(health(member, "maxHp"))),
                                    15, skin->palette.ink));
  }

  for (const droid::JSONObject& invite : Json::list(Json::array(snapshot, "partyInvites"))) {
    column->addView(activity->words(activity->t("main.party.invitation", invite.optString("name")),
                                    14, skin->palette.label));
    // Neither body names the invitation.
    add(activity->t("main.party.accept"), closing("partyAccept"));
    add(activity->t("main.party.decline"), closing("partyDecline"));
  }

  for (const droid::JSONObject& entity : Json::list(Json::array(snapshot, "entities"))) {
    if (entity.optString("kind") != "player") continue;
    const std::string id = entity.optString("id");
    if (members.count(id)) continue;
    add(activity->t("main.party.invite", entity.optString("name")), droid::Runnable([activity, id] {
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

  NativeGameplayWindows::open(activity, activity->t("main.party.title"), activity->scroll(column),
                              "team");
}

}  // namespace orvek
