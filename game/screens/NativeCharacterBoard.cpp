/*
 * Turns the player's data into the finished board and hands it to the game windows. show() makes a
 * board that lives only for the call; its content() reads the sheet sections, formats them into
 * Stat rows, has the panels built and then arranges the same panels for either screen shape. The
 * layout helpers at the end set the widths, gaps and bar scale that the panel and header code also
 * uses. Opening the window is the last step, after the whole tree exists.
 */
#include "game/screens/NativeCharacterBoard.h"

#include <cmath>
#include <utility>

#include "droid/view/progress.h"
#include "droid/view/view.h"
#include "droid/view/view_misc.h"
#include "game/character/OriginTitle.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::LayoutParams;
using Linear = droid::LinearLayout::LayoutParams;

std::shared_ptr<Linear> params(int width, int height, float weight) {
  return std::make_shared<Linear>(width, height, weight);
}

}  // namespace

// Members are initialised in the order the class declares them, and palette reads skin, so skin
// must stay declared before it.
NativeCharacterBoard::NativeCharacterBoard(GameContext* owner,
                                           std::shared_ptr<CharacterSheet::Words> wording)
    : activity(owner),
      skin(owner->windows().cartoon()),
      palette(skin->palette),
      words(std::move(wording)),
      player(owner->state().player()) {}

void NativeCharacterBoard::show(GameContext* activity,
                                std::shared_ptr<CharacterSheet::Words> words) {
  NativeCharacterBoard board(activity, std::move(words));
  const std::shared_ptr<droid::View> root =
      board.content(NativeGameplayWindows::portrait(activity));
  NativeGameplayWindows::open(activity, activity->t("main.character"), root, "attributes");
}

std::shared_ptr<droid::View> NativeCharacterBoard::content(bool portrait) {
  // Sheet sections first: a bad one fails before anything is built.
  std::vector<Stat> primary, derived, offensive, bonuses;
  const droid::JSONObject primaries =
      CharacterSheet::group(player, "primary", CharacterSheet::column(CharacterSheet::PRIMARY, 0));
  for (const auto& row : CharacterSheet::PRIMARY) {
    if (!primaries.has(row[0])) continue;
    primary.push_back({art(row[0]), CharacterSheet::attribute(*words, row[0]),
                       words->number(primaries.optDouble(row[0]))});
  }
  const droid::JSONObject values =
      CharacterSheet::group(player, "derived", CharacterSheet::column(CharacterSheet::DERIVED, 0));
  // The position in DERIVED decides the panel: entries 0 to 7 go to the derived group, those from
  // 8 on to the offensive one. Inserting or moving an entry in that table can shift a value into
  // the other panel.
  for (std::size_t i = 0; i < CharacterSheet::DERIVED.size(); ++i) {
    const std::string& code = CharacterSheet::DERIVED[i][0];
    if (!values.has(code)) continue;
    Stat row{art(code), activity->t(CharacterSheet::DERIVED[i][1]),
             derivedValue(code, values.optDouble(code))};
    (i < 8 ? derived : offensive).push_back(std::move(row));
  }
  const droid::JSONObject classBonuses =
      CharacterSheet::group(player, "classBonuses", CharacterSheet::BONUSES);
  for (const std::string& key : CharacterSheet::BONUSES) {
    const double v = classBonuses.optDouble(key, 0);
    // The negated test skips not-a-number along with zero and negative bonuses. The value is a
    // fraction, so 0.25 becomes +25%, and the empty icon makes group() draw it in the good colour.
    if (!(v > 0)) continue;
    bonuses.push_back(
        {"", CharacterSheet::attribute(*words, key), "+" + words->number(v * 100) + "%"});
  }
  const droid::JSONObject effectSection =
      CharacterSheet::group(player, "equipmentEffects", CharacterSheet::EFFECTS);
  const droid::JSONObject skillSection = CharacterSheet::group(
      player, "trainedSkills", CharacterSheet::column(CharacterSheet::SKILLS, 0));

  const auto primaryGroup = group(activity->t("main.attributes.primary"), primary);
  const auto derivedGroup = group(activity->t("main.attributes.derived"), derived);
  const auto offensiveGroup = group(activity->t("royal.character.offensive"), offensive);
  const auto bonusGroup =
      bonuses.empty() ? nullptr : group(activity->t("main.attributes.classBonuses"), bonuses);
  // Null stands for an empty section. column() skips null entries, but the portrait branch adds
  // this panel straight to root and so has to test it itself.
  const auto effectPanel = effectSection.length() > 0 ? effects(effectSection) : nullptr;
  const auto skillPanel = trained(skillSection);

  auto root = activity->col();
  root->setTag(droid::Obj("character.board"));
  if (portrait) {
    root->addView(header(true));
    root->addView(pair(column({primaryGroup, offensiveGroup}), column({derivedGroup, bonusGroup})),
                  place(10));
    if (effectPanel) root->addView(effectPanel, place(10));
    root->addView(skillPanel, place(10));
  } else {
    auto line = activity->row();
    line->setGravity(droid::Gravity::TOP);
    // Width 0 with a weight shares the row: 0.8 for the header and 1.0 for each of the three
    // columns, so the header gets 0.8 of 3.8 parts, about 21 percent of what the margins leave.
    line->addView(header(false), params(0, LayoutParams::WRAP_CONTENT, 0.8f));
    for (const auto& entries : std::vector<std::vector<std::shared_ptr<droid::LinearLayout>>>{
             {primaryGroup, offensiveGroup},
             {derivedGroup, bonusGroup},
             {skillPanel, effectPanel}}) {
      auto p = params(0, LayoutParams::WRAP_CONTENT, 1.0f);
      p->leftMargin = skin->u(10);
      line->addView(column(entries), p);
    }
    root->addView(line);
  }
  if (OriginTitle::owned(player)) root->addView(origin(portrait), place(10));
  return root;
}

std::shared_ptr<droid::LinearLayout::LayoutParams> NativeCharacterBoard::place(float x) const {
  auto p = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 0);
  p->topMargin = skin->u(x);
  return p;
}

std::shared_ptr<droid::LinearLayout> NativeCharacterBoard::column(
    const std::vector<std::shared_ptr<droid::LinearLayout>>& entries) {
  auto layout = activity->col();
  for (const auto& entry : entries) {
    // The gap depends on the children added so far, not on the index, so a null first entry leaves
    // no gap at the top: {null, x} gives x a margin of 0.
    if (entry) layout->addView(entry, place(layout->getChildCount() == 0 ? 0 : 10));
  }
  return layout;
}

std::shared_ptr<droid::LinearLayout> NativeCharacterBoard::pair(
    const std::shared_ptr<droid::View>& a, const std::shared_ptr<droid::View>& b) {
  auto layout = activity->row();
  layout->setGravity(droid::Gravity::TOP);
  layout->addView(a, params(0, LayoutParams::WRAP_CONTENT, 1.0f));
  auto p = params(0, LayoutParams::WRAP_CONTENT, 1.0f);
  p->leftMargin = skin->u(10);
  layout->addView(b, p);
  return layout;
}

std::shared_ptr<droid::ProgressBar> NativeCharacterBoard::bar(int colour, double fraction) {
  auto view = skin->bar(colour);
  view->setMax(1000);
  // Rounds to the nearest thousandth: 0.3756 gives 375.6, which becomes 376. Callers clamp the
  // fraction first, which also keeps not-a-number away from the cast to int, where the result
  // would be undefined.
  view->setProgress(static_cast<int>(std::floor(fraction * 1000 + 0.5)));
  return view;
}

}  // namespace orvek
