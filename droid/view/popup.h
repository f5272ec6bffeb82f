#pragma once
// A content view in a window of its own floating over the window of another
// view: a sub-window of the window manager placed at a gravity inside that window,
// or hanging as a drop-down from an anchor view (above it when the surface
// has no room below). While shown, its root dismisses it on the back key and
// on presses outside the content.

#include <functional>
#include <memory>

#include "droid/view/view_group.h"
#include "droid/view/window_manager.h"

namespace droid {

class PopupWindow {
 public:
  using TouchInterceptor = std::function<bool(View*, MotionEvent&)>;
  using OnDismissListener = std::function<void()>;

  // The built-in popup panel as background and an elevation of 8 dp.
  explicit PopupWindow(Context* context);
  // The content's context; no background and no elevation.
  PopupWindow(std::shared_ptr<View> contentView, int width, int height, bool focusable);
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;
  // A popup still showing is removed without telling its dismiss listener.
  ~PopupWindow();

  // Ignored while showing.
  void setContentView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& getContentView() const { return contentView; }

  // Shows the popup in the window of `parent` at the gravity and offset.
  // Throws IllegalStateException when parent is null or has no window.
  void showAtLocation(View* parent, int gravity, int x, int y);
  // Shows the popup hanging from the anchor (nothing for a null anchor).
  // Throws IllegalStateException when the anchor has no window.
  void showAsDropDown(View* anchor, int xoff, int yoff, int gravity);
  void showAsDropDown(View* anchor, int xoff = 0, int yoff = 0) {
    showAsDropDown(anchor, xoff, yoff, 0x800033);
  }
  // Sends the current settings to the window of a shown popup.
  void update();
  // A non-negative width or height replaces the stored one; x and y count
  // only while showing.
  void update(int x, int y, int width, int height);
  // Hides the popup and tells the dismiss listener; nothing when hidden.
  void dismiss();

  bool isShowing() const { return hostWindow != nullptr; }
  WindowManager::Window* getHostWindow() const { return hostWindow; }
  View* getDecorView() const { return decorView.get(); }
  // The attributes sent to the host for the current settings.
  WindowManager::LayoutParams windowParams() const;

  void setWidth(int value) { width = value; }
  void setHeight(int value) { height = value; }
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  void setTouchable(bool value) { touchable = value; }
  void setOutsideTouchable(bool value) { outsideTouchable = value; }
  void setTouchModal(bool value) { touchModal = value; }
  void setFocusable(bool value) { focusable = value; }
  void setClippingEnabled(bool value) { clippingEnabled = value; }
  void setOverlapAnchor(bool value) { overlapAnchor = value; }
  void setElevation(float value) { elevation = value; }
  void setBackgroundDrawable(std::shared_ptr<Drawable> value) { background = std::move(value); }
  void setTouchInterceptor(TouchInterceptor value) { touchInterceptor = std::move(value); }
  void setOnDismissListener(OnDismissListener value) { dismissListener = std::move(value); }

  Context* context = nullptr;
  std::shared_ptr<View> contentView;
  std::shared_ptr<View> decorView;
  WindowManager::Window* hostWindow = nullptr;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  int gravity = 0;
  bool touchable = true;
  bool outsideTouchable = false;
  bool touchModal = true;
  bool focusable = false;
  bool clippingEnabled = true;
  bool overlapAnchor = false;
  float elevation = 0;
  std::shared_ptr<Drawable> background;
  TouchInterceptor touchInterceptor;
  OnDismissListener dismissListener;

 private:
  WindowManager::Window* findHostWindow(View* view) const;
  void prepareDecor();
  void open(WindowManager::Window* host);
  void removeFromHost();
};

namespace t2 {

// liveWindowOf, the liveness check of a window handle, is the window
// manager's (droid/view/window_manager.h).

// The root of a shown popup's window: dismisses the popup on the back key
// and on presses outside its content, and hands touches to the popup's
// interceptor first.
class PopupDecorView : public FrameLayout {
 public:
  PopupDecorView(Context* context, PopupWindow* popup) : FrameLayout(context), popup(popup) {}
  ~PopupDecorView() override;

  bool dispatchTouchEvent(MotionEvent& event) override;
  bool onTouchEvent(MotionEvent& event) override;
  bool dispatchKeyEvent(KeyEvent& event) override;

  // Cleared when the popup is dismissed or destroyed.
  PopupWindow* popup;
};

}  // namespace t2

}  // namespace droid
