#pragma once
// Windows that the game server lays out itself (the market, the wallet): the
// "layout" of a "feature" message lists rectangles in layout pixels, each
// with its skin piece or art image, words, icon, check box, figure, badge and
// press action. The window draws them in the skin's frame with a ribbon title
// and a close button, scaled to fit the game screen, under the window key
// "plunder"; a new layout for the showing window refills it in place.
//
// Whatever numbers and texts a server sends, the window costs what a screen
// shows: the design size is held to 4096 layout pixels a side, the first
// 512 nodes are drawn, each box is held within one design size of the
// window around it, text sizes to 256 layout pixels, words to 200 UTF-16
// units and badges to 16, cut before they are shaped.
//
// A node's press sends its action through the activity's action road, after
// an input prompt or a confirmation when the action asks for one; a node may
// also take a double press, a press and hold, or open the card of a worn
// item first. The window never changes after a press by itself.
//
// UI thread only. The art cache and the badge font live until exit.

#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class Bitmap;
}  // namespace droid

namespace orvek {

class CommandContext;

class PlunderWindow {
 public:
  PlunderWindow() = delete;

  // The window key of a server-laid-out window.
  static const std::string KEY;
  // The longest price a price prompt takes.
  static constexpr long long MAX_PRICE = 1000000000;

  // Builds or refills the window from the "layout" object. The JSON
  // accessors' JSONException for a missing or mistyped required key,
  // IllegalStateException "Pose de avatar desconhecida: " + motion, and an
  // art failure stop the build: nothing new shows, a window closed for it
  // stays closed and a refilled one keeps its old content.
  static void open(CommandContext* activity, const droid::JSONObject& layout);
  // The packaged art image "plunder/" + name + ".png", decoded once. A name
  // that is not 1 to 64 of [A-Za-z0-9_-] is art that is not packaged
  // (FileNotFoundException), and so is an image that does not decode.
  static std::shared_ptr<droid::Bitmap> art(CommandContext* activity, const std::string& name);

  // The price a price prompt reads from its trimmed text: an optional "-"
  // and decimal digits, 1 to MAX_PRICE; -1 for anything else.
  static long long price(const std::string& text);
};

}  // namespace orvek
