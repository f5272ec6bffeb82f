// The controller drawing's painters and callouts, read back from the UI
// host's pixels (2 pixels a unit; a sample covers [x, x + 0.5) of a unit)
// and from the callouts' layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagram_support.h"
#include "droid/app/ui_host_test_util.h"
#include "droid/graphics/text_shape.h"
#include "game/pad/PadControllerView.h"
#include "kit_host.h"

namespace orvek {
namespace {

using View = PadControllerView;
using droid::test::sameColor;
using State = droid::GameControllerState;

// Source-over of a translucent colour on an opaque one.
uint32_t over(uint32_t src, uint32_t dst) {
  // Blends with integers, where adding 127 rounds to nearest. For 0x80c5a166 on 0xff302b3c, alpha
  // is 128 and red is (197 * 128 + 48 * 127 + 127) / 255 = 123.
  const uint32_t a = src >> 24;
  // The destination is taken as opaque, so the result's alpha is fixed and the loop covers blue,
  // green and red alone.
  uint32_t out = 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// Starts with a connected pad at rest. Tests edit the state, hand it on through update() and read
// colours back from the layer with at().
class PadDiagramPaint : public pad_test::KitHostTest {
 protected:
  void SetUp() override {
    KitHostTest::SetUp();
    i18n = pad_test::bundles("pt-BR");
    source = std::make_unique<pad_test::DiagramSource>(pad_test::translator(i18n));
    state = pad_test::pad("p1");
    source->device = pads.update(state, source->profile);
  }
  std::shared_ptr<View> show() {
    auto s = stage();
    auto view = std::make_shared<View>(nullptr, &style, source.get());
    s->place(view, pad_test::diagramFrame());
    frame();
    return view;
  }
  // Hands the snapshot on and redraws.
  void update(View& view) {
    // The view does not see edits to the state by itself: they have to go through the pads into
    // the source's device before refresh() runs.
    source->device = pads.update(state, source->profile);
    view.refresh();
    frame();
  }
  int at(float x, float y) {
    // Doubling before the cast keeps half units apart: 178.5 reads pixel column 357, while 178
    // reads 356.
    return host->layer()->getPixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
  }

  std::shared_ptr<I18n> i18n;
  std::unique_ptr<pad_test::DiagramSource> source;
  pad_test::Pads pads;
  // Carries over between the rows of a table, so a row must set whatever control it depends on.
  State state;
};

TEST_F(PadDiagramPaint, ATriggerPullFillsItsCellUnderTheOutline) {
  auto view = show();
  const struct {
    // The bar grows from the left with the pull. At 0.3 it covers x 150 but not 178, and 1.7
    // counts as a full pull and covers both. From 0.5 the fill beneath also changes to its held
    // colour, so the expected blend uses another base.
    float pull;
    uint32_t left;   // at (150, 155)
    uint32_t right;  // at (178, 155)
  } cases[] = {
      {0, 0xff302b3c, 0xff302b3c},
      {0.3f, over(0x80c5a166, 0xff302b3c), 0xff302b3c},
      {0.5f, over(0x80c5a166, 0xff4a4058), 0xff4a4058},  // held from 50 %
      {1.7f, over(0x80c5a166, 0xff4a4058), over(0x80c5a166, 0xff4a4058)},
  };
  for (const auto& c : cases) {
    state.axes[State::kLeftTrigger] = c.pull;
    update(*view);
    EXPECT_TRUE(sameColor(at(150, 155), c.left)) << c.pull;
    EXPECT_TRUE(sameColor(at(178, 155), c.right)) << c.pull;
    // The pull ends at the half: the bar stops at x 165.
    if (c.pull == 0.5f) {
      // The sample begins exactly where the half bar ends, so it must show the held fill with no
      // bar on it; a bar one pixel too long would fail.
      EXPECT_TRUE(sameColor(at(165, 155), 0xff4a4058));
    }
    // The outline lies over the bar.
    EXPECT_TRUE(sameColor(at(150, 151), c.pull >= 0.5f ? 0xfff3deb2 : 0xff8d819f)) << c.pull;
  }
}

TEST_F(PadDiagramPaint, HeldOutlinesWinOverTheSelection) {
  auto view = show();
  // The two shapes differ. The outline of "lb" takes the held colour even when selected, whereas a
  // selected "dpad.up" keeps the selection colour on its edge and shows being held through its
  // fill.
  const struct {
    bool held;
    const char* selected;
    uint32_t outline;  // "lb"'s top edge
    uint32_t arm;      // "dpad.up"'s left edge
    uint32_t armFill;
  } cases[] = {
      {false, "", 0xff8d819f, 0xff191722, 0xff191722},
      {false, "lb", 0xffc3a064, 0xff191722, 0xff191722},
      {false, "dpad.up", 0xff8d819f, 0xffc3a064, 0xff2a2434},
      {true, "", 0xfff3deb2, 0xff191722, 0xff4d4360},
      {true, "lb", 0xfff3deb2, 0xff191722, 0xff4d4360},
      {true, "dpad.up", 0xfff3deb2, 0xffc3a064, 0xff4d4360},
  };
  for (const auto& c : cases) {
    // Both controls follow the same flag, so a row tests one as selected and the other as merely
    // held or idle.
    state.buttons[pad_test::buttonIndex("lb")] = c.held;
    state.buttons[pad_test::buttonIndex("dpad.up")] = c.held;
    // Selecting before the update lets the single frame drawn there show both changes.
    view->select(c.selected);
    update(*view);
    EXPECT_TRUE(sameColor(at(120, 151), c.outline)) << c.held << " " << c.selected;
    EXPECT_TRUE(sameColor(at(178.5f, 250), c.arm)) << c.held << " " << c.selected;
    EXPECT_TRUE(sameColor(at(190, 253), c.armFill)) << c.held << " " << c.selected;
  }
}

TEST_F(PadDiagramPaint, TheStickButtonIsMarkedApartFromTheStick) {
  auto view = show();
  // "l3" marks the inner ring and "ls" or one of its directions the outer one, so the two choices
  // can be told apart. Selecting the other stick leaves both rings plain.
  const struct {
    const char* selected;
    uint32_t knobRing;   // 13.5 right of the centre
    uint32_t outerRing;  // 26.5 right of it, inside the ring's stroke
  } cases[] = {
      {"", 0xff474050, 0xff746680},   {"l3", 0xffc3a064, 0xff746680},
      {"ls", 0xff474050, 0xffc3a064}, {"ls.up", 0xff474050, 0xffc3a064},
      {"rs", 0xff474050, 0xff746680},
  };
  for (const auto& c : cases) {
    view->select(c.selected);
    frame();
    // The left stick's centre is (151, 209), so this samples x = 151 + 13.5 and the next line x =
    // 151 + 26.5.
    EXPECT_TRUE(sameColor(at(164.5f, 209), c.knobRing)) << c.selected;
    EXPECT_TRUE(sameColor(at(177.5f, 209), c.outerRing)) << c.selected;
  }
}

TEST_F(PadDiagramPaint, TheStickCapTravelsEightUnits) {
  auto view = show();
  const struct {
    // A full deflection moves the cap 8 units: x = 1 puts its centre at 151 + 8 = 159, and y = -1
    // at 209 - 8 = 201, since negative y points up. The last row checks that it returns to rest.
    float x, y;
    float capX, capY;  // where the cap's centre is drawn
  } cases[] = {{1, 0, 159, 209}, {0, -1, 151, 201}, {-1, 0, 143, 209}, {0, 0, 151, 209}};
  for (const auto& c : cases) {
    state.axes[State::kLeftX] = c.x;
    state.axes[State::kLeftY] = c.y;
    update(*view);
    // A deflected stick counts as held without its button being pressed, which changes the colour
    // of the cap around the knob.
    const bool held = c.x != 0 || c.y != 0;
    const uint32_t cap = held ? 0xff5a5166 : 0xff474050;
    // The knob reaches 12 units from the cap's centre, the cap 18.
    EXPECT_TRUE(sameColor(at(c.capX + 11, c.capY), 0xff35303f)) << c.x << ", " << c.y;
    // A sample extends half a unit to the right and down, so on this side 11.5 covers the span
    // from 11.5 to 11 units, still within the knob.
    EXPECT_TRUE(sameColor(at(c.capX - 11.5f, c.capY), 0xff35303f)) << c.x << ", " << c.y;
    EXPECT_TRUE(sameColor(at(c.capX, c.capY - 11.5f), 0xff35303f)) << c.x << ", " << c.y;
    // At 13 units the sample is past the knob's 12 and within the cap's 18, so it shows the cap's
    // own colour.
    EXPECT_TRUE(sameColor(at(c.capX + 13, c.capY), cap)) << c.x << ", " << c.y;
    EXPECT_TRUE(sameColor(at(c.capX, c.capY + 13), cap)) << c.x << ", " << c.y;
  }
}

TEST_F(PadDiagramPaint, FaceColoursFollowTheFamily) {
  for (const char* family : {"xbox", "playstation"}) {
    source->family = family;
    state.buttons[pad_test::buttonIndex("east")] = true;
    source->device = pads.update(state, source->profile);
    // Builds a new stage and view for the family, after the device has been updated with east
    // held.
    show();
    for (const auto& g : View::geometries()) {
      if (g.shape != View::Face) continue;
      const uint32_t f = PadModel::color(g.name, family);
      // One face button is held and the others are idle, so both looks are checked in the same
      // drawing.
      const bool held = std::string(g.name) == "east";
      // The ring 12 left of the centre (inside its stroke; the callouts'
      // leaders start on the right), the fill 9 left of it.
      EXPECT_TRUE(sameColor(at(g.anchor.x - 12, g.anchor.y), held ? 0xfff3deb2 : f))
          << family << " " << g.name;
      // A held fill is one third of the family colour and two thirds of the idle fill 0x211d2b, by
      // channel: a red of 255 gives (255 + 66) / 3 = 107. Shifts bind tighter than the masks and
      // ors, and the whole chain of ors belongs to the held branch.
      const uint32_t fillColor = held ? 0xff000000u | (((f >> 16 & 0xff) + 2 * 0x21) / 3) << 16 |
                                            (((f >> 8 & 0xff) + 2 * 0x1d) / 3) << 8 |
                                            ((f & 0xff) + 2 * 0x2b) / 3
                                      : 0xff211d2bu;
      EXPECT_TRUE(sameColor(at(g.anchor.x - 9, g.anchor.y), fillColor)) << family << " " << g.name;
    }
  }
}

TEST_F(PadDiagramPaint, ALongHomeLabelIsScaledIntoTheButton) {
  for (const char* label : {"PS", "HOME HOME HOME"}) {
    // Replaces the symbol with plain text before the view is built. "PS" is the short case, and
    // the repeated word is the one that has to be scaled down.
    source->symbols["home"] = {{PadModel::Token::Text, label, 0xffffffff}};
    show();
    // Between 8.5 and 13 units right of the centre, in the label's rows,
    // nothing of the dark label shows.
    for (float x = 249.5f; x < 254; x += 0.5f) {
      for (float y = 186; y < 192; y += 0.5f)
        EXPECT_FALSE(sameColor(at(x, y), 0xff231e2e)) << label << " " << x << ", " << y;
    }
    // The label is drawn: not all of the button is its gold.
    bool drawn = false;
    for (float x = 235; x < 247; x += 0.5f)
      for (float y = 185; y < 192; y += 0.5f) drawn = drawn || !sameColor(at(x, y), 0xffb99b65);
    EXPECT_TRUE(drawn) << label;
  }
}

TEST_F(PadDiagramPaint, CalloutsNameTheBoundActions) {
  auto view = show();
  const PadModel::Profile& profile = source->profile;
  const std::string lsAction = PadModel::actionOf(profile, "ls");
  // The texts below are stored under this action, so the checks mean nothing unless the profile
  // binds the stick.
  ASSERT_FALSE(lsAction.empty());
  View::Callouts& callouts = *view->callouts;

  // A short text stays at 10 on one line; "ls" grows upwards.
  source->shorts[lsAction] = "Andar";
  View::Callouts::Label ls = callouts.label(profile, "ls");
  EXPECT_EQ(ls.size, 10);
  // The last line is pinned at 180 and earlier ones stack above it, spaced by the size plus 1. At
  // size 8 that is 9 units, which gives 162, 171 and 180 for the three lines further down.
  ASSERT_EQ(ls.baselines, std::vector<float>{180});
  EXPECT_EQ(ls.color, static_cast<int>(0xffe5c78e));
  EXPECT_EQ(ls.leaderColor, static_cast<int>(0xffd5ad64));
  EXPECT_EQ(ls.leaderWidth, 1);
  EXPECT_EQ(ls.align, droid::Paint::LEFT);
  EXPECT_EQ(ls.weight, 700);
  // A long one shrinks to 8 and keeps its first three lines, the last on 180.
  source->shorts[lsAction] =
      "Andar pelo mapa inteiro com o analógico esquerdo sem parar nunca mais jamais";
  ls = callouts.label(profile, "ls");
  EXPECT_EQ(ls.size, 8);
  ASSERT_EQ(ls.lines.size(), 3u);
  EXPECT_EQ(ls.baselines, (std::vector<float>{162, 171, 180}));
  // A line may have its own size below the common one, so the sizes are checked as an upper limit.
  for (float s : ls.sizes) EXPECT_LE(s, 8);

  // "south" grows downwards; unbound, in grey with its leader in the family
  // colour.
  const std::string southAction = PadModel::actionOf(profile, "south");
  source->shorts[southAction] = "Atacar o alvo";
  View::Callouts::Label south = callouts.label(profile, "south");
  ASSERT_EQ(south.lines.size(), 2u);
  EXPECT_EQ(south.baselines[0], 267);
  // Here the first line is pinned instead, at 267, and the second follows by the size plus 1, so
  // at size 10 it would sit at 278.
  EXPECT_EQ(south.baselines[1], 267 + south.size + 1);
  EXPECT_EQ(south.color, static_cast<int>(PadModel::color("south", "xbox")));
  // A copy, because profile refers to the source's own profile and unbinding there would alter the
  // checks that follow.
  PadModel::Profile unbound = profile;
  PadModel::unbind(unbound, "south");
  south = callouts.label(unbound, "south");
  EXPECT_EQ(south.color, static_cast<int>(0xff8c8299));
  EXPECT_EQ(south.leaderColor, static_cast<int>(PadModel::color("south", "xbox")));
  EXPECT_EQ(south.lines[0], PadGlyph::text("\u2014", static_cast<int>(0xff8c8299)));
  // "east" keeps its colours on every family.
  source->family = "playstation";
  const View::Callouts::Label east = callouts.label(profile, "east");
  EXPECT_EQ(east.leaderColor, static_cast<int>(0xfff18585));
  EXPECT_EQ(east.color, static_cast<int>(0xfff3a1a1));
  // Checks the last baseline alone, so the result does not depend on how many lines the action's
  // text needs.
  EXPECT_EQ(east.baselines.back(), 203);
}

TEST_F(PadDiagramPaint, TheSelectionBoxIsPlacedAndClamped) {
  auto view = show();
  const PadModel::Profile& profile = source->profile;
  View::Callouts& callouts = *view->callouts;
  // Too wide for a box of at most 163 units at the normal size of 9, so it forces both the
  // shrinking and the clamping at the sides.
  const std::string longText(40, 'M');
  // A row fixes the edge or centre by which its box is placed. The long texts show the limits:
  // "l3" starts at 28 and "north" ends at 454, each 6 units inside the callouts' frame of 22 to
  // 460. Controls with a fixed callout, such as "ls" and "south", get no box, but "ls.up" does.
  const struct {
    const char* selected;
    bool longText;
    bool box;
    float left, right, top;  // NAN: not checked
    float centre;
  } cases[] = {
      {"lb", false, true, NAN, NAN, 135, 129},
      {"rt", false, true, NAN, NAN, 135, 353},
      {"ls.up", false, true, NAN, 140, 238, NAN},
      {"l3", true, true, 28, NAN, 238, NAN},
      {"north", false, true, 349, NAN, 171, NAN},
      {"north", true, true, NAN, 454, 171, NAN},
      {"west", false, true, NAN, 298, 219, NAN},
      {"rs.left", false, true, NAN, NAN, 287, 289},
      {"dpad", false, true, NAN, NAN, 290, 185},
      {"dpad.down", false, true, NAN, NAN, 290, 185},
      {"home", false, true, NAN, NAN, 164, 241},
      {"select", false, true, NAN, NAN, 218, 220.5f},
      {"", false, false, 0, 0, 0, 0},
      {"ls", false, false, 0, 0, 0, 0},
      {"south", false, false, 0, 0, 0, 0},
      {"east", false, false, 0, 0, 0, 0},
      {"lb+south", false, false, 0, 0, 0, 0},
      {"raw:B1", false, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    view->select(c.selected);
    const std::string action = PadModel::actionOf(profile, c.selected);
    // Removes the text of the previous row, which could otherwise be found under an action shared
    // by two rows.
    source->shorts.clear();
    source->unbound = "\u2014";
    (action.empty() ? source->unbound : source->shorts[action]) = c.longText ? longText : "Ok";
    View::Callouts::Box b;
    ASSERT_EQ(callouts.box(profile, b), c.box) << c.selected;
    // The rectangle and tokens are meaningful only if box() returned true.
    if (!c.box) continue;
    EXPECT_EQ(b.rect.top, c.top) << c.selected;
    EXPECT_EQ(b.rect.bottom, c.top + 14) << c.selected;
    EXPECT_LE(b.rect.width(), 163) << c.selected;
    // NaN compares unequal even to itself, so an unchecked edge has to be skipped and cannot
    // simply be compared.
    if (!std::isnan(c.left)) {
      EXPECT_FLOAT_EQ(b.rect.left, c.left) << c.selected;
    }
    if (!std::isnan(c.right)) {
      EXPECT_FLOAT_EQ(b.rect.right, c.right) << c.selected;
    }
    if (!std::isnan(c.centre)) {
      EXPECT_FLOAT_EQ(b.rect.centerX(), c.centre) << c.selected;
    }
    // Works in both directions: long texts must shrink below 9, and short ones must not.
    EXPECT_EQ(b.size < 9, c.longText) << c.selected;
    // The control's glyph, then two spaces and the bound action's text.
    EXPECT_EQ(b.tokens.back().text.substr(0, 2), "  ") << c.selected;
  }
  // Selecting a fixed callout's control or one of its directions thickens
  // its leader.
  for (const char* selected : {"ls", "ls.up"}) {
    view->select(selected);
    EXPECT_EQ(callouts.label(profile, "ls").leaderWidth, 1.6f) << selected;
    EXPECT_EQ(callouts.label(profile, "south").leaderWidth, 1) << selected;
  }
  view->select("south");
  EXPECT_EQ(callouts.label(profile, "south").leaderWidth, 1.6f);
  EXPECT_EQ(callouts.label(profile, "ls").leaderWidth, 1);
}

TEST_F(PadDiagramPaint, ASecondPaintOfTheSameDiagramShapesNothing) {
  auto view = show();
  view->select("lb");
  frame();
  // Taken after two paints, one without a selection and one with "lb", so the texts needed for
  // this picture have been shaped by now.
  const long long shaped = droid::gfx::shapeStats().shaped;
  view->refresh();
  // Proves that the drawing was really painted again; otherwise an unchanged count would say
  // nothing about reuse of the shaped text.
  EXPECT_FALSE(frame().empty());
  EXPECT_EQ(droid::gfx::shapeStats().shaped, shaped);
}

}  // namespace
}  // namespace orvek
