// The training page: its construction, the skill cards, the panels of
// attributes, class bonuses and passives, and the tab strip.
#include "game/screens/NativeTrainingSkills.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/character/CharacterSheet.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/NpcWindow.h"
#include "game/i18n/I18n.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::LayoutParams;
using Linear = droid::LinearLayout::LayoutParams;

// Read by the index of IDS, so the order must stay melee, magic, distance, shield. A new skill
// needs an entry here and in COLORS, or at() throws while its card is built.
const std::vector<std::string> ICONS = {
    std::string("/game-assets/item-tooltip-v2/") + "stats/attack.webp",
    "/game-assets/item-stats/magic.webp",
    std::string("/game-assets/item-tooltip-v2/") + "stats/range.webp",
    "/game-assets/item-stats/shield.webp"};

// The sheet's wording over the activity's translations, for the labels of
// the attributes.
class Words : public CharacterSheet::Words {
 public:
  explicit Words(GameContext* activity) : activity_(activity) {}
  std::string t(const std::string& key, const std::vector<droid::Obj>& values) const override {
    return activity_->t(key, values);
  }
  std::string number(double value) const override { return activity_->i18n->number(value); }
  std::string integer(long long value) const override { return activity_->i18n->integer(value); }

 private:
  // Not owned: attributeLabel() makes a Words for a single call, so the pointer need not outlast
  // it.
  GameContext* activity_;
};

// The left margin is taken in final pixels, so callers scale it with u() first; place() differs in
// scaling its top margin itself. A width of 0 with a weight leaves the width to the row's free
// space.
std::shared_ptr<Linear> weighted(int width, int height, float weight, int left) {
  auto params = std::make_shared<Linear>(width, height, weight);
  params->leftMargin = left;
  return params;
}

}  // namespace

// The palette is copied out of the skin, which relies on skin being declared before palette in the
// class. The constructor creates every label empty; the texts come from the refresh() at its end.
NativeTrainingSkills::NativeTrainingSkills(GameContext* owner)
    : activity(owner), skin(owner->windows().cartoon()), palette(skin->palette) {
  const droid::JSONObject player = activity->state().player();
  // Looked up once and kept for the page's life: passives() builds its cards from it, and
  // refresh() takes the class id for the identity line from it.
  classEntry = Json::find(Json::array(activity->state().catalog, "classes"),
                          player.optString("classId", ""));
  const bool portrait = NativeGameplayWindows::portrait(activity);

  // Header: portrait, then name and class, level and experience.
  auto header = activity->row();
  header->setBackground(skin->group());
  header->setPadding(skin->u(10), skin->u(8), skin->u(12), skin->u(8));
  const std::shared_ptr<CharacterArt> art = activity->characterArt();
  auto figure =
      std::make_shared<CharacterView>(activity, art, art->look(player.optJSONObject("wardrobe")));
  figure->setBackground(skin->field());
  const int inset = skin->u(3);
  figure->setPadding(inset, inset, inset, inset);
  header->addView(figure, std::make_shared<Linear>(skin->u(48), skin->u(48)));
  auto identity = activity->col();
  header->addView(identity, weighted(0, LayoutParams::WRAP_CONTENT, 1, skin->u(10)));
  identityLabel = skin->label("", 16, palette.ink, 900);
  identityLabel->setTag(droid::Obj("skills.identity"));
  identity->addView(identityLabel);
  levelLabel = skin->label("", 13, palette.label, 800);
  levelLabel->setTag(droid::Obj("skills.characterLevel"));
  NpcWindow::add(activity, identity.get(), levelLabel, 2);
  experienceBar = skin->bar(palette.gold);
  // Thousandths, the scale in which refresh() works out the position; both have to change
  // together.
  experienceBar->setMax(1000);
  experienceBar->setTag(droid::Obj("skills.experience"));
  identity->addView(experienceBar, place(LayoutParams::MATCH_PARENT, skin->u(12), 5));

  // Two rows of two skill cards.
  auto skills = activity->col();
  // Steps by two and takes i + 1 unchecked, so IDS needs an even count; with an odd one, at() in
  // skill() would throw. C++ leaves open which card of a pair is built first, which does no harm
  // because labels and bars are looked up by id and not by position.
  for (std::size_t i = 0; i < IDS.size(); i += 2) {
    skills->addView(pair(skill(static_cast<int>(i)), skill(static_cast<int>(i + 1))),
                    place(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, i == 0 ? 0 : 8));
  }

  const std::shared_ptr<droid::View> attributes = attributesGroup();
  // Two columns where the panel has the page's whole width, one where it sits in the middle column
  // of three. The result is null without bonuses, hence the checks before it is added.
  const std::shared_ptr<droid::View> bonuses = bonusGroup(portrait ? 2 : 1);
  const std::shared_ptr<droid::View> passive = passives();

  if (portrait) {
    root = activity->col();
    root->addView(header);
    NpcWindow::add(activity, root.get(), skills, 8);
    NpcWindow::add(activity, root.get(), attributes, 8);
    if (bonuses) NpcWindow::add(activity, root.get(), bonuses, 8);
    NpcWindow::add(activity, root.get(), passive, 8);
  } else {
    root = activity->row();
    root->setGravity(droid::Gravity::TOP);
    auto middle = activity->col();
    middle->addView(header);
    NpcWindow::add(activity, middle.get(), attributes, 8);
    if (bonuses) NpcWindow::add(activity, middle.get(), bonuses, 8);
    // The weights 1.25, 1 and 1 add up to 3.25, so the skill cards get about 38 percent of the
    // free width and the other two columns about 31 percent each.
    root->addView(skills, weighted(0, LayoutParams::WRAP_CONTENT, 1.25f, 0));
    root->addView(middle, weighted(0, LayoutParams::WRAP_CONTENT, 1, skin->u(10)));
    root->addView(passive, weighted(0, LayoutParams::WRAP_CONTENT, 1, skin->u(10)));
  }
  // Has to come last, as it writes to labels and bars that the steps above register. It does not
  // reopen the window from here while the state stays the same: the bonus panel was built from the
  // same classBonusIds() that it compares with.
  refresh();
}

std::shared_ptr<droid::View> NativeTrainingSkills::skill(int index) {
  const std::string& id = IDS.at(static_cast<std::size_t>(index));
  auto card = activity->col();
  card->setBackground(skin->card());
  card->setPadding(skin->u(10), skin->u(7), skin->u(10), skin->u(12));

  auto head = activity->row();
  droid::JSONObject description;
  // A description with nothing but an icon path, so that a skill goes through the same icon() as a
  // passive.
  description.put("icon", ICONS.at(static_cast<std::size_t>(index)));
  head->addView(icon(description, 22));
  auto title = skin->label(activity->t("training." + id), 15, palette.ink, 900);
  title->setSingleLine(true);
  head->addView(title, weighted(0, LayoutParams::WRAP_CONTENT, 1, skin->u(6)));
  auto level = skin->label("", 19, palette.ink, 900);
  level->setTag(droid::Obj("skills.level." + id));
  head->addView(level);
  card->addView(head);

  auto barRow = activity->row();
  auto bar = skin->bar(COLORS.at(static_cast<std::size_t>(index)));
  bar->setMax(1000);
  bar->setTag(droid::Obj("skills.bar." + id));
  barRow->addView(bar, std::make_shared<Linear>(0, 14, 1.0f));
  auto percent = skin->label("", 13, palette.ink, 900);
  percent->setTag(droid::Obj("skills.percent." + id));
  barRow->addView(percent,
                  weighted(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, 0, skin->u(6)));
  card->addView(barRow, place(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 5));

  auto bonus = skin->label("", 12, palette.help, 700);
  bonus->setTag(droid::Obj("skills.bonus." + id));
  card->addView(bonus, place(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 4));

  // refresh() reads this array by position: 0 is the level, 1 the percent, 2 the bonus. A changed
  // order would put the texts into the wrong labels without any error.
  skillLabels.put(id, {level, percent, bonus});
  skillBars.put(id, bar);
  return card;
}

std::shared_ptr<droid::View> NativeTrainingSkills::pair(const std::shared_ptr<droid::View>& a,
                                                        const std::shared_ptr<droid::View>& b) {
  // Zero widths with equal weights halve the row, and the full height stretches the shorter card
  // to its neighbour's.
  auto row = activity->row();
  row->addView(a, weighted(0, LayoutParams::MATCH_PARENT, 1, 0));
  row->addView(b, weighted(0, LayoutParams::MATCH_PARENT, 1, skin->u(8)));
  return row;
}

std::shared_ptr<droid::LinearLayout::LayoutParams> NativeTrainingSkills::place(int width,
                                                                               int height,
                                                                               float top) const {
  auto params = std::make_shared<Linear>(width, height);
  params->topMargin = skin->u(top);
  return params;
}

std::shared_ptr<droid::View> NativeTrainingSkills::icon(const droid::JSONObject& description,
                                                        float size) {
  auto view = NativeGameplayWindows::icon(activity, description);
  // The size is attached to the view itself, so callers can add it to a row without passing
  // parameters.
  view->setLayoutParams(std::make_shared<Linear>(skin->u(size), skin->u(size)));
  return view;
}

// --- Panels -----------------------------------------------------------------------------

std::shared_ptr<droid::LinearLayout> NativeTrainingSkills::group(const std::string& title) {
  auto panel = activity->col();
  panel->setBackground(skin->group());
  panel->setPadding(skin->u(12), skin->u(9), skin->u(12), skin->u(10));
  panel->addView(skin->section(title));
  return panel;
}

void NativeTrainingSkills::lines(droid::LinearLayout* panel, const std::vector<Row>& rows,
                                 int columns, int colour, Labels& map, const std::string& prefix) {
  // At least 1, since a step of 0 would never move the loop below forward.
  const std::size_t step = static_cast<std::size_t>(std::max(columns, 1));
  for (std::size_t start = 0; start < rows.size(); start += step) {
    auto line = activity->row();
    for (std::size_t k = start; k < start + step; ++k) {
      auto cell = activity->row();
      line->addView(cell, weighted(0, LayoutParams::WRAP_CONTENT, 1, k == start ? 0 : skin->u(14)));
      // The cell is already in the line at this point and stays empty, but its weight still
      // counts. Five rows in two columns give three lines, the last with one filled and one empty
      // cell, so the fifth name does not spread over the whole width.
      if (k >= rows.size()) continue;
      cell->addView(skin->label(rows[k][1], 14, palette.ink, 700),
                    std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
      auto value = skin->label("", 14, colour, 900);
      value->setTag(droid::Obj(prefix + rows[k][0]));
      cell->addView(
          value, weighted(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, 0, skin->u(6)));
      // Registered under the row's key, through which refresh() finds the label later; a key used
      // twice in one map would leave the earlier label without updates.
      map.put(rows[k][0], value);
    }
    panel->addView(line, place(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 5));
  }
}

std::string NativeTrainingSkills::attributeLabel(const std::string& key) const {
  return CharacterSheet::attribute(Words(activity), key);
}

std::shared_ptr<droid::View> NativeTrainingSkills::attributesGroup() {
  auto panel = group(activity->t("training.attributes"));
  std::vector<Row> rows;
  // The code such as "FOR" becomes the key of the value label, matching the player's "primary"
  // record, while the second entry only selects the wording.
  for (const auto& row : PRIMARY) rows.push_back({row[0], attributeLabel(row[1])});
  lines(panel.get(), rows, 2, palette.ink, attributeValues, "skills.attribute.");
  return panel;
}

std::shared_ptr<droid::View> NativeTrainingSkills::bonusGroup(int columns) {
  const std::vector<std::string> ids = classBonusIds();
  // Returning before anything is registered leaves classBonusValues empty, which refresh()
  // compares with an equally empty set, so a player without bonuses causes no reopening.
  if (ids.empty()) return nullptr;
  auto panel = group(activity->t("training.classBonuses"));
  std::vector<Row> rows;
  for (const std::string& key : ids) rows.push_back({key, attributeLabel(key)});
  lines(panel.get(), rows, columns, palette.good, classBonusValues, "skills.classBonus.");
  return panel;
}

std::shared_ptr<droid::View> NativeTrainingSkills::passives() {
  auto panel = group(activity->t("training.passives"));
  // The texts are written here for good: these labels are not registered, and refresh() does not
  // touch them. An empty list leaves the panel with its heading alone.
  for (const droid::JSONObject& passive : Json::list(Json::array(classEntry, "passives"))) {
    auto card = activity->col();
    card->setBackground(skin->card());
    card->setPadding(skin->u(10), skin->u(7), skin->u(10), skin->u(12));
    auto head = activity->row();
    head->addView(icon(passive, 22));
    head->addView(skin->label(plaintext::name(passive, "name"), 14, palette.ink, 900),
                  weighted(0, LayoutParams::WRAP_CONTENT, 1, skin->u(6)));
    card->addView(head);
    card->addView(skin->label(plaintext::paragraph(passive, "description"), 12, palette.help, 700),
                  place(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 4));
    panel->addView(card, place(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 7));
  }
  return panel;
}

// Decides both which lines bonusGroup() builds and whether refresh() finds the set changed, so the
// two cannot disagree about what counts as shown.
std::vector<std::string> NativeTrainingSkills::classBonusIds() const {
  const droid::JSONObject bonuses = Json::object(activity->state().player(), "classBonuses");
  std::vector<std::string> out;
  for (const std::string& key : BONUS_ORDER) {
    // A value that reads as NaN fails the comparison and is left out, just like zero and negative
    // ones.
    if (bonuses.has(key) && bonuses.optDouble(key) > 0) out.push_back(key);
  }
  return out;
}

std::string NativeTrainingSkills::classBonusText(const std::string& key) const {
  const double v = Json::object(activity->state().player(), "classBonuses").optDouble(key);
  // The stored value is a fraction and the text shows percent to one decimal, so it is rounded in
  // tenths of a percent: 0.0333 becomes 33.3, then 33, and is shown as 3.3. NaN counts as 0, and
  // saturating keeps a huge value from overflowing the integer.
  const double p = v * 100 * 10;
  const double tenths =
      std::isnan(p) ? 0 : static_cast<double>(saturated<long long>(std::floor(p + 0.5)));
  return "+" + activity->i18n->number(tenths / 10) + "%";
}

std::string NativeTrainingSkills::attributeText(const std::string& code) const {
  const double v = Json::object(activity->state().player(), "primary").optDouble(code);
  // Rounds to the nearest whole number with halves going up: 12.5 becomes 13, and -2.5 becomes -2.
  return activity->i18n->integer(saturated<long long>(std::floor(v + 0.5)));
}

// --- Tabs -----------------------------------------------------------------------------

std::shared_ptr<droid::View> NativeTrainingSkills::tabs(GameContext* activity, bool spells) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto strip = activity->row();
  for (const bool spellsTab : {false, true}) {
    const int points = intOf(activity->state().player(), "skillPoints", 0);
    std::string caption;
    // The caption names the points only while there are some to spend; with zero or less the tab
    // carries its plain title.
    if (spellsTab && points > 0) {
      caption = activity->t("training.spells_points", activity->i18n->integer(points));
    } else {
      caption = activity->t(spellsTab ? "training.spells" : "training.title");
    }
    auto button = skin->tab(caption, spellsTab == spells, droid::Runnable([activity, spellsTab] {
                              // Stored before the reflow, so that the window built by it can
                              // already open on the chosen page.
                              activity->windows().skillsTab = spellsTab ? "spells" : "training";
                              activity->windows().reflowWindow("skills");
                            }));
    button->setSingleLine(true);
    button->setTag(droid::Obj(spellsTab ? "skills.tab.spells" : "skills.tab.training"));
    strip->addView(button, weighted(0, LayoutParams::WRAP_CONTENT, 1, spellsTab ? skin->u(10) : 0));
  }
  return strip;
}

}  // namespace orvek
