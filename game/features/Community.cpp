#include "game/features/Community.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/net/Api.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

constexpr const char* kPath = "/api/game/community";

// The most polls, options of a poll and events the window lists, and what it
// shows of a question and of an event's description.
constexpr int kPollsShown = 16, kOptionsShown = 8, kEventsShown = 16;
constexpr int kQuestionUnits = 200, kDescriptionUnits = 500;

// The first `most` objects of the array (other elements are left out).
std::vector<droid::JSONObject> firstObjects(const droid::JSONArray& array, int most) {
  return Json::list(Json::head(array, most).rows);
}

// A poll as the window shows it: its id, its question cut and its first
// options, each its label cut and its choice. A window keeps this, never the
// reply's row.
droid::JSONObject asShown(const droid::JSONObject& poll) {
  droid::JSONArray options;
  for (const droid::JSONObject& option : firstObjects(Json::array(poll, "options"), kOptionsShown))
    options.put(
        Json::obj("label", plaintext::name(option, "label"), "choice", intOf(option, "choice", 0)));
  return Json::obj("id", plaintext::text(poll, "id"), "question",
                   plaintext::cut(plaintext::text(poll, "question"), kQuestionUnits), "options",
                   options);
}

}  // namespace

void Community::cards(bool interactive) {
  GameState& state = activity->state();
  if (!state.gameBuilt) return;
  const int32_t asked = ++generation;
  const std::string character = state.characterId;
  // The activity drops a reply that outlives it; this one is held weakly too.
  const std::weak_ptr<Community> weak = weak_from_this();
  calls_.request(
      kPath, droid::JSONObject(nullptr),
      [weak, asked, character, interactive](droid::JSONObject reply, std::exception_ptr failure) {
        const std::shared_ptr<Community> self = weak.lock();
        if (!self) return;
        GameState& now = self->activity->state();
        if (!now.gameBuilt || self->generation != asked || now.characterId != character) {
          return;
        }
        if (failure) {
          if (interactive) {
            self->activity->notices().toast(self->activity->api->localizedError(failure), true);
          }
          return;
        }
        self->show(reply, interactive);
      });
}

void Community::show(const droid::JSONObject& reply, bool interactive) {
  const droid::JSONArray polls = Json::array(reply, "polls");
  const droid::JSONArray events = Json::array(reply, "events");
  WindowShell& windows = activity->windows();
  const std::vector<Vote>& voted = votes();
  const bool empty = polls.length() == 0 && events.length() == 0 &&
                     std::none_of(voted.begin(), voted.end(), [&](const Vote& vote) {
                       return vote.language == activity->i18n->code();
                     });
  if (!interactive && empty) {
    if (windows.windowKey == "community-cards") windows.closeDialog();
    return;
  }
  // A refresh the player did not ask for (a welcome, community news)
  // opens no window: it redraws the community window in place while that
  // one is open, and otherwise waits for the player to ask.
  if (!interactive && !windows.shows("community-cards")) return;
  const std::shared_ptr<CartoonSkin> skin = windows.cartoon();
  auto column = activity->col();
  if (empty)
    column->addView(activity->words(activity->t("community.empty"), 15, skin->palette.help));
  GameContext* context = activity;
  const std::weak_ptr<Community> weak = weak_from_this();
  const auto choice = [context, weak](const std::string& caption, const std::string& action,
                                      droid::JSONObject body, const std::string& successKey) {
    return NativeGameplayWindows::button(context, caption, false,
                                         droid::Runnable([weak, action, body, successKey] {
                                           if (const auto self = weak.lock())
                                             self->submit(action, body, successKey);
                                         }));
  };
  // The offered polls, then those voted in that the server no longer
  // offers; each voted poll marks its choice.
  std::vector<std::pair<droid::JSONObject, bool>> shownPolls;
  for (const droid::JSONObject& poll : firstObjects(polls, kPollsShown))
    shownPolls.emplace_back(asShown(poll), true);
  for (const Vote& vote : votes()) {
    const bool offered = std::any_of(shownPolls.begin(), shownPolls.end(), [&](const auto& p) {
      return Json::text(p.first, "id") == vote.id;
    });
    if (!offered && vote.language == activity->i18n->code() &&
        static_cast<int>(shownPolls.size()) < kPollsShown)
      shownPolls.emplace_back(vote.poll, false);
  }
  shownPolls_.clear();
  for (const auto& [poll, offered] : shownPolls) {
    // An id is a text; one of another kind names no poll to answer.
    const std::string id = plaintext::text(poll, "id");
    shownPolls_.emplace_back(id, poll);
    const auto vote =
        std::find_if(votes_.begin(), votes_.end(), [&](const Vote& v) { return v.id == id; });
    const bool voted = vote != votes_.end();
    column->addView(
        activity->words(plaintext::cut(plaintext::text(poll, "question"), kQuestionUnits), 18,
                        skin->palette.label));
    for (const droid::JSONObject& option :
         firstObjects(Json::array(poll, "options"), kOptionsShown)) {
      droid::JSONObject body;
      body.put("id", id);
      body.put("choice", intOf(option, "choice", 0));
      const std::string label = plaintext::name(option, "label");
      const bool chosen = voted && vote->choice == intOf(option, "choice", 0);
      auto button = choice(chosen ? activity->t("community.chosen", label) : label, "vote", body,
                           "community.vote");
      // The choice made stays pressed; another may still be chosen while
      // the server offers the poll.
      button->setEnabled(!chosen && offered && !id.empty());
      activity->space(column.get(), button, -1, 48);
    }
  }
  for (const droid::JSONObject& event : firstObjects(events, kEventsShown)) {
    column->addView(activity->words(plaintext::name(event, "name"), 18, skin->palette.label));
    column->addView(
        activity->words(plaintext::cut(plaintext::text(event, "description"), kDescriptionUnits),
                        15, skin->palette.ink));
    const bool joined = event.optBoolean("joined", false);
    const std::string id = plaintext::text(event, "id");
    droid::JSONObject body;
    body.put("id", id);
    body.put("join", !joined);
    auto button = choice(activity->t(joined ? "community.leave" : "community.enroll"),
                         "participate", body, "community.saved");
    button->setEnabled(!id.empty());
    activity->space(column.get(), button, -1, 48);
  }
  NativeGameplayWindows::open(activity, activity->t("community.title"), activity->scroll(column),
                              "community-cards");
}

void Community::submit(const std::string& action, const droid::JSONObject& body,
                       const std::string& successKey) {
  const std::string character = activity->state().characterId;
  const std::weak_ptr<Community> weak = weak_from_this();
  calls_.request(
      std::string(kPath) + "/" + action, body,
      [weak, character, successKey, body](droid::JSONObject, std::exception_ptr failure) {
        const std::shared_ptr<Community> self = weak.lock();
        if (!self) return;
        GameState& now = self->activity->state();
        if (!now.gameBuilt || now.characterId != character) return;
        if (failure) {
          self->activity->notices().toast(self->activity->api->localizedError(failure), true);
          return;
        }
        if (successKey == "community.vote") self->remember(body);
        self->activity->notices().toast(self->activity->t(successKey), false);
        self->cards(false);
      });
}

std::vector<Community::Vote>& Community::votes() {
  if (voter_ != activity->state().characterId) {
    votes_.clear();
    shownPolls_.clear();
    voter_ = activity->state().characterId;
  }
  return votes_;
}

void Community::remember(const droid::JSONObject& body) {
  std::vector<Vote>& all = votes();
  const std::string id = Json::text(body, "id");
  const auto shown = std::find_if(shownPolls_.begin(), shownPolls_.end(),
                                  [&](const auto& p) { return p.first == id; });
  if (shown == shownPolls_.end()) return;
  std::erase_if(all, [&](const Vote& v) { return v.id == id; });
  if (static_cast<int>(all.size()) >= kPollsShown) all.erase(all.begin());
  all.push_back(Vote{id, shown->second, intOf(body, "choice", 0), activity->i18n->code()});
}

}  // namespace orvek
