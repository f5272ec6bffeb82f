// The skills book: the spells page with the points banner, the grid of the
// class's skills and the selected skill's detail, and the upgrade road.
// Nothing here is updated in place: a tap, an upgrade reply or a resize
// builds the whole window again through skills().
#include "game/windows/NativeSkillsBook.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/animator.h"
#include "droid/view/buttons.h"
#include "droid/view/grid_layout.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/screens/NativeTrainingSkills.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/NativeWindowGeometry.h"
#include "game/windows/NativeSettingsWindow.h"
#include "game/windows/NativeSkillText.h"

namespace orvek {

namespace {
using Windows = NativeGameplayWindows;
}  // namespace

namespace {

using droid::Gravity;

using droid::LayoutParams;

using Linear = droid::LinearLayout::LayoutParams;
using Frame = droid::FrameLayout::LayoutParams;

// A skill with a nonempty "support" text has no ranks to buy: it gets no rank badge, rank line or
// upgrade button, and upgradable refuses it.
bool support(const droid::JSONObject& skill) { return !skill.optString("support").empty(); }
int requiredLevel(const droid::JSONObject& skill) { return intOf(skill, "requiredLevel", 1); }
// The default of 10 is also the rank at which NativeSkillText::factor stops growing. A higher
// limit in the record would raise the rank shown but not the scaling in the formula text.
int maxRank(const droid::JSONObject& skill) { return intOf(skill, "maxSkillLevel", 10); }

// What the spells page and the detail panel derive from the screen.
struct Screen {
  bool portrait = false;
  bool compact = false;
  float available = 0;  // HUD units
};

// Converts the content size from pixels to HUD units by dividing by density times hudScale: 1200
// pixels at density 2 and scale 1.2 are 500 units. Both the page and the detail panel call it, so
// they agree on the layout for one build.
Screen screen(CommandContext* activity) {
  const auto [W, H] = activity->contentSize();
  const float s = activity->getResources().getDisplayMetrics().density * activity->hudScale;
  Screen out;
  out.portrait = W < H;
  // Compact means a low landscape screen, with 500 units itself included; a portrait screen is
  // never compact.
  out.compact = !out.portrait && static_cast<float>(H) / s <= 500;
  const NativeWindowGeometry g(static_cast<float>(W) / s, static_cast<float>(H) / s);
  out.available = g.width - 2 * g.side;
  return out;
}

std::shared_ptr<droid::TextView> label(CommandContext* activity, const std::string& text,
                                       float size, int color, int weight) {
  return NativeGameplayWindows::text(activity, text, size, color, weight);
}

// A line with a second view drawn over it: laid out in the line's own
// height, the second view centred on the line and spilling into the gaps
// around it. The upgraded banner shows over the rank line so that nothing
// below it moves: the upgrade button stays under the pointer that pressed it.
class OverLine : public droid::FrameLayout {
 public:
  using droid::FrameLayout::FrameLayout;
  // The base class must run first, since it measures the children and settles the width. Its
  // height, which follows the tallest child, is then replaced by that of the first child plus
  // padding: a 20 pixel line under a 34 pixel banner stays 20 high. Without children the height is
  // the padding alone.
  void onMeasure(int widthSpec, int heightSpec) override {
    droid::FrameLayout::onMeasure(widthSpec, heightSpec);
    const int line = getChildCount() > 0 ? getChildAt(0)->getMeasuredHeight() : 0;
    setMeasuredDimension(getMeasuredWidth(), line + getPaddingTop() + getPaddingBottom());
  }
  void onLayout(bool, int left, int top, int right, int bottom) override {
    const int height = bottom - top;
    for (int i = 0; i < getChildCount(); ++i) {
      droid::View* child = getChildAt(i);
      const int h = child->getMeasuredHeight();
      // For a child taller than the line the offset is negative: (20 - 34) / 2 = -7, so the banner
      // sticks out 7 pixels above and 7 below.
      const int y = i == 0 ? getPaddingTop() : (height - h) / 2;
      child->layout(0, y, right - left, y + h);
    }
  }
};

}  // namespace

// The id of the skill whose upgrade was just answered. The upgrade callback sets it and the next
// spells() call takes it, so the banner and pulse play for one build only. If the book is closed
// when the answer comes, the id waits for the next time the book is built.
std::string NativeSkillsBook::upgradedSkill;

// --- Skill rules --------------------------------------------------------------------

int NativeSkillsBook::rank(CommandContext* activity, const droid::JSONObject& skill) {
  // A skill absent from "skillRanks" counts as rank 1, not 0, which matches the unscaled first
  // rank in NativeSkillText::factor.
  return intOf(Json::object(activity->state().player(), "skillRanks"), skill.optString("id"), 1);
}

// All conditions must hold: not a support skill, below its top rank, at least one point, and the
// required level. A "god" player gets no exception here, although the grid shows that player no
// locks.
bool NativeSkillsBook::upgradable(CommandContext* activity, const droid::JSONObject& skill) {
  if (support(skill)) return false;
  const droid::JSONObject player = activity->state().player();
  return rank(activity, skill) < maxRank(skill) && intOf(player, "skillPoints", 0) > 0 &&
         intOf(player, "level", 0) >= requiredLevel(skill);
}

// Call this only for a skill that upgradable has refused and that is not a support skill. It tests
// the top rank, then the level, and blames missing points by elimination. A player who lacks both
// level and points is told about the level.
std::string NativeSkillsBook::upgradeBlocked(CommandContext* activity,
                                             const droid::JSONObject& skill) {
  if (rank(activity, skill) >= maxRank(skill)) return activity->t("window.max_rank");
  if (intOf(activity->state().player(), "level", 0) < requiredLevel(skill)) {
    return activity->t("window.requires_level", activity->i18n->integer(requiredLevel(skill)));
  }
  return activity->t("window.no_points");
}

// Adds a press highlight as the view's foreground, so it is drawn over the tile's picture and
// badges. Any foreground the view already had is kept for the unpressed state.
void NativeSkillsBook::pressableView(CommandContext* activity, droid::View* view) {
  auto states = std::make_shared<droid::StateListDrawable>();
  auto highlight = std::make_shared<droid::GradientDrawable>();
  highlight->setCornerRadius(static_cast<float>(activity->hu(14)));
  highlight->setColor(CartoonPalette::alpha(activity->windows().cartoon()->palette.ink, 0.12f));
  // A state list uses its first matching entry. The empty set added later matches every state, so
  // the pressed entry has to come before it or it would never show.
  states->addState({droid::StateSet::PRESSED}, highlight);
  std::shared_ptr<droid::Drawable> rest = view->getForeground();
  if (!rest) rest = std::make_shared<droid::ColorDrawable>(0);
  states->addState({}, rest);
  states->setExitFadeDuration(160);
  view->setForeground(states);
}

// Rebuilds the book only while it is the window on screen. An upgrade answer can arrive after the
// player has closed it or opened another window, and an unconditional rebuild would bring the book
// back over that.
void NativeSkillsBook::refresh(CommandContext* activity) {
  if (activity->windows().openDialog && activity->windows().openDialog->isShowing() &&
      activity->windows().windowKey == "skills") {
    skills(activity);
  }
}

// --- The window -----------------------------------------------------------------------

void NativeSkillsBook::skills(CommandContext* activity) {
  // Any tab value other than "spells" shows the training page.
  const bool showSpells = activity->windows().skillsTab == "spells";
  auto training = std::make_shared<NativeTrainingSkills>(activity);
  // Both pages are built on every call and the one not chosen is hidden. INVISIBLE, unlike GONE,
  // leaves it taking part in layout. Building the spells page also takes upgradedSkill, whichever
  // tab is shown.
  std::shared_ptr<droid::View> book = spells(activity);
  (showSpells ? std::static_pointer_cast<droid::View>(training->root) : book)
      ->setVisibility(droid::View::INVISIBLE);
  auto pages = std::make_shared<Windows::Pages>(activity, training->root, book);
  auto content = activity->col();
  content->addView(NativeTrainingSkills::tabs(activity, showSpells));
  Windows::full(activity, content.get(), pages, 12);
  Windows::open(activity, activity->t(showSpells ? "training.spells" : "training.title"), content,
                "skills");
  // This field keeps the training object alive after the call returns, and replaces the one from
  // the previous build.
  activity->windows().trainingSkills = std::move(training);
}

std::shared_ptr<droid::View> NativeSkillsBook::spells(CommandContext* activity) {
  const std::vector<droid::JSONObject> list = activity->commands().classSkills();
  // The selection below needs a first entry. The exception leaves skills() before Windows::open is
  // reached, so no partly filled window appears.
  if (list.empty()) throw droid::IllegalStateException(activity->t("window.no_skills"));

  // A moved-from string has an unspecified value, so the explicit clear is what guarantees that
  // the next build sees no pending upgrade.
  const std::string pulsed = std::move(upgradedSkill);
  upgradedSkill.clear();

  // The first skill stands in when the remembered id is empty or not in this class's list. Writing
  // the result back below lets the tile loop compare against an id that is really in the grid.
  droid::JSONObject selected = list.front();
  for (const droid::JSONObject& skill : list) {
    if (skill.optString("id") == activity->windows().selectedSkill) selected = skill;
  }
  activity->windows().selectedSkill = selected.optString("id");

  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const CartoonPalette& palette = skin->palette;
  const droid::JSONObject player = activity->state().player();
  const bool god = player.optBoolean("god", false);
  const int level = intOf(player, "level", 0);
  const Screen where = screen(activity);

  std::shared_ptr<droid::LinearLayout> holder = where.portrait ? activity->col() : activity->row();
  holder->setGravity(Gravity::TOP);

  const int columns = where.portrait ? 5 : 4;
  const int gap = activity->hu(where.portrait ? 7.0f : where.compact ? 6.0f : 9.0f);
  // The 16 units taken off are the margin between the grid and the detail panel. With 816 units
  // available a compact screen gives the grid 800 × 0.4 = 320 and a taller one 800 × 0.425 = 340.
  // The lower bounds keep tiles usable on narrow screens.
  const float width = where.portrait  ? where.available
                      : where.compact ? std::max((where.available - 16) * 0.4f, 180.0f)
                                      : std::max((where.available - 16) * 0.425f, 220.0f);
  // What is left for the tiles after the grid's padding of 3 units on each side and the gaps
  // between columns; four columns have three gaps.
  const int inner = activity->hu(width) - activity->hu(6) - gap * (columns - 1);
  const int cell = inner / columns;
  // Pixels left over by the division go one each to the first columns, so the row fills its width
  // exactly: 302 pixels over 4 columns give 76, 76, 75 and 75.
  const int wider = inner % columns;

  auto grid = std::make_shared<droid::GridLayout>(activity);
  grid->setColumnCount(columns);
  const int pad = activity->hu(3);
  grid->setPadding(pad, pad, pad, pad);

  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  const int count = static_cast<int>(list.size());
  // Row index of the last tile, counted from 0: nine skills in four columns give 8 / 4 = 2. It
  // serves to drop the margin under that row.
  const int lastRow = (count - 1) / columns;
  for (int i = 0; i < count; ++i) {
    const droid::JSONObject& skill = list[i];
    const int column = i % columns;
    const int tileWidth = cell + (column < wider ? 1 : 0);
    // Tiles are square, except that a compact screen caps their height at 80 units to save
    // vertical room.
    const int tileHeight = where.compact ? std::min(activity->hu(80), tileWidth) : tileWidth;
    const bool chosen = skill.optString("id") == activity->windows().selectedSkill;

    auto tile = std::make_shared<droid::FrameLayout>(activity);
    tile->setBackground(
        chosen ? std::shared_ptr<droid::Drawable>(skin->chunky(CartoonSkin::Kind::Gold, 14, 4))
               : skin->card());
    auto picture = Windows::icon(activity, skill);
    auto pictureParams =
        std::make_shared<Frame>(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT);
    const int m = activity->hu(8);
    pictureParams->leftMargin = pictureParams->topMargin = m;
    pictureParams->rightMargin = pictureParams->bottomMargin = m;
    tile->addView(picture, pictureParams);
    // The lock is only a look: it dims the picture and changes the badge. The tile can still be
    // tapped, so that a skill can be read about before its level is reached.
    const bool locked = !god && level < requiredLevel(skill);
    picture->setAlpha(locked ? 0.45f : 1.0f);
    tile->contentDescription = plaintext::name(skill, "name");
    const std::string id = skill.optString("id");
    // The listener holds the activity weakly, so the view tree does not keep it alive. The locked
    // pointer keeps it for the length of the rebuild, which replaces the window this tile belongs
    // to.
    tile->setOnClickListener([owner, id](droid::View*) {
      const std::shared_ptr<CommandContext> self = owner.lock();
      if (!self) return;
      self->windows().selectedSkill = id;
      skills(self.get());
    });

    // A locked skill shows the level it needs, an open one its rank such as 3/10, and an open
    // support skill no badge at all.
    std::string badge;
    if (locked) {
      badge = activity->t("window.level", activity->i18n->integer(requiredLevel(skill)));
    } else if (!support(skill)) {
      badge = activity->i18n->integer(rank(activity, skill)) + "/" +
              activity->i18n->integer(maxRank(skill));
    }
    if (!badge.empty()) {
      auto text = label(activity, badge, 10, palette.paper, 800);
      text->setGravity(Gravity::CENTER);
      text->setBackground(skin->dark(5));
      auto params =
          std::make_shared<Frame>(LayoutParams::MATCH_PARENT, activity->hu(16), Gravity::BOTTOM);
      params->bottomMargin = activity->hu(5);
      tile->addView(text, params);
    }
    if (upgradable(activity, skill)) {
      auto plus = label(activity, "+", 14, palette.ink, 900);
      plus->setGravity(Gravity::CENTER);
      plus->setBackground(skin->box(palette.gold, 2, 9));
      auto params =
          std::make_shared<Frame>(activity->hu(18), activity->hu(18), Gravity::TOP | Gravity::END);
      params->topMargin = activity->hu(4);
      params->rightMargin = activity->hu(4);
      tile->addView(plus, params);
    }
    pressableView(activity, tile.get());

    auto params = std::make_shared<droid::GridLayout::LayoutParams>(tileWidth, tileHeight);
    // The last column and row carry no margin, because the tile width was computed with one gap
    // fewer than there are columns. A margin there would make the row wider than the grid.
    params->rightMargin = column == columns - 1 ? 0 : gap;
    params->bottomMargin = i / columns == lastRow ? 0 : gap;
    grid->addView(tile, params);
  }
  holder->addView(grid, std::make_shared<Linear>(activity->hu(width), LayoutParams::WRAP_CONTENT));

  // The detail shows its upgrade banner only if the upgraded skill is still the selected one. If
  // the player has tapped another skill meanwhile, only the points banner pulses.
  auto detail = skillDetail(activity, selected, where.portrait,
                            !pulsed.empty() && pulsed == selected.optString("id"));
  if (where.portrait) {
    auto params = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    params->topMargin = activity->hu(12);
    holder->addView(detail, params);
  } else {
    // Zero width with weight 1 gives the detail whatever the fixed-width grid leaves of the row.
    auto params = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
    params->leftMargin = activity->hu(16);
    holder->addView(detail, params);
  }

  const int points = intOf(player, "skillPoints", 0);
  auto banner =
      label(activity, activity->t("window.points_available", activity->i18n->integer(points)), 15,
            points > 0 ? palette.ink : palette.paper, 800);
  banner->setGravity(Gravity::CENTER);
  banner->setPadding(activity->hu(12), activity->hu(7), activity->hu(12), activity->hu(7));
  if (points > 0) {
    banner->setBackground(skin->box(palette.gold, 3, 14));
  } else {
    banner->setBackground(skin->dark(14));
  }
  banner->setTag(droid::Obj(std::string("skills.points")));

  auto page = activity->col();
  auto bannerParams =
      std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  bannerParams->bottomMargin = activity->hu(8);
  page->addView(banner, bannerParams);
  page->addView(holder,
                std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  if (!pulsed.empty()) Windows::pulse(banner.get());
  return page;
}

// Builds the panel from top to bottom: icon, texts, three facts, rank line, formula section and
// buttons. Everything is read from the state once, at build time, so a later change shows only
// after another build.
std::shared_ptr<droid::View> NativeSkillsBook::skillDetail(CommandContext* activity,
                                                           const droid::JSONObject& skill,
                                                           bool portrait, bool upgraded) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const CartoonPalette& palette = skin->palette;
  I18n& i18n = *activity->i18n;
  const droid::JSONObject player = activity->state().player();
  const Screen where = screen(activity);
  const float G = portrait ? 8.0f : where.compact ? 5.0f : 8.0f;

  auto panel = activity->col();
  const int pad = activity->hu(portrait ? 9.0f : 10.0f);
  panel->setPadding(pad, pad, pad, pad);
  panel->setBackground(skin->group());

  auto glow = std::make_shared<droid::FrameLayout>(activity);
  auto light = std::make_shared<droid::GradientDrawable>();
  // The first colour has alpha 0x3B, 59 of 255 or about 23 percent, and the second is fully
  // transparent, so the light fades out from the centre.
  light->setColors({static_cast<int>(0x3BC28447), 0});
  light->setGradientType(droid::GradientDrawable::RADIAL_GRADIENT);
  light->setGradientRadius(static_cast<float>(activity->hu(100)));
  glow->setBackground(light);
  const int side = activity->hu(portrait ? 48.0f : 44.0f);
  glow->addView(Windows::icon(activity, skill),
                std::make_shared<Frame>(side, side, Gravity::CENTER));
  panel->addView(glow, std::make_shared<Linear>(LayoutParams::MATCH_PARENT,
                                                activity->hu(portrait ? 54.0f : 50.0f)));

  const std::string name = plaintext::name(skill, "name");
  Windows::full(activity, panel.get(), label(activity, name, 18, palette.ink, 900), G);
  Windows::full(activity, panel.get(),
                label(activity, plaintext::paragraph(skill, "description"), 13, palette.ink, 600),
                G);
  Windows::full(activity, panel.get(),
                label(activity, NativeSkillText::area(i18n, skill), 11, palette.help, 700), G);

  const bool god = player.optBoolean("god", false);
  // The zero for a "god" player matches the cost, which NativeSkillText::costs handles by itself.
  // A value that is not finite is turned into 0 where it is worded below.
  const double cooldown = god ? 0.0 : skill.optDouble("cooldown", 0);
  const std::string facts[3][2] = {
      {activity->t("window.cost"), NativeSkillText::costs(i18n, player, skill)},
      {activity->t("window.cooldown"),
       activity->t("skills.cooldown_seconds", i18n.number(std::isfinite(cooldown) ? cooldown : 0))},
      {activity->t("window.level_label"), i18n.integer(requiredLevel(skill))}};
  auto row = activity->row();
  for (const auto& [caption, value] : facts) {
    auto fact = activity->col();
    fact->addView(label(activity, caption, 11, palette.label, 800),
                  std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    Windows::full(activity, fact.get(), label(activity, value, 14, palette.ink, 800), 4);
    row->addView(fact, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  }
  Windows::full(activity, panel.get(), row, 8);

  // The banner, the rank line and the formula text all use this one value, so they cannot disagree
  // within a build.
  const int held = rank(activity, skill);
  std::shared_ptr<droid::TextView> banner;
  if (upgraded) {
    banner = label(activity, activity->t("window.upgraded", name, i18n.integer(held)), 13,
                   palette.good, 800);
    banner->setPadding(activity->hu(10), activity->hu(7), activity->hu(10), activity->hu(7));
    banner->setBackground(skin->box(CartoonPalette::alpha(palette.good, 0.15f), 2, 10));
    banner->setTag(droid::Obj(std::string("skills.upgraded")));
  }
  if (!support(skill)) {
    // The banner, which words the new rank, takes the rank line's place.
    auto line = std::make_shared<OverLine>(activity);
    auto rankLine =
        label(activity,
              activity->t("window.spell_rank", i18n.integer(held), i18n.integer(maxRank(skill))),
              14, palette.label, 800);
    line->addView(rankLine,
                  std::make_shared<Frame>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    if (banner) {
      // INVISIBLE keeps the rank line measured, and OverLine takes its height from it. With GONE
      // the frame would skip measuring it and the line would lose its height.
      rankLine->setVisibility(droid::View::INVISIBLE);
      line->addView(
          banner, std::make_shared<Frame>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
      // The banner may be taller than its line. With clipping on, the panel would cut the line's
      // drawing at the line's bounds and the overhanging edges would be lost.
      panel->setClipChildren(false);
    }
    Windows::full(activity, panel.get(), line, 8);
  } else if (banner) {
    // A support skill has no rank line to cover, so a banner would take a row of its own.
    Windows::full(activity, panel.get(), banner, 8);
  }
  if (banner) {
    banner->setAlpha(0);
    banner->animate().alpha(1).setDuration(260).start();
    Windows::pulse(banner.get());
  }

  const std::string words = NativeSkillText::formula(i18n, skill, held);
  if (!words.empty()) {
    auto section = activity->col();
    auto text = label(activity, words, 12, palette.help, 700);
    // The formula starts folded, and since every rebuild makes a new panel, it folds again after a
    // tap on a tile or an upgrade.
    text->setVisibility(droid::View::GONE);
    // The section owns the text view; the toggle holds it weakly and does nothing once the view is
    // gone.
    const std::weak_ptr<droid::TextView> shown = text;
    auto toggle = Windows::button(
        activity, activity->t("window.damage_heal"), false, droid::Runnable([shown] {
          if (auto view = shown.lock()) {
            view->setVisibility(view->getVisibility() == droid::View::GONE ? droid::View::VISIBLE
                                                                           : droid::View::GONE);
          }
        }));
    section->addView(toggle, std::make_shared<Linear>(LayoutParams::MATCH_PARENT, skin->u(46)));
    Windows::full(activity, section.get(), text, 6);
    Windows::full(activity, panel.get(), section, 8);
  }

  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  auto actions = activity->row();
  // The window is closed before the cast is issued. The handler carries the skill it was built
  // with, so it does not depend on the current selection.
  auto use = Windows::button(activity, activity->t("main.skills.use"), true,
                             droid::Runnable([owner, skill] {
                               const std::shared_ptr<CommandContext> self = owner.lock();
                               if (!self) return;
                               self->windows().closeDialog();
                               self->commands().cast(skill);
                             }));
  // The question is asked once; the button keeps this answer until the next build.
  use->setEnabled(activity->commands().mayUse(skill));
  use->setTag(droid::Obj(std::string("skills.use")));
  actions->addView(use, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));

  if (!support(skill)) {
    // One result decides the button's wording, its style and whether it can be pressed, so a
    // refused upgrade always shows its reason in place of the action.
    const bool ok = upgradable(activity, skill);
    // The button is made with an empty action because the real listener, set below, needs the
    // pressed view to change its text.
    auto upgrade = Windows::button(
        activity, ok ? activity->t("window.upgrade") : upgradeBlocked(activity, skill), ok,
        droid::Runnable());
    upgrade->setEnabled(ok);
    upgrade->setTag(droid::Obj(std::string("skills.upgrade")));
    const std::string id = skill.optString("id");
    upgrade->setOnClickListener([owner, id](droid::View* view) {
      const std::shared_ptr<CommandContext> self = owner.lock();
      if (!self) return;
      auto* pressed = static_cast<droid::Button*>(view);
      // Disabling comes before sending, so a second press cannot request another upgrade while the
      // first is pending. The button is not re-enabled by hand: the rebuild replaces it.
      pressed->setEnabled(false);
      pressed->setText(self->t("window.upgrading"));
      // The callbacks may run after the activity has gone, so they hold it weakly and look it up
      // again when they run.
      const std::weak_ptr<CommandContext> weak = self;
      const int sent = self->commands().actionAfter("upgradeSkill", Json::obj("skillId", id),
                                                    droid::Runnable([weak, id] {
                                                      // The id must be stored before the refresh, because
                                                      // the refresh runs spells(), which takes it. The
                                                      // other callback stores nothing and just rebuilds,
                                                      // which restores the button without a banner.
                                                      upgradedSkill = id;
                                                      if (auto again = weak.lock())
                                                        refresh(again.get());
                                                    }),
                                                    droid::Runnable([weak] {
                                                      if (auto again = weak.lock())
                                                        refresh(again.get());
                                                    }));
      // On a result of 0 the book is rebuilt at once, so that the button does not stay disabled
      // with its "upgrading" text. The pressed button must not be touched after this, as it
      // belongs to the replaced window.
      if (sent == 0) refresh(self.get());
    });
    auto params = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
    params->leftMargin = activity->hu(6);
    actions->addView(upgrade, params);
  }
  Windows::full(activity, panel.get(), actions, 8);
  return panel;
}

}  // namespace orvek
