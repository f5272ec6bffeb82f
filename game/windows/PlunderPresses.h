#pragma once
// What a press on a node of a server-laid-out window does: the node's
// handler (a single press, a single or double press, an item card first, a
// send that closes the window on success, a press and hold), its accessible
// name, its check box, and how one action object is carried out (the client's
// own "close", "shop" and "info", an input prompt, a confirmation, else the
// action road). UI thread only.

#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class FrameLayout;
}  // namespace droid

namespace orvek {

class CommandContext;

class PlunderPresses {
 public:
  PlunderPresses() = delete;

  // The longest gap between the two presses of a double press, and when a
  // single press is taken for one.
  static constexpr long long DOUBLE_MS = 300;
  static constexpr long long SINGLE_MS = 310;

  // Wires the node's container for the node's "action"; `words` are the
  // node's words, its accessible name without a label.
  static void wire(CommandContext* activity, const droid::JSONObject& node,
                   const std::shared_ptr<droid::FrameLayout>& box, const std::string& words);
  // Carries out one action object. JSONException for a prompt's "input" or
  // "prompt", or a confirmation's "confirm", that is not text.
  static void send(CommandContext* activity, const droid::JSONObject& action);
};

}  // namespace orvek
