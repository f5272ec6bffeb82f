#pragma once
// The frame the game is shown in (the world view, the HUD and what lies over
// them). A press anywhere in it outside the open chat gives the keys back to
// the game: the chat's composer lets the caret go, the chat stays open.
// UI thread only.

#include <memory>

#include "droid/view/view_group.h"

namespace orvek {

class ChatHost;

class GameFrame final : public droid::FrameLayout {
 public:
  // `owner` is the activity the frame shows, held weakly.
  GameFrame(droid::Context* context, std::weak_ptr<ChatHost> owner);

  bool onInterceptTouchEvent(droid::MotionEvent& event) override;

 private:
  std::weak_ptr<ChatHost> owner_;
};

}  // namespace orvek
