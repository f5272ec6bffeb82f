// The attribute board's panels: the attribute groups, the equipment effects
// and the trained skills with their bars, and the icons of their rows.

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "droid/view/progress.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/items/ItemPresentation.h"
#include "game/screens/NativeCharacterBoard.h"
#include "game/screens/NativeTrainingSkills.h"
#include "game/session/GameContext.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;
constexpr int WRAP = droid::LayoutParams::WRAP_CONTENT;
using Linear = droid::LinearLayout::LayoutParams;

// The sheet codes' icons, by stat-art key.
const std::unordered_map<std::string, std::string>& artOf() {
  // Built once, on the first call, from a flat list of code and art pairs. Several codes share an
  // icon, such as VIT and maxHp with health. A code added to the primary, derived or skill table
  // needs a pair here, or art() throws when the player has that value.
  static const std::unordered_map<std::string, std::string> table = ItemPresentation::words(
      {"FOR",     "attack",      "INT",   "magic",        "DES",      "distance",
       "AGI",     "agility",     "VIT",   "health",       "SAB",      "mana",
       "maxHp",   "health",      "maxMp", "manaCapacity", "ATK",      "attack",
       "MATK",    "magicDamage", "DEF",   "defense",      "MDEF",     "magicDefense",
       "ACC",     "distance",    "EVA",   "dodge",        "CRIT",     "crit",
       "CRITDMG", "critDamage",  "ASPD",  "speed",        "MOVE",     "speed",
       "melee",   "melee",       "magic", "magic",        "distance", "distance",
       "shield",  "shieldSkill"});
  return table;
}

// A whole number of a server value: nearest end past the range, 0 for what
// is no number.
long long whole(double value) { return saturated<long long>(value); }

// Adds without wrapping. Two numbers can overflow only when they have the same sign, so the sign
// of a alone picks the end: LLONG_MAX plus 1 stays LLONG_MAX.
long long sum(long long a, long long b) {
  long long out = 0;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return a > 0 ? LLONG_MAX : LLONG_MIN;
}

}  // namespace

std::string NativeCharacterBoard::art(const std::string& code) {
  const auto& table = artOf();
  const auto found = table.find(code);
  if (found == table.end()) {
    throw droid::IllegalStateException("Valor da ficha sem ícone: " + code);
  }
  return found->second;
}

std::string NativeCharacterBoard::derivedValue(const std::string& code, double value) const {
  if (code == "maxHp" || code == "maxMp") {
    // Like every other value, one that is not finite cannot be written.
    if (!std::isfinite(value)) throw droid::IllegalArgumentException("Nonfinite localized number");
    // Rounds halves up to a whole number, 120.5 to 121. The check above is needed because whole()
    // would turn not-a-number into 0 and infinity into an end of the range, and both would look
    // like real values.
    return words->integer(whole(std::floor(value + 0.5)));
  }
  // The value is written unscaled here, unlike the class bonuses in content(), which are fractions
  // multiplied by 100.
  if (code == "CRIT") return words->number(value) + "%";
  if (code == "ASPD") return words->number(value) + "/s";
  if (code == "CRITDMG") return "\u00D7" + words->number(value);
  return words->number(value);
}

std::shared_ptr<droid::ImageView> NativeCharacterBoard::icon(const std::string& name, float size) {
  auto view = NativeGameplayWindows::icon(
      activity, Json::objv({droid::Obj("icon"), droid::Obj(ItemPresentation::statArt(name))}));
  // The params travel with the view: callers add the icon without passing any, and the row then
  // uses these, which keeps the size and the gap before the label.
  auto p = std::make_shared<Linear>(skin->u(size), skin->u(size), 0.0f);
  p->rightMargin = skin->u(6);
  view->setLayoutParams(p);
  return view;
}

namespace {

// The heading goes in as the first child, so callers only append rows below it. A box that gets no
// rows still shows its heading.
std::shared_ptr<droid::LinearLayout> panel(GameContext* activity, CartoonSkin& skin,
                                           const std::string& title) {
  auto box = activity->col();
  box->setBackground(skin.group());
  box->setPadding(skin.u(12), skin.u(9), skin.u(12), skin.u(10));
  box->addView(skin.section(title));
  return box;
}

}  // namespace

std::shared_ptr<droid::LinearLayout> NativeCharacterBoard::group(const std::string& title,
                                                                 const std::vector<Stat>& rows) {
  auto box = panel(activity, *skin, title);
  for (const Stat& stat : rows) {
    auto line = activity->row();
    if (!stat.icon.empty()) line->addView(icon(stat.icon, 18));
    // Width 0 with weight 1 gives the label the room that the icon and value leave, so the values
    // line up at the right edge.
    line->addView(skin->label(stat.label, 14, palette.ink, 700),
                  std::make_shared<Linear>(0, WRAP, 1.0f));
    auto value = skin->label(stat.value, 14, stat.icon.empty() ? palette.good : palette.ink, 900);
    auto p = std::make_shared<Linear>(WRAP, WRAP);
    p->leftMargin = skin->u(6);
    line->addView(value, p);
    auto rowParams = std::make_shared<Linear>(MATCH, WRAP);
    rowParams->topMargin = skin->u(5);
    box->addView(line, rowParams);
  }
  return box;
}

std::shared_ptr<droid::LinearLayout> NativeCharacterBoard::effects(
    const droid::JSONObject& section) {
  auto box = panel(activity, *skin, activity->t("main.attributes.equipmentEffects"));
  // Walks the fixed key list and not the section, so the rows keep the order of EFFECTS whatever
  // order the data has.
  for (const std::string& key : CharacterSheet::EFFECTS) {
    const droid::JSONObject record = section.optJSONObject(key);
    if (!record) continue;
    auto line = activity->row();
    line->setTag(droid::Obj("character.effect." + key));
    // The key goes to icon() directly, without art(), so effect keys need no entry in artOf().
    line->addView(icon(key, 18));
    line->addView(skin->label(CharacterSheet::effect(*words, key, record), 14, palette.ink, 700),
                  std::make_shared<Linear>(0, WRAP, 1.0f));
    auto p = std::make_shared<Linear>(MATCH, WRAP);
    p->topMargin = skin->u(5);
    box->addView(line, p);
  }
  return box;
}

std::shared_ptr<droid::LinearLayout> NativeCharacterBoard::trained(
    const droid::JSONObject& section) {
  auto box = panel(activity, *skin, activity->t("main.attributes.trainedSkills"));
  // The index also picks the bar's colour from COLORS, so both tables must keep the same order and
  // COLORS needs an entry for each skill. Skipping an absent record does not shift the colours of
  // the others.
  for (std::size_t i = 0; i < CharacterSheet::SKILLS.size(); ++i) {
    const std::string& code = CharacterSheet::SKILLS[i][0];
    const droid::JSONObject record = section.optJSONObject(code);
    if (!record) continue;
    auto line = activity->row();
    line->addView(icon(art(code), 18));
    const std::string name = words->t(CharacterSheet::SKILLS[i][1], {});
    // Shows the trained level with the item bonus added: 45 and 3 give 48. Each part is brought
    // into range first and sum() keeps the total there, so extreme data cannot wrap to a negative
    // level.
    const std::string level = words->integer(
        sum(whole(record.optDouble("level", 0)), whole(record.optDouble("itemBonus", 0))));
    // The progress in the level as the training page writes it.
    const std::string progressed = words->integer(NativeTrainingSkills::percentOf(record)) + "%";
    auto label =
        skin->label(words->t("main.attribute.training",
                             {droid::Obj(name), droid::Obj(level), droid::Obj(progressed)}),
                    13, palette.ink, 700);
    label->setTag(droid::Obj("character.skillText." + code));
    line->addView(label, std::make_shared<Linear>(0, WRAP, 1.0f));
    box->addView(line, place(6));
    const double percent = record.optDouble("percent", 0) / 100;
    // A percent of 37.5 arrives here as 0.375 and fills 375 of the bar's 1000 steps. The
    // comparison is false for not-a-number, which gives an empty bar as negative values do, and
    // 130 percent is cut to a full one.
    auto progress = bar(NativeTrainingSkills::COLORS[i], percent > 0 ? std::min(percent, 1.0) : 0);
    progress->setTag(droid::Obj("character.skill." + code));
    auto p = std::make_shared<Linear>(MATCH, skin->u(10), 0.0f);
    p->topMargin = skin->u(3);
    box->addView(progress, p);
  }
  return box;
}

}  // namespace orvek
