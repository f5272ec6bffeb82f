#pragma once
// The support report: the diagnostics block of the settings window's
// "controls" page (a heading, a help text, the switch of the timed record
// upload, the send button, the receipt reference and a status line) and the
// send behind its button. A send takes a live snapshot of the client on the
// UI thread, then on the activity's executor uploads the pending records,
// posts the report and checks the receipt; the outcome is painted on the UI
// thread into the block that shows, or into the next one built.
//
// Pressing send is the player's consent for that report and the records it
// sends first; the timed upload runs only while the switch
// ("diagnosticUpload" in "preferences", off by default) is on.
//
// UI thread only, apart from memory().

#include <exception>
#include <map>
#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class ActivityManager;
class Button;
class LinearLayout;
class TextView;
}  // namespace droid

namespace orvek {

class CommandContext;

class SupportReport {
 public:
  SupportReport() = delete;

  // The stored switch of the timed record upload, client-wide.
  static constexpr const char* UPLOAD_SETTING = "diagnosticUpload";

  // The support report of one activity, shared between the UI thread and a
  // running send.
  struct State {
    // 0 idle, 1 sending, 2 sent, 3 failed.
    int phase = 0;
    // The receipt of the last successful send; emptied when a send starts.
    std::string reference;
    double receivedAt = 0;
    // The failure of the last failed send.
    std::exception_ptr error;
    // Set by a success; cleared when the block pulses the reference.
    bool fresh = false;
    // The views of the block built last.
    std::weak_ptr<droid::Button> button;
    std::weak_ptr<droid::TextView> plaque;
    std::weak_ptr<droid::TextView> message;
  };

  // One state per living activity; an entry names its activity weakly, so
  // one made later at the same address starts afresh.
  struct Entry {
    std::weak_ptr<CommandContext> owner;
    std::shared_ptr<State> state;
  };
  static std::map<CommandContext*, Entry> STATES;

  // The activity's state, made on first use.
  static std::shared_ptr<State> state(CommandContext* activity);
  // Drops the activity's entry (its destruction).
  static void forget(CommandContext* activity);

  // {"version", "device", "render", "frames", "network"} of this moment;
  // IllegalStateException "Diagnostic report without the world view" out of
  // the world.
  static droid::JSONObject now(CommandContext* activity);
  // The "memory" section; any thread.
  static droid::JSONObject memory(const droid::ActivityManager& activities);
  // Starts a send unless one is under way; returns at once.
  static void send(CommandContext* activity);
  // Takes the outcome of a send and repaints the block.
  static void finish(CommandContext* activity, const std::shared_ptr<State>& state,
                     const droid::JSONObject& reply, std::exception_ptr error);

  // Appends the block to the page and paints it.
  static void section(CommandContext* activity, const std::shared_ptr<droid::LinearLayout>& layout);
  // Repaints the block bound to the state when it is still on screen.
  static void show(CommandContext* activity, const std::shared_ptr<State>& state);
  static void paint(CommandContext* activity, const std::shared_ptr<State>& state,
                    droid::Button* button, droid::TextView* plaque, droid::TextView* message);
  // "HH:mm" of a receipt time in the local time zone; "--:--" for one the
  // calendar cannot show.
  static std::string clock(double seconds);
};

}  // namespace orvek
