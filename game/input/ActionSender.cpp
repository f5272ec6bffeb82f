// The one road of every game action: refusals the client already knows,
// the keys every action carries, the game connection, and the callbacks
// that wait for the server's answer to that very action.
#include <string>
#include <utility>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/audio/NativeAudio.h"
#include "game/audio/NativeSoundPolicy.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/Cooldowns.h"
#include "game/input/PlayerCommands.h"
#include "game/net/GameSocket.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"

namespace orvek {

namespace {

bool present(const droid::Runnable& runnable) { return static_cast<bool>(runnable); }

// The guild-war refusal in actionAfter covers these types alone; any other, such as "interact",
// passes it.
bool combat(const std::string& type) {
  return type == "cast" || type == "use" || type == "attack" || type == "selectTarget";
}

}  // namespace

// Returns the sequence number under which the callbacks wait for the server's answer, or 0 when
// the action was refused, could not be sent or its body failed. On 0 no callback has been stored,
// so a caller must not wait for one.
int PlayerCommands::actionAfter(const std::string& type, droid::JSONObject body,
                                droid::Runnable onReply, droid::Runnable onError) {
  const droid::JSONObject self = state.player();
  // A guild war that holds the player, or one the player only watches,
  // takes no combat from this client.
  if (combat(type) && (GuildScene::locked(self) || GuildScene::spectator(self))) return 0;
  if (type == "cast") {
    const droid::JSONObject skill =
        Json::find(Json::array(state.catalog, "skills"), body.optString("skillId"));
    // An empty record has no wait to read, so the request goes out and the server decides.
    if (skill.length() > 0 && skillCooldown(skill) > 0) {
      cooldownNotice(true, skill);
      return 0;
    }
  } else if (type == "use") {
    const droid::JSONObject used = item(body.optString("itemId"));
    // The wait is looked up by base id, so two items with the same base share it. The "i:" prefix
    // is the form Cooldowns::key expects and strips again.
    if (used.length() > 0 && bindingCooldown("i:" + state.baseOf(used), used) > 0) {
      cooldownNotice(false, used);
      return 0;
    }
  }
  int32_t sequence = 0;
  try {
    // These puts replace keys of the same name, so a caller's own "type", "language" or
    // "terrainKey" does not survive.
    body.put("type", type);
    body.put("language", activity.i18n->code());
    body.put("terrainKey", Json::object(state.snapshot, "map").optString("terrainKey"));
    // A missing socket counts as 0, and any number that is not positive means nothing was sent:
    // the player is told and nothing is left pending.
    sequence = state.socket ? state.socket->send(body) : 0;
    if (sequence <= 0) {
      notices.toast(activity.t("main.connection.waiting"), false);
      return 0;
    }
    // Only the latest interaction is remembered; a newer one replaces its number.
    if (type == "interact") pendingInteraction = sequence;
    const std::string cue = NativeSoundPolicy::command(type);
    // With a cue the caller's callback is wrapped, without one it is stored as it is. The wrapper
    // runs after this method has returned, so it holds its own copy of onReply; it also captures
    // this and must not run once this object is gone.
    if (!cue.empty()) {
      // The cue confirms the action: it sounds on the server's success reply.
      replySuccess[sequence] = droid::Runnable([this, cue, onReply] {
        if (activity.audio) activity.audio->sound(cue);
        // Runs after the cue, and also when there is no audio.
        if (present(onReply)) onReply.run();
      });
    } else if (present(onReply)) {
      replySuccess[sequence] = onReply;
    }
    if (present(onError)) replyError[sequence] = onError;
  } catch (const droid::JSONException& e) {
    activity.failure(e);
    return 0;
  }
  return sequence;
}

// Drops the sequence number, so the sender learns nothing of the outcome here. The flag is cleared
// before the send and stays cleared even if the action is refused; a direct call of actionAfter
// leaves it alone.
void PlayerCommands::action(const std::string& type, droid::JSONObject body) {
  // The next bank interaction opens on the bank's own view.
  if (type == "interact") state.depotChosen = false;
  actionAfter(type, std::move(body), droid::Runnable(), droid::Runnable());
}

// The name becomes the action's type, and the list alternates keys and values.
void PlayerCommands::genesisRequest(const std::string& name, const std::string& source,
                                    const std::string& choice, const std::string& keyword) {
  action(name, Json::objv({droid::Obj("source"), droid::Obj(source), droid::Obj("language"),
                           droid::Obj(activity.i18n->code()), droid::Obj("choice"),
                           droid::Obj(choice), droid::Obj("keyword"), droid::Obj(keyword)}));
}

// A player marked "god" never waits for a skill, and the stored cooldowns are then not read at
// all.
double PlayerCommands::skillCooldown(droid::JSONObject skill) {
  const droid::JSONObject self = state.player();
  if (self.optBoolean("god", false)) return 0;
  return Cooldowns::skill(self, skill, state.snapshotReceivedAt,
                          droid::SystemClock::elapsedRealtime());
}

double PlayerCommands::bindingCooldown(const std::string& binding, droid::JSONObject item) {
  return Cooldowns::binding(state.player(), binding, item, state.snapshotReceivedAt,
                            droid::SystemClock::elapsedRealtime());
}

// The definition is read only when skill is false, to tell a rune from other items.
void PlayerCommands::cooldownNotice(bool skill, droid::JSONObject definition) {
  if (skill) {
    notices.toast(
        activity.t(
            "transport.server.835834fd5d1551b3f593cc4821dcc8700562c919a2015296d415de6df87cc86d"),
        true);
  } else if (Cooldowns::rune(definition)) {
    notices.toast(
        activity.t(
            "transport.server.d8bea941b6e81795177f4d40e15d9cb065571aa3fd9ac8a6de7fd809ef67341e"),
        true);
  } else {
    notices.toast(
        activity.t(
            "transport.server.bd915b04254bf275e8a47f64ce8c8e12bec1d407cecda351732fa5e1acffa542"),
        true);
  }
}

}  // namespace orvek
