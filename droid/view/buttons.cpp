/*
 * Sets up the look of the buttons and keeps the checked state of the two-state ones in step with
 * their mark and their listener. A compound button starts as a plain button and strips off its
 * background, padding and minimum size. setChecked() and performClick() both store the new state,
 * refresh the drawables and then announce it, with a broadcasting flag in the shared text state
 * that holds back nested announcements.
 */
#include "droid/view/buttons.h"

#include "droid/view/material.h"
#include "droid/view/view_host.h"

namespace droid {

namespace {

bool isCheckedButton(const View* view) {
  auto* button = dynamic_cast<const CompoundButton*>(view);
  return button && button->checked;
}

void markVisibility(View* view, bool visible) {
  auto* button = dynamic_cast<CompoundButton*>(view);
  if (button && button->buttonDrawable && button->buttonDrawable->isVisible() != visible)
    button->buttonDrawable->setVisible(visible, false);
}

// Fills only hooks that are still empty, so running it for each new compound button is harmless
// and a hook set earlier stays.
void installHooks() {
  auto& hooks = t2::widgetHooks();
  if (!hooks.isChecked) hooks.isChecked = isCheckedButton;
  if (!hooks.drawableVisibility) hooks.drawableVisibility = markVisibility;
}

}  // namespace

// ---------------------------------------------------------------------------

Button::Button(Context* context) : TextView(context) {
  setBackground(t2::material::buttonBackground());
  paint.setTextSize(t2::spPx(context, 14.0f));
  paint.setTypeface(Typeface::create("sans-serif-medium", 0));
  textColors = t2::material::primaryTextColors();
  allCaps = true;
  t2::textState(this).transformation = 1;
  minHeight = t2::material::dp(48);
  minWidth = t2::material::dp(88);
  setClickable(true);
  setFocusable(true);
  gravity = 17;
  t2::state<t2::StateAnimator>(this).enabled = true;
  elevation = 2 * t2::density();
}

Button::~Button() = default;

// ---------------------------------------------------------------------------

CompoundButton::CompoundButton(Context* context) : Button(context) {
  installHooks();
  setBackground(nullptr);
  setPadding(0, 0, 0, 0);
  // The minimum height goes to 0 here, and setButtonDrawable() raises it again to the height of
  // the mark.
  minWidth = 0;
  minHeight = 0;
  setAllCaps(false);
  paint.setTextSize(t2::spPx(context, 14.0f));
  setTypeface(Typeface::DEFAULT);
  textColors = t2::material::primaryTextColors();
  setGravity(0x800013);
  t2::state<t2::StateAnimator>(this).enabled = false;
  elevation = 0;
  translationZ = 0;
}

CompoundButton::~CompoundButton() {
  // The drawable is shared and can outlive the button, so its pointer back must go, unless another
  // owner has already put in its own callback.
  if (buttonDrawable && buttonDrawable->getCallback() == static_cast<Drawable::Callback*>(this))
    buttonDrawable->setCallback(nullptr);
}

// The listener is copied because it may replace checkedChangeListener while it runs. The flag
// comes down on an exception too; left up, it would silence later changes.
void CompoundButton::announce() {
  auto& ts = t2::textState(this);
  ts.broadcasting = true;
  auto keep = self();
  auto listener = checkedChangeListener;
  try {
    if (listener) listener(this, checked);
  } catch (...) {
    t2::textState(this).broadcasting = false;
    throw;
  }
  t2::textState(this).broadcasting = false;
}

// A listener that answers true with setChecked(false) leaves the button unchecked and redrawn, but
// is not called a second time.
void CompoundButton::setChecked(bool value) {
  if (value == checked) return;
  checked = value;
  refreshDrawableState();
  if (t2::textState(this).broadcasting) return;
  announce();
}

// The state flips and is announced before the click itself is handled, so a click listener already
// sees the new value.
bool CompoundButton::performClick() {
  checked = !checked;
  refreshDrawableState();
  if (!t2::textState(this).broadcasting) announce();
  return View::performClick();
}

void CompoundButton::setButtonDrawable(std::shared_ptr<Drawable> mark) {
  if (mark == buttonDrawable) return;
  if (buttonDrawable) {
    if (buttonDrawable->getCallback() == static_cast<Drawable::Callback*>(this))
      buttonDrawable->setCallback(nullptr);
    // Work queued on the main looper under the old drawable as its token goes with it.
    Looper::getMainLooper()->removeToken(buttonDrawable.get());
  }
  buttonDrawable = std::move(mark);
  if (buttonDrawable) {
    buttonDrawable->setCallback(this);
    if (buttonDrawable->isStateful()) buttonDrawable->setState(getDrawableState());
    buttonDrawable->setVisible(visibility == VISIBLE, false);
    // Keeps a text shorter than the mark from cutting it off.
    minHeight = buttonDrawable->getIntrinsicHeight();
    requestLayout();
  }
  requestLayout();
  invalidate();
}

void CompoundButton::drawableStateChanged() {
  TextView::drawableStateChanged();
  if (buttonDrawable && buttonDrawable->isStateful() &&
      buttonDrawable->setState(getDrawableState()))
    invalidate();
}

void CompoundButton::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  TextView::onMeasure(widthMeasureSpec, heightMeasureSpec);
}

void CompoundButton::onDraw(Canvas& canvas) {
  if (buttonDrawable) {
    int h = buttonDrawable->getIntrinsicHeight(), w = buttonDrawable->getIntrinsicWidth();
    int H = getHeight();
    int vertical = gravity & 0x70;
    // With a height of 100 and a mark of 40, centring gives 30 to 70, bottom gravity 60 to 100,
    // and other values 0 to 40.
    int markTop = 0, markBottom = h;
    if (vertical == 0x10) {
      markTop = (H - h) / 2;
      markBottom = markTop + h;
    } else if (vertical == 0x50) {
      markTop = H - h;
      markBottom = H;
    }
    int markLeft = 0, markRight = w;
    // A switch has its mark at the far edge: width 200, mark 50 and right padding 10 put it at 140
    // to 190.
    if (dynamic_cast<Switch*>(this)) {
      markLeft = getWidth() - w - paddingRight;
      markRight = markLeft + w;
    }
    buttonDrawable->setBounds(markLeft, markTop, markRight, markBottom);
    // Moving by the scroll offset cancels the scrolling, so the mark stays in place while the text
    // moves.
    if (scrollX != 0 || scrollY != 0) {
      int saved = canvas.save();
      canvas.translate(static_cast<float>(scrollX), static_cast<float>(scrollY));
      buttonDrawable->draw(canvas);
      canvas.restoreToCount(saved);
    } else {
      buttonDrawable->draw(canvas);
    }
  }
  TextView::onDraw(canvas);
}

// ---------------------------------------------------------------------------

CheckBox::CheckBox(Context* context) : CompoundButton(context) {
  setButtonDrawable(t2::material::checkBoxButton());
}
CheckBox::~CheckBox() = default;

Switch::Switch(Context* context) : CompoundButton(context) {
  setButtonDrawable(std::make_shared<t2::material::SwitchDrawable>());
}
Switch::~Switch() = default;

}  // namespace droid
