// The controller drawing and the stick meters on the UI host at 1520 x 890
// (2 pixels a unit), compared with their golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "diagram_support.h"
#include "game/pad/PadControllerView.h"
#include "game/pad/PadStickMeter.h"
#include "game/pad/PadWidgets.h"
#include "kit_host.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using State = droid::GameControllerState;

class PadDiagramGolden : public pad_test::KitHostTest {
 protected:
  void SetUp() override {
    KitHostTest::SetUp();
    i18n = pad_test::bundles("pt-BR");
    source = std::make_unique<pad_test::DiagramSource>(pad_test::translator(i18n));
    for (const PadModel::Action& a : PadModel::actions()) {
      if (i18n->has("pad.short." + a.id)) source->shorts[a.id] = i18n->t("pad.short." + a.id);
    }
    source->unbound = i18n->t("pad.none");
  }
  // A stage with a dark backdrop.
  std::shared_ptr<PadStage> backdrop() {
    auto s = stage();
    s->place(std::make_shared<PadPanel>(nullptr, &style, static_cast<int>(0xff17141fu),
                                        static_cast<int>(0xff3e344bu)),
             {4, 4, 756, 441});
    return s;
  }
  // The diagram of a mapped pad of the family with "south" held, "lb"
  // selected, the left trigger half pulled and the right stick pushed.
  void mapped(const std::string& family, const std::string& name) {
    source->family = family;
    State state = pad_test::pad("p1");
    state.family = family;
    state.buttons[pad_test::buttonIndex("south")] = true;
    state.axes[State::kLeftTrigger] = 0.5f;
    state.axes[State::kRightX] = 0.8f;
    state.axes[State::kRightY] = -0.3f;
    source->device = pads.update(state, source->profile);
    auto s = backdrop();
    auto view = std::make_shared<PadControllerView>(nullptr, &style, source.get());
    s->place(view, pad_test::diagramFrame());
    view->select("lb");
    frame();
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/pad/golden", name));
  }

  std::shared_ptr<I18n> i18n;
  std::unique_ptr<pad_test::DiagramSource> source;
  pad_test::Pads pads;
};

TEST_F(PadDiagramGolden, XboxPad) { mapped("xbox", "pad_diagram_xbox"); }

TEST_F(PadDiagramGolden, PlaystationPad) { mapped("playstation", "pad_diagram_playstation"); }

TEST_F(PadDiagramGolden, RawGrid) {
  State state = pad_test::rawPad("r1", 20);
  for (int i = 0; i < 4; ++i) state.raw.push_back({"A" + std::to_string(i + 1) + "+", "", true, 0});
  state.raw[2].value = 1;      // held
  state.raw[21].value = 0.6f;  // an axis half pulled
  source->device = pads.update(state, source->profile);
  auto s = backdrop();
  auto view = std::make_shared<PadControllerView>(nullptr, &style, source.get());
  s->place(view, pad_test::diagramFrame());
  view->select("raw:B5");
  frame();
  EXPECT_TRUE(
      testing_support::layerMatchesGolden(*host, "tests/game/pad/golden", "pad_diagram_raw"));
}

TEST_F(PadDiagramGolden, StickMeters) {
  // The left stick resting off centre inside its dead zone, the right one
  // pushed up and held beyond its small one.
  source->profile.right.dead = 8;
  State state = pad_test::pad("p1");
  state.axes[State::kLeftX] = 0.1f;
  state.axes[State::kLeftY] = 0.04f;
  state.axes[State::kRightX] = -0.2f;
  state.axes[State::kRightY] = -0.85f;
  source->device = pads.update(state, source->profile);
  auto s = backdrop();
  auto text = [this](const std::string& key, const std::string& argument) {
    return argument.empty() ? i18n->t(key) : i18n->t(key, argument);
  };
  auto left = std::make_shared<PadStickMeter>(nullptr, &style, source.get(), false, text);
  auto right = std::make_shared<PadStickMeter>(nullptr, &style, source.get(), true, text);
  s->place(left, {140, 100, 340, 300});
  s->place(right, {420, 100, 620, 300});
  EXPECT_TRUE(left->sync());
  EXPECT_TRUE(right->sync());
  frame();
  EXPECT_TRUE(
      testing_support::layerMatchesGolden(*host, "tests/game/pad/golden", "pad_stick_meters"));
}

}  // namespace
}  // namespace orvek
