#pragma once
// The community polls and events (window key "community-cards"): the list
// the web API offers, fetched when the player asks, after a "community"
// state event and after every accepted vote or participation; a vote or a
// participation posts the player's choice. Only the reply of the latest
// fetch is shown, and only while the player is still in the world with the
// character it was asked for.
//
// One per activity, made with it. UI thread only; the requests run on the
// web API's windows' worker and their replies come back to the UI thread.
// Each request ends with the window it was asked from (the menu's community
// window for a fetch the player asked for, the community window for a vote):
// once that window has closed its reply is dropped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "game/session/WindowCalls.h"

namespace orvek {

class GameContext;

class Community : public std::enable_shared_from_this<Community> {
 public:
  explicit Community(GameContext* activity) : activity(activity), calls_(activity) {}

  // Fetches the list and shows or refreshes the window; `interactive` when
  // the player asked (an empty list then says so, a failure is told).
  void cards(bool interactive);
  // Posts the body to "/api/game/community/" + action ("vote" or
  // "participate"); on success the notice of `successKey`, then a refresh.
  // An accepted vote is remembered: its poll stays in the window with the
  // chosen option marked, even once the server no longer offers it (in the
  // language it was shown in).
  void submit(const std::string& action, const droid::JSONObject& body,
              const std::string& successKey);

  // Shows the list reply: opens the window when `interactive`, else redraws
  // it only while it is open.
  void show(const droid::JSONObject& reply, bool interactive);

  // Grows with every fetch; a reply of an older one is dropped.
  int32_t generation = 0;

 private:
  // A poll the player voted in, as it was shown (in `language`), and the
  // choice sent.
  struct Vote {
    std::string id;
    droid::JSONObject poll;
    int choice = 0;
    std::string language;
  };

  // The votes of the current character (those of another are forgotten).
  std::vector<Vote>& votes();
  void remember(const droid::JSONObject& body);

  GameContext* activity;
  // The polls of the latest window by id, and the votes, oldest first, of
  // the character `voter`; both at most as many as a window shows.
  std::vector<std::pair<std::string, droid::JSONObject>> shownPolls_;
  std::vector<Vote> votes_;
  std::string voter_;
  // The requests on their way, each held as its window's.
  WindowCalls calls_;
};

}  // namespace orvek
