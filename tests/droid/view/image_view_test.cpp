// Image views: scale types, adjusted view bounds, image changes and the
// image button's look.

#include "droid/view/image_view.h"

#include <gtest/gtest.h>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/fake_host.h"
#include "droid/view/material.h"
#include "droid/view/view_group.h"

namespace droid {
namespace {

using test::FakeHost;

// A drawable with a settable intrinsic size that fills its bounds.
class SizedDrawable : public Drawable {
 public:
  SizedDrawable(int w, int h) : w(w), h(h) {}
  void draw(Canvas& canvas) override {
    Paint paint;
    paint.setColor(Color::RED);
    canvas.drawRect(getBounds(), paint);
  }
  int getIntrinsicWidth() const override { return w; }
  int getIntrinsicHeight() const override { return h; }
  int w, h;
};

int spec(int size, int mode) { return MeasureSpec::makeMeasureSpec(size, mode); }

class ImageViewTest : public ::testing::Test {
 protected:
  // Lays the view out in a content box of vw × vh and returns its draw matrix.
  Matrix place(int dw, int dh, int vw, int vh, int type) {
    auto view = std::make_shared<ImageView>(nullptr);
    view->setImageDrawable(std::make_shared<SizedDrawable>(dw, dh));
    view->setScaleType(type);
    view->imageMatrix.setTranslate(3, 4);
    view->measure(spec(vw, MeasureSpec::EXACTLY), spec(vh, MeasureSpec::EXACTLY));
    view->layout(0, 0, vw, vh);
    // The first layout marks the view laid out only once it is done; the
    // bounds follow on the next draw or an explicit call.
    view->configureBounds();
    bounds = view->getDrawable()->getBounds();
    return view->drawMatrix;
  }
  FakeHost host;
  Rect bounds;
};

TEST_F(ImageViewTest, ScaleTypesPlaceTheImage) {
  struct Case {
    int dw, dh, vw, vh, type;
    float sx, tx, ty;
    Rect bounds;
  };
  const Case cases[] = {
      {10, 10, 31, 31, ImageView::CENTER, 1, 11, 11, {0, 0, 10, 10}},
      {200, 100, 100, 100, ImageView::CENTER_CROP, 1, -50, 0, {0, 0, 200, 100}},
      {100, 200, 100, 100, ImageView::CENTER_CROP, 1, 0, -50, {0, 0, 100, 200}},
      {50, 50, 100, 100, ImageView::CENTER_INSIDE, 1, 25, 25, {0, 0, 50, 50}},
      {400, 200, 100, 100, ImageView::CENTER_INSIDE, 0.25f, 0, 25, {0, 0, 400, 200}},
      {50, 25, 100, 100, ImageView::FIT_START, 2, 0, 0, {0, 0, 50, 25}},
      {50, 25, 100, 100, ImageView::FIT_CENTER, 2, 0, 25, {0, 0, 50, 25}},
      {50, 25, 100, 100, ImageView::FIT_END, 2, 0, 50, {0, 0, 50, 25}},
      {50, 25, 100, 100, ImageView::FIT_XY, 1, 0, 0, {0, 0, 100, 100}},
      // No intrinsic size: fills the box whatever the type.
      {-1, -1, 100, 60, ImageView::CENTER, 1, 0, 0, {0, 0, 100, 60}},
      // The size of the box: identity, except the matrix type.
      {100, 60, 100, 60, ImageView::CENTER_CROP, 1, 0, 0, {0, 0, 100, 60}},
      {100, 60, 100, 60, ImageView::MATRIX, 1, 3, 4, {0, 0, 100, 60}},
  };
  for (const auto& c : cases) {
    Matrix m = place(c.dw, c.dh, c.vw, c.vh, c.type);
    float v[9];
    m.getValues(v);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.dw << "x" << c.dh);
    EXPECT_FLOAT_EQ(v[Matrix::MSCALE_X], c.sx);
    EXPECT_FLOAT_EQ(v[Matrix::MSCALE_Y], c.sx);
    EXPECT_FLOAT_EQ(v[Matrix::MTRANS_X], c.tx);
    EXPECT_FLOAT_EQ(v[Matrix::MTRANS_Y], c.ty);
    EXPECT_EQ(bounds, c.bounds);
  }
}

TEST_F(ImageViewTest, MeasuresWithAndWithoutAdjustedBounds) {
  auto view = std::make_shared<ImageView>(nullptr);
  view->setImageDrawable(std::make_shared<SizedDrawable>(200, 100));
  view->adjustViewBounds = true;
  view->measure(spec(100, MeasureSpec::EXACTLY), spec(500, MeasureSpec::AT_MOST));
  EXPECT_EQ(view->getMeasuredWidth(), 100);
  EXPECT_EQ(view->getMeasuredHeight(), 50);
  // Height fixed, width free: the width follows the aspect, capped by maxWidth.
  view->maxWidth = 150;
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(100, MeasureSpec::EXACTLY));
  EXPECT_EQ(view->getMeasuredWidth(), 150);
  EXPECT_EQ(view->getMeasuredHeight(), 100);

  // An image without intrinsic size counts as 1 × 1.
  auto plain = std::make_shared<ImageView>(nullptr);
  plain->setPadding(2, 3, 4, 5);
  plain->setImageDrawable(std::make_shared<SizedDrawable>(-1, -1));
  plain->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  EXPECT_EQ(plain->getMeasuredWidth(), 7);
  EXPECT_EQ(plain->getMeasuredHeight(), 9);
}

TEST_F(ImageViewTest, ImageChangesRequestLayoutOnlyForANewSize) {
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto view = std::make_shared<ImageView>(nullptr);
  root->addView(view, std::make_shared<FrameLayout::LayoutParams>(-2, -2));
  auto* window = host.addWindow(root, Rect(0, 0, 100, 100));
  auto first = std::make_shared<SizedDrawable>(20, 20);
  view->setImageDrawable(first);
  EXPECT_TRUE(first->isVisible());
  host.layoutWindow(window);
  EXPECT_FALSE(view->isLayoutRequested());
  auto second = std::make_shared<SizedDrawable>(20, 20);
  view->setImageDrawable(second);
  EXPECT_FALSE(view->isLayoutRequested());
  EXPECT_EQ(first->getCallback(), nullptr);
  EXPECT_FALSE(first->isVisible());
  view->setImageDrawable(std::make_shared<SizedDrawable>(30, 20));
  EXPECT_TRUE(view->isLayoutRequested());

  view->setImageBitmap(Bitmap::createBitmap(20, 20, Bitmap::ARGB_8888));
  view->setImageAlpha(256);
  EXPECT_EQ(view->imageAlpha, 0);
  EXPECT_EQ(view->getDrawable()->getAlpha(), 0);
  view->setVisibility(View::INVISIBLE);
  EXPECT_FALSE(view->getDrawable()->isVisible());
  host.removeWindow(window);
}

TEST_F(ImageViewTest, ImageButtonHasTheButtonLook) {
  auto button = std::make_shared<ImageButton>(nullptr);
  EXPECT_EQ(button->scaleType, ImageView::CENTER);
  EXPECT_TRUE(button->clickable);
  EXPECT_TRUE(button->focusable);
  ASSERT_NE(dynamic_cast<t2::material::ButtonDrawable*>(button->getBackground().get()), nullptr);
  EXPECT_EQ(button->getPaddingLeft(), 12);
  EXPECT_EQ(button->getPaddingTop(), 10);
  // The button face follows the drawable alpha: 128 gives a face at 128
  // and a pressed veil at 25.
  auto* face = button->getBackground().get();
  face->setAlpha(128);
  face->setBounds(0, 0, 40, 40);
  for (auto [pressed, expected] : {std::pair{false, 128}, std::pair{true, 140}}) {
    button->setPressed(pressed);
    auto bitmap = Bitmap::createBitmap(40, 40, Bitmap::ARGB_8888);
    bitmap->eraseColor(0);
    Canvas canvas(bitmap);
    face->draw(canvas);
    EXPECT_NEAR((static_cast<unsigned>(bitmap->getPixel(20, 20)) >> 24) & 0xFF, expected, 2);
  }
}

}  // namespace
}  // namespace droid
