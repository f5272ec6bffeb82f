// The hunting contracts' state: the server's data as it arrives, the
// derived stage and offer of a species, and the live progress of the
// contract on screen.
#include "game/features/NativeHunts.h"

#include <algorithm>
#include <climits>
#include <string>

#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"

namespace orvek {

namespace {

constexpr const char* kTag = "Hunts";
// The most texts logged once per activity.
constexpr size_t kNotedLimit = 64;
// The most units of a server text shown in place of its translation.
constexpr int kServerTextLimit = 80;

}  // namespace

const std::array<std::string, 4> NativeHunts::CATEGORIES = {"all", "available", "active",
                                                            "finished"};

NativeHunts::NativeHunts(CommandContext* activity) : activity(activity) {}

void NativeHunts::receive(const droid::JSONObject& incoming) {
  const droid::JSONObject fresh = incoming ? incoming : droid::JSONObject();
  if (fresh.has("species")) {
    data = fresh;
    selected.clear();
    query.clear();
    strength = category = level = stage = page = 0;
    listing = true;
  } else if (!listing && latest) {
    // The shown contract has ended: the pane chooses its stage again.
    const droid::JSONObject before = contractOf(selected);
    const droid::JSONObject after = Json::object(fresh, "active").optJSONObject(selected);
    if (before && !after) stage = 0;
  }
  latest = fresh;
  show();
}

droid::JSONObject NativeHunts::contractOf(const std::string& id) const {
  if (!latest) return droid::JSONObject(nullptr);
  const droid::JSONObject active = latest.optJSONObject("active");
  return active ? active.optJSONObject(id) : droid::JSONObject(nullptr);
}

int NativeHunts::currentStage(const std::string& id) const {
  const droid::JSONObject species = Json::object(Json::object(data, "species"), id);
  const long long offers = Json::array(species, "offers").length();
  // A held contract's stage is one of the species' stages.
  if (const droid::JSONObject contract = contractOf(id))
    return static_cast<int>(
        std::clamp<long long>(whole(contract, "stage"), std::min(1LL, offers), offers));
  const long long claimed = whole(Json::object(latest, "claimed"), id);
  return static_cast<int>(std::clamp(std::min(offers, claimed + 1), 0LL, offers));
}

droid::JSONObject NativeHunts::currentOffer(const std::string& id) const {
  if (const droid::JSONObject contract = contractOf(id)) return Json::object(contract, "offer");
  const droid::JSONArray offers =
      Json::array(Json::object(Json::object(data, "species"), id), "offers");
  const droid::JSONObject offer = offers.optJSONObject(currentStage(id) - 1);
  return offer ? offer : droid::JSONObject();
}

int32_t NativeHunts::whole(const droid::JSONObject& object, const std::string& key) {
  return static_cast<int32_t>(std::clamp<long long>(object.optLong(key, 0), INT32_MIN, INT32_MAX));
}

int NativeHunts::progress() const {
  // Handles only: this runs for every state while the window is open.
  int live = 0;
  if (const droid::JSONObject& snapshot = activity->state().snapshot) {
    if (const droid::JSONObject counts = snapshot.optJSONObject("huntProgress")) {
      live = whole(counts, selected);
    }
  }
  const droid::JSONObject contract = contractOf(selected);
  return std::max(live, contract ? whole(contract, "count") : 0);
}

void NativeHunts::update() {
  if (!progressBar) return;
  const int now = tracking ? progress() : 0;
  if (now == shownProgress) return;
  shownProgress = now;
  progressBar->setProgress(now);
  if (progressText) {
    progressText->setText(std::to_string(now) + " / " + std::to_string(progressBar->getMax()));
  }
  // Collecting needs a goal reached: a stage without one (0 or missing) has
  // nothing to collect.
  const int goal = progressBar->getMax();
  if (claimButton) claimButton->setEnabled(tracking && goal > 0 && goal <= now);
}

std::string NativeHunts::t(const std::string& key) { return activity->t("hunt." + key); }

std::string NativeHunts::serverText(const std::string& key, const std::string& raw) {
  if (!key.empty() && activity->i18n->has(key)) return activity->t(key);
  // No translation: the server's own text, cut to what a line shows.
  const std::string shown = plaintext::shown(raw, kServerTextLimit);
  noteOnce("Untranslated hunting text: \"" + shown + "\"");
  return shown;
}

void NativeHunts::noteOnce(const std::string& text) {
  if (noted_.size() >= kNotedLimit || !noted_.insert(text).second) return;
  droid::Log::w(kTag, text);
}

}  // namespace orvek
