#pragma once
// The one road of the player's game actions to the server. The command
// layer implements it; an area sends through GameContext::actions().

#include <string>
#include <utility>

#include "droid/content/looper.h"
#include "droid/data/json.h"

namespace orvek {

class ActionSender {
 public:
  virtual ~ActionSender() = default;

  // Sends a game action with the keys every action carries; the callbacks
  // run when the server answers it. The sequence number, 0 when refused or
  // not sent.
  virtual int actionAfter(const std::string& type, droid::JSONObject body, droid::Runnable onReply,
                          droid::Runnable onError) = 0;
  int actionAfter(const std::string& type, droid::JSONObject body, droid::Runnable onReply) {
    return actionAfter(type, std::move(body), std::move(onReply), droid::Runnable());
  }
  // Sends an action whose answer nobody waits for.
  virtual void action(const std::string& type, droid::JSONObject body) = 0;
};

}  // namespace orvek
