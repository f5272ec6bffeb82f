/*
 * Sends one feature message to the window or model it belongs to, testing its members in a fixed
 * order. The "hunts" view leaves before anything is stored; a layout is tested next and wins over
 * whatever view the message names; the remaining views are told apart last.
 */
#include "game/windows/FeatureRouting.h"

#include <string>

#include "game/common/Json.h"
#include "game/features/FeatureWindows.h"
#include "game/features/NativeHunts.h"
#include "game/features/NativeRankingBoard.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/windows/NativeMail.h"
#include "game/windows/PlunderWindow.h"

namespace orvek {

void FeatureRouting::feature(CommandContext* activity, NativeHunts& hunts, int32_t& rankingSection,
                             const droid::JSONObject& given) {
  const droid::JSONObject message = given ? given : droid::JSONObject();
  const std::string view = message.optString("view");
  if (view == "hunts") {
    hunts.receive(Json::object(message, "data"));
    return;
  }
  // Stored before any window is opened, so the message is kept even when reading its layout
  // throws.
  activity->state().lastFeature = message;
  const droid::JSONObject data = Json::object(message, "data");
  if (message.has("layout")) {
    PlunderWindow::open(activity, message.getJSONObject("layout"));
    return;
  }
  if (view == "vaza" || view == "skinBoxes") {
    FeatureWindows::survivalFeature(activity, view, data);
    return;
  }
  if (view == "ranking") {
    // A ranking window that is already open keeps its section and what it
    // gathered.
    if (activity->windows().windowKey != "ranking") {
      // Both resets must come before show(), which is given the section.
      rankingSection = 0;
      NativeRankingBoard::forget();
    }
    NativeRankingBoard::show(activity, rankingSection, data);
    return;
  }
  if (view == "mail") NativeMail::receive(activity, message);
}

}  // namespace orvek
