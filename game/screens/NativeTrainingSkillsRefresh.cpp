// The training page's refresh from the snapshot and the texts of its cards.
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/screens/NativeTrainingSkills.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"

namespace orvek {

// Reads the state anew at each call, so the text methods below follow the current snapshot and not
// the one the page was built from.
droid::JSONObject NativeTrainingSkills::entry(const std::string& id) const {
  return Json::object(Json::object(activity->state().player(), "trainedSkills"), id);
}

void NativeTrainingSkills::refresh() {
  const droid::JSONObject player = activity->state().player();
  const droid::JSONObject trained = Json::object(player, "trainedSkills");

  // A new set of class bonuses needs a new panel: the window opens again,
  // and this object may be released by it.
  const std::vector<std::string> shown = classBonusIds();
  // Equal sizes plus every shown key found means equal sets, as neither side holds a key twice.
  // Only a bonus appearing or vanishing counts; a changed amount is just a new text.
  bool same = shown.size() == classBonusValues.size();
  for (const std::string& key : shown) {
    bool found = false;
    for (const auto& [have, label] : classBonusValues) found = found || have == key;
    same = same && found;
  }
  // Nothing may touch a member after the reflow, because this object may be gone by then; hence
  // the immediate return.
  if (!same) {
    activity->windows().reflowWindow("skills");
    return;
  }

  // New texts are gathered here first and reach the labels only in the last loop, after everything
  // that can throw. The keys are plain pointers, which the page's own members keep alive
  // meanwhile.
  std::unordered_map<droid::TextView*, std::string> texts;
  // The class reads in the character's own grammatical gender, as on the
  // character board.
  const std::string className = activity->state().className(
      classEntry.optString("id", ""), Json::text(player, "sex"), *activity->i18n);
  texts[identityLabel.get()] = player.optString("name", "") + " \u00B7 " + className;
  texts[levelLabel.get()] =
      activity->t("training.characterLevel", activity->i18n->integer(intOf(player, "level", 0)));

  const double e = player.optDouble("exp");
  const double n = player.optDouble("nextLevelExp");
  int position = 0;
  if (!std::isnan(n)) {
    // Dividing only above 1 avoids a division by zero; for smaller needs the experience itself
    // serves as the ratio. With 250 of 1000 the ratio is 0.25 and the bar stands at 250. Negative
    // ratios stay at 0, and from 1 upward the bar is full, so the cast below sees only small
    // values.
    const double r = n > 1 ? e / n : e;
    if (std::isnan(r)) {
      position = 0;
    } else if (r >= 1) {
      position = 1000;
    } else if (r > 0) {
      position = static_cast<int>(std::floor(r * 1000 + 0.5));
    }
  }
  experienceBar->setProgress(position);

  for (const std::string& id : IDS) {
    const droid::JSONObject skill = Json::object(trained, id);
    if (skill.length() == 0) throw droid::IllegalStateException("Training data missing: " + id);
    const auto labels = skillLabels.get(id);
    texts[labels[0].get()] = levelText(id);
    texts[labels[1].get()] = percentText(id);
    texts[labels[2].get()] = bonusText(id);
    const std::shared_ptr<droid::ProgressBar> bar = skillBars.get(id);
    // Whole percent on a scale of 1000: 37 percent puts the bar at 370, in step with the figure
    // beside it.
    bar->setProgress(percentOf(id) * 10);
    bar->contentDescription = activity->t("training." + id) + ": " +
                              activity->i18n->number(skill.optDouble("experience")) + " / " +
                              activity->i18n->number(skill.optDouble("required"));
  }
  for (const auto& row : PRIMARY) {
    texts[attributeValues.get(row[0]).get()] = attributeText(row[0]);
  }
  for (const auto& [key, label] : classBonusValues) texts[label.get()] = classBonusText(key);

  for (const auto& [view, text] : texts) {
    // A label that already shows the text is left alone, so a refresh without changes sets no
    // text.
    if (view != nullptr && view->text.toString() != text) view->setText(text);
  }
}

std::string NativeTrainingSkills::levelText(const std::string& id) const {
  const droid::JSONObject skill = entry(id);
  // Level and item bonus are shown as one sum, 12 and 3 as 15. It is widened first so that two
  // large int values cannot overflow.
  return activity->i18n->integer(static_cast<long long>(intOf(skill, "level", 0)) +
                                 intOf(skill, "itemBonus", 0));
}

int NativeTrainingSkills::percentOf(const std::string& id) const { return percentOf(entry(id)); }

int NativeTrainingSkills::percentOf(const droid::JSONObject& entry) {
  const double p = entry.optDouble("percent");
  if (std::isnan(p)) return 0;
  // Cut, not rounded, so 99.9 shows as 99 and 100 appears only when it is reached. The limits are
  // tested before the cast, since converting a double outside the range of int is undefined.
  const double whole = std::floor(p);
  if (whole <= 0) return 0;
  if (whole >= 100) return 100;
  return static_cast<int>(whole);
}

std::string NativeTrainingSkills::percentText(const std::string& id) const {
  return activity->i18n->integer(percentOf(id)) + "%";
}

std::string NativeTrainingSkills::bonusText(const std::string& id) const {
  std::string stat;
  if (id == "melee") {
    stat = "training.attack";
  } else if (id == "magic") {
    stat = "training.magicAttack";
  } else if (id == "distance") {
    stat = "training.distanceAttack";
  } else {
    // Of the ids in IDS only "shield" gets here, and its wording depends on the player's class.
    stat = Json::text(activity->state().player(), "classId") == "ladino" ? "training.dualDefense"
                                                                         : "training.shieldDefense";
  }
  // Rounded to one decimal by way of tenths: 2.34 becomes 23.4, then 23, and is shown as 2.3. A
  // NaN gives 0.
  const double b = entry(id).optDouble("statBonus") * 10;
  const double rounded =
      std::isnan(b) ? 0 : static_cast<double>(saturated<long long>(std::floor(b + 0.5))) / 10;
  return activity->t("training.bonus", activity->i18n->number(rounded), activity->t(stat));
}

}  // namespace orvek
