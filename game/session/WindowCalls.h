#pragma once
// The web calls a window started, held by the area that owns them. Each call
// belongs to the window that was open when it was asked (the one the player
// clicked in) and ends with it: when that window really closes (the player
// closed it, or another window took its place) the call is cut and its reply
// dropped before it touches any view. A window opened again under its own key
// (a rebuild after a reply or a resize) has not closed, and a dialog standing
// over it does not close it either: its calls keep going. A call asked while
// no window is open ends only when the world is left.
//
// UI thread only.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "droid/data/json.h"
#include "game/net/Api.h"

namespace orvek {

class GameContext;

class WindowCalls {
 public:
  explicit WindowCalls(GameContext* activity);
  ~WindowCalls();
  WindowCalls(const WindowCalls&) = delete;
  WindowCalls& operator=(const WindowCalls&) = delete;

  // As GameContext::windowRequest, the call held as the open window's.
  std::shared_ptr<Api::Call> request(
      const std::string& path, const droid::JSONObject& body,
      std::function<void(droid::JSONObject, std::exception_ptr)> then);
  struct State;

 private:
  GameContext* activity_;
  std::shared_ptr<State> state_;
};

}  // namespace orvek
