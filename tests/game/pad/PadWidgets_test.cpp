// The kit's panel, label, button, check box and slider on the UI host.
#include "game/pad/PadWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/centre/PadCenter.h"
#include "kit_host.h"

namespace orvek {
namespace {

using PadWidgets = pad_test::KitHostTest;

// Each reported value is appended to the caller's vector through a plain pointer, so the vector
// must outlive the slider.
std::shared_ptr<PadSlider> slider(PadStyle* style, int min, int max, int step,
                                  std::vector<int>* changes) {
  return std::make_shared<PadSlider>(
      nullptr, style, "", min, max, step, [](int v) { return std::to_string(v); },
      [changes](int v) { changes->push_back(v); });
}

// Takes stage units and doubles them, as the layer has two pixels a unit. The result is unsigned
// so that it compares directly with colours written as 0xff… values.
uint32_t pixel(droid::UiHost* host, float x, float y) {
  return static_cast<uint32_t>(
      host->layer()->getPixel(static_cast<int>(x * 2), static_cast<int>(y * 2)));
}

// The range is 100 over a track of 100 units, so a distance along it is also a value. At 42 the
// press is 8.4 steps of 5 along and rounds to 8, giving 40; at 43 it is 8.6 steps and gives 45.
// Presses at -5 and 104 miss the track and take the nearer end.
TEST_F(PadWidgets, SliderPressPicksTheNearestStep) {
  auto s = stage();
  std::vector<int> changes;
  auto bar = slider(&style, 0, 100, 5, &changes);
  s->place(bar, {100, 0, 212, 30});  // the track from 106, 100 wide
  frame();
  const struct {
    float along;
    int value;
  } cases[] = {{42, 40}, {43, 45}, {-5, 0}, {104, 100}, {0, 0}, {100, 100}};
  for (const auto& c : cases) {
    // No case expects 50, so each press has to change the value. The single entry expected below
    // also shows that the release does not report it again.
    bar->setValue(50);
    changes.clear();
    press(106 + c.along, 20);
    release(106 + c.along, 20);
    EXPECT_EQ(bar->value, c.value) << c.along;
    EXPECT_EQ(changes, std::vector<int>{c.value}) << c.along;
  }
  // A press on the value it holds reports nothing.
  bar->setValue(40);
  changes.clear();
  press(106 + 42, 20);
  release(106 + 42, 20);
  EXPECT_EQ(changes, std::vector<int>{});
}

// A true result means the arrow was used up, even where the value cannot move further. Vertical
// arrows return false and leave the value alone.
TEST_F(PadWidgets, SliderArrowsStepWithinTheRange) {
  auto s = stage();
  std::vector<int> changes;
  auto bar = slider(&style, 50, 200, 10, &changes);
  s->place(bar, {0, 0, 112, 30});
  bar->setValue(250);  // clamped and silent
  EXPECT_EQ(bar->value, 200);
  EXPECT_TRUE(bar->arrow(1, 0));  // at the end: consumed, nothing reported
  EXPECT_EQ(changes, std::vector<int>{});
  EXPECT_TRUE(bar->arrow(-1, 0));
  EXPECT_EQ(bar->value, 190);
  EXPECT_EQ(changes, std::vector<int>{190});
  EXPECT_FALSE(bar->arrow(0, 1));
  EXPECT_FALSE(bar->arrow(0, -1));
  bar->setValue(10);
  EXPECT_EQ(bar->value, 50);
  EXPECT_EQ(changes, std::vector<int>{190});
}

// Pressing adds 0x16 to each colour channel, so 30273e becomes 463d54, and f0 would pass the limit
// and stops at ff. It also makes the fill opaque. Disabling keeps the colour and lowers the alpha
// to 6e.
TEST_F(PadWidgets, ButtonFillFollowsPressAndEnabled) {
  auto s = stage();
  const struct {
    uint32_t fill;
    bool pressed;
    bool enabled;
    uint32_t drawn;
  } cases[] = {
      {0xff30273eu, false, true, 0xff30273eu},
      {0xff30273eu, true, true, 0xff463d54u},
      {0xfff0f0f0u, true, true, 0xffffffffu},
      {0x8030273eu, true, true, 0xff463d54u},  // pressed is opaque
      {0xff30273eu, false, false, 0x6e30273eu},
  };
  for (const auto& c : cases) {
    PadButton::Look look = PadCenter::SMALL;
    look.fill = static_cast<int>(c.fill);
    auto button = std::make_shared<PadButton>(nullptr, &style, "", look, droid::Runnable());
    s->place(button, {100, 100, 200, 130});
    button->pressed = c.pressed;
    button->setEnabled(c.enabled);
    frame();
    EXPECT_TRUE(droid::test::sameColor(static_cast<int>(pixel(host, 110, 115)), c.drawn))
        << std::hex << c.fill;
    EXPECT_EQ(button->focusStop(), c.enabled);
    // The next button takes the same place. The disabled fill is translucent, so a button left
    // underneath would show through and change the sampled pixel.
    s->removeView(button.get());
  }
}

// The action belongs to the button and is checked at the moment of activation: the same button
// ignores activate while disabled and runs once after being enabled.
TEST_F(PadWidgets, OnlyAnEnabledShownButtonActs) {
  auto s = stage();
  int runs = 0;
  auto button = std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SAVE,
                                            droid::Runnable([&] { ++runs; }));
  s->place(button, {0, 0, 50, 20});
  button->setEnabled(false);
  button->activate();
  EXPECT_EQ(runs, 0);
  button->setEnabled(true);
  button->activate();
  EXPECT_EQ(runs, 1);
  button->setVisibility(droid::View::GONE);
  EXPECT_FALSE(button->focusStop());
  button->action = droid::Runnable();
  button->activate();  // nothing to run
  EXPECT_EQ(runs, 1);
}

// The button must keep both itself and the running action alive until the action returns, although
// the action clears its own slot, leaves the parent and drops the test's pointer.
TEST_F(PadWidgets, AButtonsActionMayReplaceItselfAndDropTheButton) {
  auto s = stage();
  auto button =
      std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SAVE, droid::Runnable());
  s->place(button, {100, 100, 200, 130});
  frame();
  std::string seen;
  const std::string text(64, 'x');  // held by the action, on the heap
  // The action gets a weak pointer because the button owns the action; a shared one would make the
  // two own each other.
  std::weak_ptr<PadButton> weak = button;
  // The text is captured by copy so that it lives inside the action. Captured by reference, it
  // would outlive the action and prove nothing.
  button->action = droid::Runnable([&, text, weak] {
    auto self = weak.lock();
    self->action = droid::Runnable();
    self->getParent()->removeView(self.get());
    button.reset();
    self.reset();
    seen = text;  // the action still lives
  });
  press(150, 115);
  release(150, 115);
  EXPECT_EQ(seen, text);
  // Nothing may still hold the button after the release, neither the stage nor the handling of the
  // press.
  EXPECT_TRUE(weak.expired());
}

// The cases run in order and each starts from the state the one before it left, so moving a row
// can change its answer. setLook is the exception among the setters: it asks for a redraw even
// with the look the button already has.
TEST_F(PadWidgets, SettersRedrawOnlyOnAChange) {
  auto s = stage();
  auto label = std::make_shared<PadLabel>(nullptr, &style, 12, 400, static_cast<int>(0xffffffffu),
                                          droid::Paint::LEFT, 12);
  auto button =
      std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SAVE, droid::Runnable());
  auto check = std::make_shared<PadCheck>(nullptr, &style, "", [](bool) {});
  std::vector<int> changes;
  auto bar = slider(&style, 0, 10, 1, &changes);
  s->place(label, {0, 0, 100, 20});
  s->place(button, {0, 30, 100, 50});
  s->place(check, {0, 60, 100, 80});
  s->place(bar, {0, 90, 100, 120});
  label->setTokens(PadGlyph::text("Oi", 0));
  const std::vector<PadModel::Token> mixed = {{PadModel::Token::Cross, "", 0xff00ff00u},
                                              {PadModel::Token::Text, "Oi", 0}};
  const struct {
    const char* what;
    std::function<void()> change;
    bool redraws;
  } cases[] = {
      {"the same tokens", [&] { label->setTokens(PadGlyph::text("Oi", 0)); }, false},
      {"the same text", [&] { label->setText("Oi"); }, false},
      {"other tokens", [&] { label->setTokens(mixed); }, true},
      {"another colour of a token",
       [&] {
         // Only the colour differs from the tokens now set, so a comparison by kind and text alone
         // would miss this change.
         auto recoloured = mixed;
         recoloured[0].color = 0xffff0000u;
         label->setTokens(recoloured);
       },
       true},
      {"the same colour", [&] { label->setColor(static_cast<int>(0xffffffffu)); }, false},
      {"another colour", [&] { label->setColor(static_cast<int>(0xff000000u)); }, true},
      {"the same caption", [&] { button->setText("Ok"); }, false},
      {"another caption", [&] { button->setText("Sim"); }, true},
      {"a look", [&] { button->setLook(PadCenter::SAVE); }, true},
      {"the same enabled state", [&] { button->setEnabled(true); }, false},
      {"disabled", [&] { button->setEnabled(false); }, true},
      {"unchecked again", [&] { check->setChecked(false); }, false},
      {"checked", [&] { check->setChecked(true); }, true},
      {"the value it holds", [&] { bar->setValue(0); }, false},
      {"a value clamped to the one it holds", [&] { bar->setValue(-3); }, false},
      {"another value", [&] { bar->setValue(4); }, true},
  };
  for (const auto& c : cases) {
    // Drawing first clears any pending request, so one seen after the change can come only from
    // that change.
    frame();
    ASSERT_FALSE(host->needsFrame());
    c.change();
    EXPECT_EQ(host->needsFrame(), c.redraws) << c.what;
  }
  EXPECT_EQ(changes, std::vector<int>{});
}

// Two clicks report true and then false. setChecked puts the box back to true in silence, so the
// confirm that follows toggles from true and reports the third value, false.
TEST_F(PadWidgets, CheckReportsOnlyThePlayersChanges) {
  auto s = stage();
  std::vector<bool> changes;
  auto check = std::make_shared<PadCheck>(nullptr, &style, "Inverter",
                                          [&](bool v) { changes.push_back(v); });
  s->place(check, {100, 100, 200, 120});
  frame();
  press(150, 110);
  release(150, 110);
  press(150, 110);
  release(150, 110);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  check->setChecked(true);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  check->activate();  // the controller's confirm
  EXPECT_EQ(changes, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(check->checked);
}

// The frame is 60 units wide, which is pixels 200 to 320 across. The text does not fit at size 14,
// so the label has to choose the same smaller size as PadGlyph::fit.
TEST_F(PadWidgets, ALabelTooWideShrinksIntoItsFrame) {
  auto s = stage();
  auto label = std::make_shared<PadLabel>(nullptr, &style, 14, 700, static_cast<int>(0xffffffffu),
                                          droid::Paint::CENTER, 30);
  label->setText("Um texto longo demais para caber");
  s->place(label, {100, 100, 160, 140});
  frame();
  droid::Paint p = style.text(14, 700, 0, droid::Paint::CENTER);
  const float size = PadGlyph::fit(label->tokens, p, 14, 60);
  ASSERT_LT(size, 5);
  // The ink spans the frame's width and is as tall as the smaller size.
  const auto layer = host->layer();
  // The bounds start inverted, so a label that drew nothing fails the checks below. The scan
  // reaches beyond the frame on every side to catch ink that spills out.
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int x = 150; x < 350; ++x) {
    for (int y = 180; y < 300; ++y) {
      if ((static_cast<uint32_t>(layer->getPixel(x, y)) >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Ink from 204 at the latest to 314 at the earliest covers at least 111 of the 120 pixels, so a
  // text shrunk too far fails as well.
  EXPECT_GE(left, 200);
  EXPECT_LE(left, 204);
  EXPECT_GE(right, 314);
  EXPECT_LT(right, 320);
  // Two pixels a unit and 1.3 for the line's height: with a size below 5 the ink may be 12 pixels
  // tall at most.
  EXPECT_LE(bottom - top + 1, static_cast<int>(2 * 1.3f * size));
}

}  // namespace
}  // namespace orvek
