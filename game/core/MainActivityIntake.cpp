// The game connection's listener side of the activity.
#include "game/core/MainActivity.h"

namespace orvek {

// The state intake and its hand-out to the game's parts are not built yet:
// an accepted state is not shown anywhere.
void MainActivity::message(droid::JSONObject, droid::JSONObject) {}
void MainActivity::status(bool) {}
void MainActivity::error(std::exception_ptr) {}
void MainActivity::latency() {}

}  // namespace orvek
