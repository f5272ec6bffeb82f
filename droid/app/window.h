#pragma once
// The window of an activity or a dialog: its attributes, its root view (the
// decor, a frame layout holding the content frame) and the forwarding of
// attribute changes to the UI host window once the window is on screen.

#include <cstdint>
#include <functional>
#include <memory>

#include "droid/app/ui_host.h"

namespace droid {

class Context;
class Drawable;
class View;

class Window {
 public:
  // The id of the content frame inside the decor.
  static constexpr int ID_CONTENT = 0x1020002;

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The decor, built first when there is none yet.
  View* getDecorView();
  // Replaces the content frame's children by v (none for null).
  void setContentView(std::shared_ptr<View> v);
  // The decor's background, and its padding when the drawable reports one.
  void setBackgroundDrawable(std::shared_ptr<Drawable> d);
  // 0x106000d transparent, 0x106000c black, 0x106000b white, else the
  // resource's drawable (none without a context).
  void setBackgroundDrawableResource(int id);

  void setLayout(int width, int height);
  void setGravity(int gravity);
  void setDimAmount(float amount);
  void addFlags(int bits);
  void clearFlags(int bits);
  void setFlags(int flags, int mask);
  void setAttributes(const WindowManager::LayoutParams& lp);
  const WindowManager::LayoutParams& getAttributes() const { return attributes; }
  // Hands the attributes to the UI host window when the window is shown;
  // otherwise they wait until it is added.
  void apply();

  // The focused view of the decor, null without a decor.
  View* getCurrentFocus();
  Context* getContext() const { return context; }

  Context* context = nullptr;
  WindowManager::LayoutParams attributes;
  std::shared_ptr<View> decor;
  UiHost::Window* hostWindow = nullptr;
  // 1 for a dialog's window: its decor widens to the screen class's minimum.
  int32_t dialogDecor = 0;
  // Called by the platform host once per presented frame with the frame's
  // duration in milliseconds; empty for none.
  std::function<void(Window*, float frameMs, int)> frameListener;
};

namespace t2 {

// Builds the decor and its content frame when the window has no decor yet.
void initWindow(Window& w, Context* c, bool dialog);
// The minimum width in pixels of a dialog's decor on a surface of that size
// and density (0 for an empty surface).
int dialogMinimumWidth(int surfaceWidth, int surfaceHeight, float density);

}  // namespace t2

}  // namespace droid
