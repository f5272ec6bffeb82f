// The widget drawables painted in code: faces, veils, marks and their
// padding and outlines at different densities.

#include "droid/view/material.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/fake_host.h"

namespace droid {
namespace {

using namespace t2::material;
using test::FakeHost;

int alphaAt(Drawable& d, int w, int h, int x, int y) {
  auto bitmap = Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  Canvas canvas(bitmap);
  d.setBounds(0, 0, w, h);
  d.draw(canvas);
  return static_cast<int>((static_cast<unsigned>(bitmap->getPixel(x, y)) >> 24) & 0xFF);
}

TEST(MaterialTest, ButtonFaceAndVeilFollowStateAndAlpha) {
  FakeHost host;
  struct Case {
    bool borderless;
    std::vector<int> state;
    int alpha;
    int expected;
  };
  const Case cases[] = {
      {false, {}, 255, 77},                               // no state yet: disabled look
      {false, {STATE_ENABLED}, 255, 255},                 // enabled face
      {false, {STATE_ENABLED}, 128, 128},                 // face at alpha 128
      {false, {STATE_PRESSED}, 255, 77},                  // disabled + pressed: no veil
      {false, {STATE_ENABLED, STATE_PRESSED}, 0, 0},      // all transparent
      {true, {STATE_ENABLED, STATE_PRESSED}, 128, 25},    // veil alone at alpha 128
      {true, {STATE_ENABLED, STATE_PRESSED}, 255, 51},    // borderless pressed: veil only
      {true, {STATE_ENABLED, STATE_FOCUSED}, 255, 0},     // borderless idle: nothing
      {false, {STATE_ENABLED, STATE_FOCUSED}, 255, 255},  // focus changes nothing
  };
  for (const auto& c : cases) {
    ButtonDrawable button(c.borderless);
    button.setState(c.state);
    button.setAlpha(c.alpha);
    EXPECT_EQ(button.getAlpha(), c.alpha);
    EXPECT_NEAR(alphaAt(button, 40, 40, 20, 20), c.expected, 1)
        << c.borderless << " alpha " << c.alpha;
    // Outside the face (inset 4 px left/right, 6 px top/bottom) nothing is drawn.
    EXPECT_EQ(alphaAt(button, 40, 40, 20, 2), 0);
  }
  // The pressed face composes the veil over the face: 128 + 25 × (1 − 128/255).
  ButtonDrawable pressed(false);
  pressed.setState({STATE_ENABLED, STATE_PRESSED});
  pressed.setAlpha(128);
  EXPECT_NEAR(alphaAt(pressed, 40, 40, 20, 20), 140, 2);
}

TEST(MaterialTest, PaddingAndOutlineAtDensityTwo) {
  FakeHost host;
  host.hostDensity = 2.0f;
  Rect padding;
  EXPECT_TRUE(buttonBackground()->getPadding(padding));
  EXPECT_EQ(padding, Rect(24, 20, 24, 20));
  EXPECT_TRUE(spinnerBackground()->getPadding(padding));
  EXPECT_EQ(padding, Rect(8, 8, 56, 8));
  EXPECT_TRUE(editTextBackground()->getPadding(padding));
  EXPECT_EQ(padding, Rect(8, 20, 8, 26));

  auto borderless = borderlessButtonBackground();
  borderless->setBounds(0, 0, 100, 50);
  Outline outline;
  borderless->getOutline(outline);
  EXPECT_EQ(outline.kind, Outline::ROUND_RECT);
  EXPECT_EQ(outline.rect, Rect(8, 12, 92, 38));
  EXPECT_FLOAT_EQ(outline.radius, 4.0f);
  EXPECT_FLOAT_EQ(outline.alpha, 0.0f);

  // The dialog's padding equals its inset: content starts at the panel's edge.
  auto dialog = dialogBackground();
  dialog->setBounds(0, 0, 200, 100);
  EXPECT_TRUE(dialog->getPadding(padding));
  dialog->getOutline(outline);
  EXPECT_EQ(padding, Rect(32, 32, 32, 32));
  EXPECT_EQ(outline.rect, Rect(32, 32, 168, 68));
  toastBackground()->getOutline(outline);
  EXPECT_NEAR(outline.alpha, 0xE6 / 255.0f, 1e-6);
  EXPECT_EQ(toastBackground()->getOpacity(), Drawable::TRANSLUCENT);

  EXPECT_EQ(checkBoxButton()->getIntrinsicWidth(), 64);
  EXPECT_EQ(errorIcon()->getIntrinsicHeight(), 48);
  // A fresh instance per call.
  EXPECT_NE(buttonBackground(), buttonBackground());
}

TEST(MaterialTest, FieldUnderlineThickensOnlyForHighlightedEditField) {
  FakeHost host;
  // 40 px high at density 1: the line ends at y = 33; 2 px thick is rows 31 and 32.
  FieldDrawable field(false);
  field.setState({STATE_ENABLED, STATE_ACTIVATED});
  EXPECT_GT(alphaAt(field, 40, 40, 20, 31), 200);
  field.setState({STATE_ENABLED});
  EXPECT_EQ(alphaAt(field, 40, 40, 20, 31), 0);
  EXPECT_GT(alphaAt(field, 40, 40, 20, 32), 150);
  // Disabled and pressed: the thick line in the disabled colour.
  field.setState({STATE_PRESSED});
  EXPECT_NEAR(alphaAt(field, 40, 40, 20, 31), 0x36, 1);
  // A focused spinner keeps a 1 px line (bottom − 4 = 36 → row 35).
  FieldDrawable spinner(true);
  spinner.setState({STATE_ENABLED, STATE_FOCUSED});
  EXPECT_EQ(alphaAt(spinner, 60, 40, 20, 34), 0);
  EXPECT_GT(alphaAt(spinner, 60, 40, 20, 35), 200);
}

TEST(MaterialTest, TextColourListsAndErrorIconRadius) {
  EXPECT_EQ(primaryTextColors()->getColorForState({}, 0), 0x4DFFFFFF);
  EXPECT_EQ(primaryTextColors()->getColorForState({STATE_ENABLED}, 0),
            static_cast<int>(0xFFFFFFFF));
  EXPECT_EQ(secondaryTextColors()->getColorForState({STATE_ENABLED}, 0),
            static_cast<int>(0xB3FFFFFF));
  // r = 0.42 × 40 = 16.8 in a 100 × 40 box: pixel 65 is inside, pixel 67 outside.
  FakeHost host;
  ErrorDrawable icon;
  EXPECT_GT(alphaAt(icon, 100, 40, 50 + 15, 20), 250);
  EXPECT_EQ(alphaAt(icon, 100, 40, 50 + 17, 20), 0);
}

}  // namespace
}  // namespace droid
