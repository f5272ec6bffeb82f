// The controller drawing on the UI host: its two modes and when it moves
// between them, live state and selection with what they redraw, and taps.
#include "game/pad/PadControllerView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diagram_support.h"
#include "kit_host.h"

namespace orvek {
namespace {

using View = PadControllerView;
using Calls = std::vector<std::string>;

class PadControllerViewTest : public pad_test::KitHostTest {
 protected:
  void SetUp() override {
    KitHostTest::SetUp();
    // Made before the source, because the source's translator is built from these bundles.
    i18n = pad_test::bundles("pt-BR");
    source = std::make_unique<pad_test::DiagramSource>(pad_test::translator(i18n));
  }
  // The drawing on a fresh stage, its units the stage's.
  std::shared_ptr<View> show() {
    auto s = stage();
    auto view = std::make_shared<View>(nullptr, &style, source.get());
    s->place(view, pad_test::diagramFrame());
    // Drawing once here means that a later frame() reports just the rectangles changed since,
    // which the redraw checks rely on.
    frame();
    return view;
  }
  // The part's rectangle in pixels, from its logical frame.
  static droid::Rect pixels(const droid::RectF& f) {
    // Two pixels make a unit, so half units survive the cast: 20.5 becomes 41. Comparing whole
    // pixels also avoids exact comparison of floats.
    return {static_cast<int>(f.left * 2), static_cast<int>(f.top * 2),
            static_cast<int>(f.right * 2), static_cast<int>(f.bottom * 2)};
  }
  void tap(float x, float y) {
    press(x, y);
    release(x, y);
  }

  std::shared_ptr<I18n> i18n;
  std::unique_ptr<pad_test::DiagramSource> source;
  pad_test::Pads pads;
};

TEST_F(PadControllerViewTest, WithoutAControllerTheIdleDiagramTakesTaps) {
  // No device has been set on the source, which selects the diagram in its idle state instead of
  // the raw grid.
  auto view = show();
  EXPECT_TRUE(view->diagram);
  ASSERT_EQ(view->parts.size(), 17u);
  ASSERT_NE(view->body, nullptr);
  ASSERT_NE(view->callouts, nullptr);
  EXPECT_EQ(view->callouts->getVisibility(), droid::View::VISIBLE);
  // The 17 parts plus the body and the callouts.
  EXPECT_EQ(view->getChildCount(), 19);
  for (std::size_t i = 0; i < view->parts.size(); ++i) {
    // This cast is valid in diagram mode only; in raw mode the same vector holds RawCell objects.
    // Indices into parts follow the order of geometries(), which the name check confirms and other
    // tests depend on.
    auto* c = static_cast<View::Component*>(view->parts[i].get());
    EXPECT_STREQ(c->geometry.name, View::geometries()[i].name);
    EXPECT_FALSE(c->held || c->clicked || c->value.x != 0 || c->value.y != 0) << c->geometry.name;
    // Placed at its tap area.
    const droid::RectF f = c->frame();
    const droid::RectF g = View::grown(c->geometry);
    EXPECT_EQ(pixels(f), pixels(g)) << c->geometry.name;
  }
  EXPECT_EQ(pixels(View::grown(View::geometries()[14])), pixels({207, 201, 234, 219}));  // select
  EXPECT_EQ(pixels(View::grown(View::geometries()[6])), pixels({176, 240, 195, 258}));   // dpad.up
  EXPECT_EQ(pixels(view->body->frame()), pixels({60, 160, 424, 348}));
  EXPECT_EQ(pixels(view->callouts->frame()), pixels({22, 130, 460, 336}));
  tap(334, 232);
  EXPECT_EQ(source->picks, Calls{"south"});
}

TEST_F(PadControllerViewTest, AnUnmappedPadShowsAtMost42RawCells) {
  const droid::GameControllerState raw = pad_test::rawPad("r1", 50);
  // The view reads its device from the source, so a new snapshot has no effect until it is stored
  // there.
  source->device = pads.update(raw, source->profile);
  auto view = show();
  EXPECT_FALSE(view->diagram);
  EXPECT_EQ(view->rawDevice, "r1");
  EXPECT_EQ(view->body, nullptr);
  EXPECT_EQ(view->callouts, nullptr);
  // The pad reports 50 controls; the grid stops after 7 rows of 6, and the remaining 8 get no
  // cell.
  ASSERT_EQ(view->parts.size(), 42u);
  EXPECT_EQ(view->getChildCount(), 42);
  for (std::size_t i = 0; i < 42; ++i) {
    auto* cell = static_cast<View::RawCell*>(view->parts[i].get());
    EXPECT_EQ(cell->index, static_cast<int64_t>(i));
    EXPECT_EQ(cell->name, "B" + std::to_string(i + 1));
    const droid::RectF f = cell->frame();
    // Columns are 68 units apart and rows 28. Cell 41 is column 5 of row 6, so it starts at 40 + 5
    // * 68 = 380 and 142 + 6 * 28 = 310, the corner checked below.
    EXPECT_EQ(f.left, 40 + static_cast<float>(i % 6) * 68) << i;
    EXPECT_EQ(f.top, 142 + static_cast<float>(i / 6) * 28) << i;
  }
  EXPECT_EQ(pixels(view->parts[0]->frame()), pixels({40, 142, 102, 164}));
  EXPECT_EQ(pixels(view->parts[41]->frame()), pixels({380, 310, 442, 332}));
  // Asking for callouts in raw mode must neither create them nor cause a redraw.
  view->setCallouts(true);
  EXPECT_EQ(view->callouts, nullptr);
  EXPECT_EQ(view->getChildCount(), 42);
  EXPECT_TRUE(frame().empty());
  tap(71, 153);
  EXPECT_EQ(source->picks, Calls{"raw:B1"});
}

TEST_F(PadControllerViewTest, RebuildsOnlyWhenTheKindOfDeviceChanges) {
  auto view = show();
  // A rebuild makes new part objects, so comparing pointers detects it. This copy keeps the old
  // part alive, which stops a new one from reusing its address.
  const auto first = view->parts.front();
  view->select("south");
  view->setCallouts(false);
  // A standard pad connecting keeps the idle diagram's parts.
  droid::GameControllerState standard = pad_test::pad("p1");
  source->device = pads.update(standard, source->profile);
  view->live();
  EXPECT_EQ(view->parts.front(), first);

  droid::GameControllerState one = pad_test::rawPad("r1", 8);
  droid::GameControllerState two = pad_test::rawPad("r2", 3);
  // The parts are rebuilt when the mode changes or another raw pad takes over. Going from no
  // device to the standard pad is not a rebuild, since both use the diagram, while r1 to r2 is one
  // although both are grids.
  const struct {
    droid::GameControllerState* state;  // null: no device
    bool rebuilds;
    std::size_t parts;
  } steps[] = {{&one, true, 8},  {&one, false, 8},     {&one, false, 8},     {&two, true, 3},
               {&two, false, 3}, {nullptr, true, 17},  {nullptr, false, 17}, {&standard, false, 17},
               {&two, true, 3},  {&standard, true, 17}};
  int n = 0;
  for (const auto& step : steps) {
    ++n;
    if (step.state) {
      // Flips the first raw control between steps, so repeated steps with one pad bring a changed
      // value and show that values alone do not rebuild. The standard pad has no raw controls,
      // hence the check for empty.
      if (!step.state->raw.empty()) step.state->raw[0].value = n % 2 ? 1.0f : 0.0f;
      source->device = pads.update(*step.state, source->profile);
    } else {
      source->device = nullptr;
    }
    const auto before = view->parts.front();
    view->live();
    EXPECT_EQ(view->parts.front() != before, step.rebuilds) << n;
    EXPECT_EQ(view->parts.size(), step.parts) << n;
    // The raw pads here have 8 and 3 controls, so a count of 17 can only mean the diagram.
    EXPECT_EQ(view->diagram, step.parts == 17) << n;
    // The selection and the callouts' visibility survive every rebuild.
    EXPECT_EQ(view->selected, "south") << n;
    // The callouts do not exist in raw mode. When the diagram comes back they are new, yet must
    // still be hidden by the earlier setCallouts(false).
    if (view->callouts) {
      EXPECT_EQ(view->callouts->getVisibility(), droid::View::GONE) << n;
    }
  }
  EXPECT_EQ(view->rawDevice, "");
  // refresh() makes the same check.
  source->device = pads.update(one, source->profile);
  view->refresh();
  EXPECT_EQ(view->rawDevice, "r1");
}

TEST_F(PadControllerViewTest, LiveRedrawsOnlyTheControlsThatChanged) {
  droid::GameControllerState state = pad_test::pad("p1");
  source->device = pads.update(state, source->profile);
  auto view = show();
  const droid::Rect south = pixels(View::grown(View::geometries()[13]));
  state.buttons[pad_test::buttonIndex("south")] = true;
  source->device = pads.update(state, source->profile);
  view->live();
  auto* c = static_cast<View::Component*>(view->parts[13].get());
  EXPECT_TRUE(c->held);
  // The comparison is with the whole list, so a redraw of a second control would fail it as well.
  EXPECT_EQ(frame(), std::vector<droid::Rect>{south});
  // The device has not changed since the last call, so live() finds nothing to invalidate.
  view->live();
  EXPECT_TRUE(frame().empty());
  // The same selection again redraws nothing; a new one redraws all.
  view->select("lb");
  EXPECT_FALSE(frame().empty());
  view->select("lb");
  EXPECT_TRUE(frame().empty());
  // A stick reading beyond the circle is drawn at length 1.
  state.axes[droid::GameControllerState::kLeftX] = 0.9f;
  state.axes[droid::GameControllerState::kLeftY] = 0.9f;
  source->device = pads.update(state, source->profile);
  view->live();
  auto* ls = static_cast<View::Component*>(view->parts[4].get());
  EXPECT_NEAR(ls->value.x, 0.70711f, 1e-4);
  EXPECT_NEAR(ls->value.y, 0.70711f, 1e-4);
  EXPECT_TRUE(ls->held);  // pointing somewhere
  // South is still held but did not change, so its area is absent from the list.
  EXPECT_EQ(frame(), std::vector<droid::Rect>{pixels(View::grown(View::geometries()[4]))});
  // A missing draft profile leaves the update.
  source->profileMissing = true;
  EXPECT_THROW(view->refresh(), droid::IllegalStateException);
}

TEST_F(PadControllerViewTest, SelectionMarksAStickByItsDirections) {
  // A stick is marked by its own name or by its name followed by a dot and a direction. "lsx"
  // shares the prefix but lacks the dot, "l3" is the stick's button, and "dpad.up" does not mark
  // "dpad", which is no stick.
  const struct {
    const char* selected;
    const char* name;
    bool marks;
  } cases[] = {{"ls.left", "ls", true},    {"ls", "ls", true},       {"l3", "ls", false},
               {"lsx", "ls", false},       {"rs3", "rs", false},     {"rs.up", "rs", true},
               {"ls.up", "rs", false},     {"south", "south", true}, {"lb+south", "south", false},
               {"dpad.up", "dpad", false}, {"", "ls", false}};
  for (const auto& c : cases)
    EXPECT_EQ(View::selects(c.selected, c.name), c.marks) << c.selected << " " << c.name;
}

TEST_F(PadControllerViewTest, TapsPickAControlOrAStickButton) {
  auto view = show();
  const struct {
    float x, y;
    const char* picked;
  } cases[] = {
      {161, 209, "l3"},     // 10 units from the left stick's centre
      {164, 209, "ls"},     // 13 units
      {151, 221, "l3"},     // 12 units (within 12.15)
      {299.5f, 259, "r3"},  // 10.5 units from the right stick's (within 10.8)
      {300, 259, "rs"},     // 11 units
      {129, 161, "lb"},        {165, 161, "lt"},   {185.5f, 249, "dpad.up"},
      {220.5f, 210, "select"}, {241, 189, "home"}, {356, 210, "east"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the comparison also fails when one tap makes two picks.
    source->picks.clear();
    tap(c.x, c.y);
    EXPECT_EQ(source->picks, Calls{c.picked}) << c.x << ", " << c.y;
  }
  // A release outside the part that took the press is no tap.
  source->picks.clear();
  // The press lands on south and the release 28 units below it, outside its area.
  press(334, 232);
  release(334, 260);
  EXPECT_EQ(source->picks, Calls{});
  view->interactive = false;
  for (const auto& c : cases) tap(c.x, c.y);
  EXPECT_EQ(source->picks, Calls{});
  // Nor do the raw cells take taps then.
  source->device = pads.update(pad_test::rawPad("r1", 4), source->profile);
  // The cells built here come into being while taps are off, and must obey the flag just like
  // parts that existed before.
  view->live();
  frame();
  tap(71, 153);
  EXPECT_EQ(source->picks, Calls{});
  // No rebuild follows, so the existing cells have to consult the flag at the time of the tap and
  // not keep a copy from their creation.
  view->interactive = true;
  tap(71, 153);
  EXPECT_EQ(source->picks, Calls{"raw:B1"});
}

TEST_F(PadControllerViewTest, APickThatRebuildsTheViewLeavesTheTappedPartAlive) {
  auto view = show();
  const droid::GameControllerState raw = pad_test::rawPad("r1", 4);
  // A weak pointer watches the part without keeping it alive; a shared one would make both expiry
  // checks meaningless.
  const std::weak_ptr<PadPart> tapped = view->parts[13];  // "south"
  // Runs while the tapped part is still handling its release. live() then replaces the parts, so
  // destroying the old one at once would return control into a dead object.
  source->onPick = [&](const std::string&) {
    source->device = pads.update(raw, source->profile);
    view->live();
  };
  tap(334, 232);
  EXPECT_EQ(source->picks, Calls{"south"});
  EXPECT_FALSE(view->diagram);
  // Released on a later turn of the looper.
  EXPECT_FALSE(tapped.expired());
  // Gives the looper the turn in which the last reference is dropped, which shows that the delay
  // does not become a leak.
  advance(1);
  EXPECT_TRUE(tapped.expired());
}

}  // namespace
}  // namespace orvek
