// The eleven hotkey slots of the character (the hotbar's seven and the four
// floating buttons) and their per-character preference "slots": a JSON
// array of eleven binding texts ("" or "i:" + base id).
#include <exception>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"

namespace orvek {

namespace {

constexpr int kSlots = 11;
// Entries of the hotbar, where an earlier build stored skills ("s:").
constexpr int kHotbar = 7;

std::string slotsText(const std::vector<std::string>& slots) {
  droid::JSONArray array;
  for (const std::string& slot : slots) array.put(slot);
  return array.toString();
}

}  // namespace

void PlayerCommands::loadSlots() {
  slots.assign(kSlots, std::string());
  if (!activity.preferences) return;
  const std::string name = state.key("slots");
  droid::JSONArray stored(nullptr);
  try {
    stored = droid::JSONArray(activity.preferences->getString(name, "[]"));
  } catch (const droid::Exception&) {
    // One unreadable value (no JSON array, or stored as another type) must
    // not keep the character out of the world: it is recorded, replaced by
    // free slots, and the player is told.
    const std::string text = activity.t("main.error.saved_slots");
    FailureLog::record(&activity, "game",
                       droid::IllegalStateException(text, std::current_exception()));
    activity.preferences->edit().putString(name, slotsText(slots)).apply();
    notices.queueFeedback(text, true);
    return;
  }
  bool cleared = false;
  for (int i = 0; i < kSlots; ++i) {
    slots[i] = stored.optString(i, "");
    if (i < kHotbar && slots[i].rfind("s:", 0) == 0) {
      slots[i].clear();
      cleared = true;
    }
  }
  if (cleared) activity.preferences->edit().putString(name, slotsText(slots)).apply();
}

void PlayerCommands::bindSlot(int index, const std::string& binding) {
  if (index < 0 || index >= kSlots) {
    throw droid::IllegalArgumentException("Hotkey slot " + std::to_string(index) +
                                          " outside 0 to 10");
  }
  slots.resize(kSlots);
  slots[index] = binding;
  if (activity.preferences)
    activity.preferences->edit().putString(state.key("slots"), slotsText(slots)).apply();
  activity.updateHud();
}

void PlayerCommands::saveSlot(int index, const std::string& binding) {
  bindSlot(index, binding);
  windows.closeDialog();
}

}  // namespace orvek
