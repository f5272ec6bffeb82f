// The window of an activity or a dialog and its decor view.

#include "droid/app/window.h"

#include <algorithm>

#include "droid/content/context.h"
#include "droid/content/resources.h"
#include "droid/graphics/drawable.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

namespace {

// The root view of a window: a frame layout that, in a dialog, is never
// narrower than the screen class's minimum dialog width.
class DecorView final : public FrameLayout {
 public:
  DecorView(Context* context, bool dialog) : FrameLayout(context), dialog(dialog) {}
  ~DecorView() override = default;

  void onMeasure(int widthSpec, int heightSpec) override {
    FrameLayout::onMeasure(widthSpec, heightSpec);
    // Only an AT_MOST width is widened; an exact width set by the caller stands.
    if (!dialog || MeasureSpec::getMode(widthSpec) != MeasureSpec::AT_MOST) return;
    const int min = t2::dialogMinimumWidth(t2::surfaceW(), t2::surfaceH(), t2::density());
    if (getMeasuredWidth() < min) {
      // Measures again with the exact minimum so that the children are laid out for the wider box.
      // On a 1000 by 600 surface at density 1 the minimum is 550, so content 300 wide is measured
      // again at 550.
      FrameLayout::onMeasure(MeasureSpec::makeMeasureSpec(min, MeasureSpec::EXACTLY), heightSpec);
    }
  }

  bool dialog;
};

// Relies on the content frame being the decor's first child, as initWindow builds it. Null when
// the decor is no group or its first child is no frame layout.
FrameLayout* contentFrameOf(View* decor) {
  auto* group = dynamic_cast<ViewGroup*>(decor);
  if (group == nullptr) return nullptr;
  return dynamic_cast<FrameLayout*>(group->getChildAt(0));
}

}  // namespace

// The size class comes from density-independent sides, but the fraction applies to the width in
// pixels and is cut to an integer. For 1920 by 1080 at density 2 the sides are 960 and 540, so the
// landscape share is 0.55 and the result 1056. A long side of 960 or more with a short side under
// 480 keeps the default shares, and a square surface counts as landscape.
int t2::dialogMinimumWidth(int w, int h, float density) {
  if (w <= 0 || h <= 0) return 0;
  const double d = density > 0 ? density : 1.0;
  const double longSide = std::max(w, h) / d;
  const double shortSide = std::min(w, h) / d;
  double landscape = 0.65;
  double portrait = 0.95;
  if (longSide >= 960) {
    if (shortSide >= 720) {
      landscape = 0.45;
      portrait = 0.72;
    } else if (shortSide >= 480) {
      landscape = 0.55;
      portrait = 0.8;
    }
  } else if (longSide >= 640 && shortSide >= 480) {
    landscape = 0.55;
    portrait = 0.8;
  }
  return static_cast<int>(w * (w >= h ? landscape : portrait));
}

void t2::initWindow(Window& w, Context* c, bool dialog) {
  // An existing decor is kept with its content, so repeated calls change nothing.
  if (w.decor) return;
  auto decor = std::make_shared<DecorView>(c, dialog);
  auto content = std::make_shared<FrameLayout>(c);
  content->setId(Window::ID_CONTENT);
  decor->addView(content, std::make_shared<FrameLayout::LayoutParams>(
                              LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  w.decor = std::move(decor);
}

Window::~Window() = default;

View* Window::getDecorView() {
  // dialogDecor is read only when the decor is built; setting it later does not alter an existing
  // decor.
  if (!decor) t2::initWindow(*this, context, dialogDecor != 0);
  return decor.get();
}

void Window::setContentView(std::shared_ptr<View> v) {
  FrameLayout* frame = contentFrameOf(getDecorView());
  if (frame == nullptr) return;
  // Runs before the null check, so null leaves an empty frame.
  frame->removeAllViews();
  if (v) {
    frame->addView(v, std::make_shared<FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                  LayoutParams::MATCH_PARENT, -1));
  }
}

void Window::setBackgroundDrawable(std::shared_ptr<Drawable> d) {
  View* root = getDecorView();
  // Setting the same drawable again returns early and leaves padding that was changed in the
  // meantime as it is.
  if (root->getBackground() == d) return;
  Rect padding;
  // Asked before the drawable is moved away below.
  const bool padded = d && d->getPadding(padding);
  root->setBackground(std::move(d));
  if (padded) {
    root->setPadding(padding.left, padding.top, padding.right, padding.bottom);
  } else {
    // Clears the padding left by an earlier drawable when the new one reports none.
    root->setPadding(0, 0, 0, 0);
  }
  root->requestLayout();
  root->invalidate();
}

void Window::setBackgroundDrawableResource(int id) {
  std::shared_ptr<Drawable> d;
  switch (id) {
    case 0x106000d:
      d = std::make_shared<ColorDrawable>(0);
      break;
    case 0x106000c:
      d = std::make_shared<ColorDrawable>(static_cast<int>(0xff000000u));
      break;
    case 0x106000b:
      d = std::make_shared<ColorDrawable>(static_cast<int>(0xffffffffu));
      break;
    default:
      // Without a context the drawable stays null, which removes the background.
      if (context != nullptr) d = context->getResources().getDrawable(id);
      break;
  }
  setBackgroundDrawable(std::move(d));
}

void Window::setLayout(int width, int height) {
  attributes.width = width;
  attributes.height = height;
  apply();
}

void Window::setGravity(int gravity) {
  attributes.gravity = gravity;
  apply();
}

void Window::setDimAmount(float amount) {
  attributes.dimAmount = amount;
  apply();
}

void Window::addFlags(int bits) {
  attributes.flags |= bits;
  apply();
}

void Window::clearFlags(int bits) {
  attributes.flags &= ~bits;
  apply();
}

void Window::setFlags(int flags, int mask) {
  // Only the bits in the mask change: flags 0101 with mask 0011 over old bits 1110 gives 1101.
  attributes.flags = (flags & mask) | (attributes.flags & ~mask);
  apply();
}

void Window::setAttributes(const WindowManager::LayoutParams& lp) {
  // A caller may pass back the reference from getAttributes; the copy is then skipped and the
  // attributes are only applied.
  if (&lp != &attributes) attributes = lp;
  apply();
}

void Window::apply() {
  // Every attribute setter ends here. The host window is not owned by this object.
  if (hostWindow != nullptr) UiHost::get()->updateWindow(hostWindow, attributes);
}

// Unlike getDecorView, this does not build a decor.
View* Window::getCurrentFocus() { return decor ? decor->findFocus() : nullptr; }

}  // namespace droid
