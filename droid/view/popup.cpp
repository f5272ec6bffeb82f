#include "droid/view/popup.h"

#include <algorithm>

#include "droid/lang/exceptions.h"
#include "droid/view/material.h"
#include "droid/view/view_misc.h"

namespace droid {

namespace {

constexpr const char* kNoToken =
    "Unable to add window -- token null is not valid; is your activity running?";

using WindowParams = WindowManager::LayoutParams;

}  // namespace

PopupWindow::PopupWindow(Context* context)
    : context(context), elevation(8 * t2::density()), background(t2::material::popupBackground()) {}

PopupWindow::PopupWindow(std::shared_ptr<View> view, int width, int height, bool focusable)
    : context(view ? view->getContext() : nullptr),
      contentView(std::move(view)),
      width(width),
      height(height),
      focusable(focusable) {}

PopupWindow::~PopupWindow() {
  if (hostWindow) removeFromHost();
  if (auto* decor = static_cast<t2::PopupDecorView*>(decorView.get())) decor->popup = nullptr;
}

void PopupWindow::setContentView(std::shared_ptr<View> view) {
  if (isShowing()) return;
  contentView = std::move(view);
  if (!context && contentView) context = contentView->getContext();
}

WindowManager::LayoutParams PopupWindow::windowParams() const {
  WindowParams lp(width, height);
  lp.x = x;
  lp.y = y;
  lp.gravity = gravity != 0 ? gravity : 0x800033;
  lp.type = WindowParams::TYPE_APPLICATION_PANEL;
  int flags = 0;
  if (!focusable) flags |= WindowParams::FLAG_NOT_FOCUSABLE;
  if (!touchable) flags |= WindowParams::FLAG_NOT_TOUCHABLE;
  if (!touchModal) flags |= WindowParams::FLAG_NOT_TOUCH_MODAL;
  if (outsideTouchable) flags |= WindowParams::FLAG_WATCH_OUTSIDE_TOUCH;
  if (!clippingEnabled) flags |= WindowParams::FLAG_LAYOUT_NO_LIMITS;
  lp.flags = flags;
  return lp;
}

WindowManager::Window* PopupWindow::findHostWindow(View* view) const {
  if (view) {
    if (WindowManager::Window* w = t2::uiWindowOf(view)) return w;
    if (WindowManager::Window* w = t2::findWindowOfRoot(view->getRootView())) return w;
  }
  throw IllegalStateException(kNoToken);
}

void PopupWindow::prepareDecor() {
  if (ViewGroup* parent = contentView->getParent()) parent->removeView(contentView.get());
  const auto& own = contentView->getLayoutParams();
  int childHeight = own && own->height == LayoutParams::WRAP_CONTENT ? LayoutParams::WRAP_CONTENT
                                                                     : LayoutParams::MATCH_PARENT;
  std::shared_ptr<View> child = contentView;
  if (background) {
    auto frame = std::make_shared<FrameLayout>(context);
    frame->addView(contentView, std::make_shared<FrameLayout::LayoutParams>(
                                    LayoutParams::MATCH_PARENT, childHeight));
    frame->setBackground(background);
    child = frame;
  }
  auto decor = std::make_shared<t2::PopupDecorView>(context, this);
  decor->addView(
      child, std::make_shared<FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT, childHeight));
  // The child's shadow may spread beyond it.
  decor->setClipChildren(false);
  decor->invalidate();
  decor->setClipToPadding(false);
  decor->invalidate();
  child->setElevation(elevation);
  child->invalidateParentArea();
  if (auto* old = static_cast<t2::PopupDecorView*>(decorView.get())) old->popup = nullptr;
  decorView = std::move(decor);
}

void PopupWindow::open(WindowManager::Window* host) {
  hostWindow = t2::addSubWindow(host, decorView, windowParams());
  // A popup whose host window goes away is dismissed and its listener told.
  hostWindow->onParentRemoved = [this] { dismiss(); };
}

void PopupWindow::showAtLocation(View* parent, int g, int px, int py) {
  if (isShowing() || !contentView) return;
  WindowManager::Window* host = findHostWindow(parent);
  gravity = g;
  x = px;
  y = py;
  prepareDecor();
  open(host);
}

void PopupWindow::showAsDropDown(View* anchor, int xoff, int yoff, int g) {
  if (isShowing() || !contentView || !anchor) return;
  WindowManager::Window* host = findHostWindow(anchor);
  prepareDecor();
  int sw = t2::surfaceW(), sh = t2::surfaceH();

  // The size the placement works with; the window itself keeps the stored
  // MATCH_PARENT or WRAP_CONTENT and is sized by the host.
  int w = width, h = height;
  if (w < 0 || h < 0) {
    int ws = MeasureSpec::makeMeasureSpec(
        sw, w == LayoutParams::MATCH_PARENT ? MeasureSpec::EXACTLY : MeasureSpec::AT_MOST);
    int hs = MeasureSpec::makeMeasureSpec(
        sh, h == LayoutParams::MATCH_PARENT ? MeasureSpec::EXACTLY : MeasureSpec::AT_MOST);
    decorView->measure(ws, hs);
    if (w < 0) w = decorView->getMeasuredWidth();
    if (h < 0) h = decorView->getMeasuredHeight();
  }

  int loc[2];
  anchor->getLocationInWindow(loc);
  int anchorW = anchor->getRight() - anchor->getLeft();
  int anchorH = anchor->getBottom() - anchor->getTop();
  int anchorTop = loc[1], anchorBottom = loc[1] + anchorH;

  int px = loc[0] + xoff;
  if ((Gravity::getAbsoluteGravity(g, 0) & Gravity::HORIZONTAL_GRAVITY_MASK) == Gravity::RIGHT)
    px = loc[0] + anchorW - w + xoff;
  int py = (overlapAnchor ? anchorTop : anchorBottom) + yoff;

  if (clippingEnabled) {
    long long top = host->frame.top;
    if (top + py + h > sh) {
      py = (overlapAnchor ? anchorBottom : anchorTop) - h - yoff;
      if (top + py < 0) py = static_cast<int>(std::max<long long>(sh - top - h, -top));
    }
  }

  x = px;
  y = py;
  gravity = Gravity::TOP | Gravity::LEFT;
  open(host);
}

void PopupWindow::update() {
  if (isShowing()) t2::windowManager()->updateWindow(hostWindow, windowParams());
}

void PopupWindow::update(int px, int py, int w, int h) {
  if (w >= 0) width = w;
  if (h >= 0) height = h;
  if (!isShowing()) return;
  x = px;
  y = py;
  update();
}

void PopupWindow::removeFromHost() {
  WindowManager::Window* window = hostWindow;
  hostWindow = nullptr;
  std::shared_ptr<View> decor = decorView;
  if (auto* d = static_cast<t2::PopupDecorView*>(decor.get())) d->popup = nullptr;
  // The handle is touched only while it is still this popup's live window.
  if (!t2::liveWindowOf(window, decor.get())) return;
  window->onParentRemoved = nullptr;
  t2::windowManager()->removeWindow(window);
}

void PopupWindow::dismiss() {
  if (!isShowing()) return;
  std::shared_ptr<View> decor = decorView;
  removeFromHost();
  if (contentView)
    if (ViewGroup* parent = contentView->getParent()) parent->removeView(contentView.get());
  decorView.reset();
  if (dismissListener) {
    // The listener may replace this one or drop the popup's owner.
    OnDismissListener listener = dismissListener;
    listener();
  }
}

namespace t2 {

PopupDecorView::~PopupDecorView() { popup = nullptr; }

bool PopupDecorView::dispatchTouchEvent(MotionEvent& event) {
  auto keep = self();
  if (popup && popup->touchInterceptor) {
    PopupWindow::TouchInterceptor interceptor = popup->touchInterceptor;
    if (interceptor(this, event)) return true;
  }
  return FrameLayout::dispatchTouchEvent(event);
}

bool PopupDecorView::onTouchEvent(MotionEvent& event) {
  auto keep = self();
  int action = event.getActionMasked();
  if (action == MotionEvent::ACTION_DOWN) {
    float px = event.getX(), py = event.getY();
    if (px < 0 || py < 0 || px >= static_cast<float>(getWidth()) ||
        py >= static_cast<float>(getHeight())) {
      if (popup) popup->dismiss();
      return true;
    }
  } else if (action == MotionEvent::ACTION_OUTSIDE) {
    if (popup) popup->dismiss();
    return true;
  }
  return View::onTouchEvent(event);
}

bool PopupDecorView::dispatchKeyEvent(KeyEvent& event) {
  if (event.getKeyCode() != KeyEvent::KEYCODE_BACK) return FrameLayout::dispatchKeyEvent(event);
  if (event.getAction() == KeyEvent::ACTION_UP) {
    auto keep = self();
    if (popup) popup->dismiss();
  }
  return true;
}

}  // namespace t2

}  // namespace droid
