/*
 * Watches presses on their way to the child views and reports where each one began to the chat,
 * without consuming it.
 */
#include "game/core/GameFrame.h"

#include <utility>

#include "droid/view/view_misc.h"
#include "game/chat/ChatHost.h"
#include "game/chat/NativeChatPopover.h"

namespace orvek {

GameFrame::GameFrame(droid::Context* context, std::weak_ptr<ChatHost> owner)
    : droid::FrameLayout(context), owner_(std::move(owner)) {}

bool GameFrame::onInterceptTouchEvent(droid::MotionEvent& event) {
  if (event.getActionMasked() == droid::MotionEvent::ACTION_DOWN) {
    // Once the owner is gone, presses go unreported but still reach the views.
    if (const std::shared_ptr<ChatHost> owner = owner_.lock()) {
      NativeChatPopover::pressedAt(owner.get(), event.getX(), event.getY());
    }
  }
  return droid::FrameLayout::onInterceptTouchEvent(event);
}

}  // namespace orvek
