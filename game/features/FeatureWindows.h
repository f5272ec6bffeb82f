#pragma once
// Three small windows of the feature area, each built from what the server
// sent and holding no state of its own:
//
// - the skin boxes shop (window key "survival"), built from the data of a
//   "vaza" (prices in diamonds) or "skinBoxes" (prices in OD) feature
//   message: the balance, one card per box on offer with its picture and
//   price button, and the lines about what was received; a purchase is
//   confirmed in a dialog and leaves as "buySurvivalBox" (FeatureSkinBoxes.cpp);
// - the season pass (key "pass"): the pass's description and one card per
//   reward with its claim button, "claimPass" (FeaturePass.cpp);
// - the death window (key "death"): a message and the button that asks the
//   server to bring the character back, "respawn" (FeatureDeath.cpp).
//
// UI thread only.
#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class Bitmap;
}  // namespace droid

namespace orvek {

class CommandContext;

class FeatureWindows {
 public:
  FeatureWindows() = delete;

  // Opens the skin boxes of the view ("vaza" or "skinBoxes") with the
  // message's data, replacing the open window.
  static void survivalFeature(CommandContext* activity, const std::string& view,
                              const droid::JSONObject& data);
  // The price text of one box: "plunder.box_price_diamond(s)" in "vaza",
  // the cost and " OD" in "skinBoxes".
  static std::string price(CommandContext* activity, const std::string& view, long long cost);
  // A number in the interface language's format, at most 6 fraction digits.
  static std::string number(CommandContext* activity, double value);
  static std::string number(CommandContext* activity, long long value);
  // The picture of box `id`, the installation's "treasure/box-<id>.png";
  // null when it is missing or cannot be decoded (logged once per id).
  static std::shared_ptr<droid::Bitmap> boxPicture(CommandContext* activity, long long id);

  // Opens the season pass of the snapshot.
  static void pass(CommandContext* activity);

  // Opens the death window.
  static void deathWindow(CommandContext* activity);
};

}  // namespace orvek
