#pragma once
// The UI host's internal state, shared by its source files (stack, frames,
// input, focus). Nothing outside droid/app/ui_host*.cpp includes this.

#include <cstdint>
#include <memory>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/graphics/canvas.h"
#include "droid/view/draw_guard.h"

namespace droid {

struct UiHost::Impl {
  using Window = UiHost::Window;

  // One frame callback: run once at the start of the next frame.
  struct Anim {
    std::weak_ptr<View> view;
    bool tied = false;
    Runnable runnable;
  };

  std::vector<std::unique_ptr<Window>> stack;    // bottom first; owns the records
  std::vector<std::unique_ptr<Window>> retired;  // removed, freed at the next render
  // The storage `retired` trades with at each render (empty between renders);
  // kept up to kKeptRecords entries.
  std::vector<std::unique_ptr<Window>> freeing;
  static constexpr size_t kKeptRecords = 256;
  // Both made with room for a few records, so that the first window taken
  // away (a notice's, in the middle of play) allocates nothing either.
  static constexpr size_t kRecordsAtStart = 8;
  Impl() {
    retired.reserve(kRecordsAtStart);
    freeing.reserve(kRecordsAtStart);
  }
  int width = 0;
  int height = 0;
  float density = 1.0f;
  std::shared_ptr<Bitmap> layer;
  std::unique_ptr<Canvas> canvas;
  std::vector<Rect> dirty;
  // Kept from one frame to the next so that a steady frame makes no list:
  // the rectangles of the compose under way (at most the dirty list's
  // seven) and the decors asked before drawing.
  std::vector<Rect> composing;
  std::vector<std::shared_ptr<View>> observed;
  std::vector<Anim> anims;
  int64_t counter = 0;
  Window* touchWindow = nullptr;
  bool rightGesture = false;
  Window* layoutWindow = nullptr;
  std::vector<std::weak_ptr<View>> relayout;
  Activity* activity = nullptr;
  bool focusDirty = true;
  bool hostVisible = true;
  bool windowVisible = true;
  Window* dimWindow = nullptr;
  float dimAmount = 0;
  float hoverX = 0;
  float hoverY = 0;
  bool tooltipPending = false;
  bool tooltipRearm = false;
  Runnable tooltipTimer;
  Window* tooltipWindow = nullptr;
  // The budget of one frame's drawing (droid/view/draw_guard.h).
  long long frameBudgetMs = kFrameDrawBudgetMs;

  // --- Stack (ui_host.cpp).

  // Whether the record is in the stack (removed records leave it at once).
  bool inStack(const Window* w) const;
  bool live(const Window* w) const { return w && inStack(w) && !w->removed; }
  Window* insertWindow(std::unique_ptr<Window> record, size_t index);
  std::unique_ptr<Window> makeRecord(const std::shared_ptr<View>& decor,
                                     const WindowManager::LayoutParams& lp, int layer);
  void removeWindow(Window* w);
  // The pointer window at a surface position; the outside watchers passed by
  // are collected into `outside` when it is given.
  Window* touchTarget(float x, float y, std::vector<Window*>* outside) const;
  // Whether the window at (x, y) was found only because it is touch-modal.
  static bool containsPoint(const Window* w, float x, float y);
  Window* keyWindow() const;
  // The key window, attached (with its focus settled) when it was shown
  // since the last frame: a key typed between a window's showing and its
  // first frame is its own, not the window's below.
  Window* attachedKeyWindow();
  void updateWindowVisibility();
  static bool touchModal(const Window* w) {
    return (w->params.flags & (WindowManager::LayoutParams::FLAG_NOT_TOUCH_MODAL |
                               WindowManager::LayoutParams::FLAG_NOT_FOCUSABLE)) == 0;
  }
  static bool decorVisible(const Window* w);

  // --- Damage, compositing, layout (ui_host_compose.cpp).

  void addDirty(Rect r);
  // Replaces the dirty list with the whole surface (empty for an empty one).
  void dirtyAll();
  // Recomputes the dim window; a change marks the whole surface dirty.
  void decideDim();
  void runFrameCallbacks();
  void attachPass();
  void layoutPasses();
  void performLayout(Window* w);
  // Draws the dirty rectangles; false when nothing was drawn.
  bool compose(std::vector<Rect>& out);

  // --- Focus, tooltips (ui_host_focus.cpp).

  void updateFocus();
  static void dispatchWindowFocus(View* v, bool focused);
  void showTooltip();
  void hoverTooltip(float x, float y);
  // Cancels a pending tooltip, removes a shown one and sets re-arm: what
  // every input other than hovering does.
  void dropTooltip();
  // Removes the tooltip window when one is shown.
  void closeTooltipWindow();
};

}  // namespace droid
