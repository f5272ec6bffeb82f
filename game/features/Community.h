#pragma once
// The community polls and events (window key "community-cards"): the list
// the web API offers, fetched when the player asks, after a "community"
// state event and after every accepted vote or participation; a vote or a
// participation posts the player's choice. Only the reply of the latest
// fetch is shown, and only while the player is still in the world with the
// character it was asked for.
//
// One per activity, made with it. UI thread only; the requests run on the
// web API's worker and their replies come back to the UI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "droid/data/json.h"

namespace orvek {

class GameContext;

class Community : public std::enable_shared_from_this<Community> {
 public:
  explicit Community(GameContext* activity) : activity(activity) {}

  // Fetches the list and shows or refreshes the window; `interactive` when
  // the player asked (an empty list then says so, a failure is told).
  void cards(bool interactive);
  // Posts the body to "/api/game/community/" + action ("vote" or
  // "participate"); on success the notice of `successKey`, then a refresh.
  void submit(const std::string& action, const droid::JSONObject& body,
              const std::string& successKey);

  // Grows with every fetch; a reply of an older one is dropped.
  int32_t generation = 0;

 private:
  void show(const droid::JSONObject& reply, bool interactive);

  GameContext* activity;
};

}  // namespace orvek
