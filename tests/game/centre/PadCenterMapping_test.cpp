// The mapping tab's action list on the real activity: its rows, the chips
// and labels they show, the remove button and what selecting a row shows
// on the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/centre/centre_fixture.h"

namespace orvek {
namespace {

using CentreMapping = test::CentreTest;

TEST_F(CentreMapping, TheListHasAHeadingPerCategoryThenItsActions) {
  PadCenter& c = open();
  ActionRows& rows = *c.parts->actionRows;
  ASSERT_EQ(rows.count(), static_cast<int>(PadModel::actions().size() + 3));
  int headings = 0;
  std::string category;
  for (int i = 0; i < rows.count(); ++i) {
    const ActionRows::Item& item = rows.items[static_cast<size_t>(i)];
    EXPECT_EQ(rows.height(i), item.header ? 15 : 26) << i;
    EXPECT_EQ(rows.gap(i), item.header ? 3 : 4) << i;
    EXPECT_EQ(rows.selectable(i), !item.header) << i;
    if (item.header) {
      EXPECT_EQ(item.name, PadModel::categories()[static_cast<size_t>(headings++)]);
      category = item.name;
    } else {
      EXPECT_EQ(PadModel::category(item.name), category) << item.name;
    }
  }
  EXPECT_EQ(headings, 3);

  // Focusing the list selects its first action, never a heading; moving
  // down past the last "move" action skips the next heading.
  c.focus(c.parts->actions.get(), true);
  EXPECT_EQ(c.parts->actions->selected, 1);
  int lastMove = 1;
  while (!rows.items[static_cast<size_t>(lastMove + 1)].header) ++lastMove;
  c.parts->actions->select(lastMove);
  c.navigate(20);
  EXPECT_EQ(c.parts->actions->selected, lastMove + 2);
  // A tap on a heading does nothing.
  rows.tapped(0, 10, 5);
  EXPECT_FALSE(c.capture.active());
}

TEST_F(CentreMapping, TheChipShowsTheFirstControlAndHowManyMore) {
  PadCenter& c = open();
  ActionRows& rows = *c.parts->actionRows;
  c.editing().bindings = {{"rt", "attack"}, {"south", "attack"}, {"lb+west", "attack"}};
  const std::vector<PadModel::Token> chip = rows.chipOf("attack");
  std::vector<PadModel::Token> want = c.glyph("south");
  want.push_back({PadModel::Token::Text, " " + activity->t("pad.pc.more", "2"), 0xffe3c588u});
  EXPECT_EQ(chip, want);
  EXPECT_TRUE(rows.chipOf("heal").empty()) << "unbound";
  c.editing().bindings = {{"east", "heal"}};
  EXPECT_EQ(rows.chipOf("heal"), c.glyph("east")) << "one control, no count";
}

TEST_F(CentreMapping, ALongLabelShrinksThenWrapsOntoTwoLines) {
  PadCenter& c = open();
  ActionRows& rows = *c.parts->actionRows;
  const std::string action = "attack";
  const float wide = 400;
  std::vector<ActionRows::Line> lines = rows.label(action, wide);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0].size, 11);
  EXPECT_FLOAT_EQ(lines[0].baseline, 17);

  // Measure the text to pick widths that force each case.
  droid::Paint paint = c.style.text(11, 400, 0, droid::Paint::LEFT);
  const float full = PadGlyph::measure(PadGlyph::text(c.actionText(action), 0), paint);
  lines = rows.label(action, full * 9.7f / 11);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(lines[0].size, 9.5f);
  EXPECT_LT(lines[0].size, 11);

  // Two words in a width that holds the longer one at 9.5 only.
  const std::string two = "zoomIn";
  const std::string text = c.actionText(two);
  const size_t space = text.find(' ');
  ASSERT_NE(space, std::string::npos) << text;
  paint.setTextSize(9.5f);
  const float word = PadGlyph::measure(PadGlyph::text(text.substr(0, space + 1), 0), paint);
  lines = rows.label(two, word + 1);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_FLOAT_EQ(lines[0].baseline, 11.5f);
  EXPECT_FLOAT_EQ(lines[1].baseline, 22);
  EXPECT_FLOAT_EQ(lines[0].size, 9.5f);
  EXPECT_EQ(test::CentreTest::text(lines[0].tokens) + " " + test::CentreTest::text(lines[1].tokens),
            text);

  // Words for three or more lines go onto the second, which shrinks to fit.
  const std::string spell = c.actionText("spell.1");
  lines = rows.label("spell.1", word + 1);
  ASSERT_EQ(lines.size(), 2u) << spell;
  EXPECT_LT(lines[1].size, 9.5f) << spell;
  std::string joined =
      test::CentreTest::text(lines[0].tokens) + test::CentreTest::text(lines[1].tokens);
  std::erase(joined, ' ');
  std::string words = spell;
  std::erase(words, ' ');
  EXPECT_EQ(joined, words);
}

TEST_F(CentreMapping, ATapOnTheRemoveBoxUnbindsTheAction) {
  PadCenter& c = open();
  ActionRows& rows = *c.parts->actionRows;
  c.editing().bindings = {{"south", "attack"}, {"lb+east", "attack"}, {"east", "heal"}};
  const int row = rows.rowOf("attack");
  const float w = c.parts->actions->frame().right - c.parts->actions->frame().left;
  const struct {
    float x, y;
    bool removes;
  } taps[] = {{w - 141, 10, false},
              {w - 92, 10, false},
              {w - 140, 3.9f, false},
              {w - 120, 22, false},
              {w - 140, 4, true}};
  for (const auto& tap : taps) {
    c.cancelCapture();
    c.parts->actions->select(row);
    rows.tapped(row, tap.x, tap.y);
    EXPECT_EQ(bindingsOf(c, "attack").empty(), tap.removes) << tap.x << "," << tap.y;
    EXPECT_EQ(c.capture.active(), !tap.removes) << tap.x << "," << tap.y;
  }
  EXPECT_EQ(hint(c), activity->t("pad.hint.removed", c.actionText("attack")));
  EXPECT_EQ(PadModel::actionOf(c.editing(), "east"), "heal");

  // An unbound action starts its capture from anywhere on its row.
  rows.tapped(row, w - 120, 10);
  EXPECT_TRUE(c.capture.active());
  EXPECT_EQ(c.capture.action(), "attack");
  EXPECT_EQ(hint(c), activity->t("pad.hint.capture"));
}

TEST_F(CentreMapping, WithoutAControllerATapOnlyHints) {
  PadCenter& c = open(false);
  ActionRows& rows = *c.parts->actionRows;
  rows.tapped(rows.rowOf("heal"), 10, 10);
  EXPECT_FALSE(c.capture.active());
  EXPECT_EQ(hint(c), activity->t("pad.hint.noController"));
}

TEST_F(CentreMapping, SelectingAnActionHighlightsItsControl) {
  PadCenter& c = open();
  c.editing().bindings = {
      {"lb+south", "attack"}, {"raw:B7", "heal"}, {"dpad", "move"}, {"east", "speed"}};
  const struct {
    const char* action;
    const char* shown;
  } cases[] = {{"attack", "south"}, {"heal", ""}, {"move", "dpad"}, {"cancel", ""}};
  for (const auto& k : cases) {
    c.parts->pad->select("north");
    c.hintText("held");
    c.parts->actions->select(c.parts->actionRows->rowOf(k.action));
    EXPECT_EQ(c.parts->pad->selected, k.shown) << k.action;
    EXPECT_FALSE(c.hintHeld) << k.action;
  }

  // While a capture runs a selection changes neither the drawing nor the hint.
  c.startCapture("speed");
  c.parts->pad->select("north");
  c.parts->actions->select(c.parts->actionRows->rowOf("attack"));
  EXPECT_EQ(c.parts->pad->selected, "north");
  EXPECT_EQ(hint(c), activity->t("pad.hint.capture"));
}

TEST_F(CentreMapping, TheProfileRowsSelectTheirProfile) {
  PadCenter& c = open();
  c.showTab(PadCenter::Profiles);
  ProfileRows& rows = *c.parts->profileRows;
  ASSERT_GE(c.draft.profiles.size(), 3u);
  ASSERT_EQ(rows.count(), static_cast<int>(c.draft.profiles.size()));
  EXPECT_EQ(rows.height(0), 34);
  EXPECT_EQ(rows.gap(0), 4);
  const std::string edited = c.draftId;
  const std::string second = c.draft.profiles[1].id;
  const std::string third = c.draft.profiles[2].id;

  // A tap and a confirm select the row's profile, never the edited one.
  rows.tapped(1, 5, 5);
  EXPECT_EQ(c.selectedId, second);
  EXPECT_EQ(c.parts->profiles->selected, 1);
  EXPECT_TRUE(c.parts->useButton->isEnabled());
  rows.activated(2);
  EXPECT_EQ(c.selectedId, third);
  EXPECT_EQ(c.parts->profiles->selected, 2);
  EXPECT_EQ(c.draftId, edited);
  c.selectProfile("none such");
  EXPECT_EQ(c.selectedId, third);

  // The second line names the link.
  PadModel::Profile& p = c.draft.profiles[1];
  p.device.clear();
  p.family.clear();
  EXPECT_EQ(rows.linkText(p), "");
  p.family = "playstation";
  EXPECT_EQ(rows.linkText(p),
            activity->t("pad.profile.linked", activity->t("pad.model.playstation")));
  p.device = "dev1";
  EXPECT_EQ(rows.linkText(p), activity->t("pad.profile.linkedDevice"));
}

// A row's tap, confirm and selection each end at their own failure
// boundary: a draft that lost the edited profile throws from none of them.
TEST_F(CentreMapping, ARowsFailureStopsAtTheRow) {
  PadCenter& c = open();
  ActionRows& rows = *c.parts->actionRows;
  const int row = rows.rowOf("attack");
  c.draftId = "gone";
  EXPECT_NO_THROW(rows.tapped(row, 10, 10));
  EXPECT_NO_THROW(rows.activated(row));
  EXPECT_NO_THROW(rows.selectedChanged(row));
  c.draftId = c.draft.active;
  c.cancelCapture();
}

}  // namespace
}  // namespace orvek
