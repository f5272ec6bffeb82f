/*
 * Compares the invitations of a state with those of the state before, by id, and reports who sent
 * the new ones. Both public methods read through the same helper, so they share its limit.
 */
#include "game/social/PartyInvitations.h"

#include <algorithm>

#include "game/common/Json.h"
#include "game/common/PlainText.h"

namespace orvek {

namespace {

// The first kRead object rows of the state's invitations.
std::vector<droid::JSONObject> rows(const droid::JSONObject& state) {
  std::vector<droid::JSONObject> out;
  const droid::JSONArray invites = Json::array(state, "partyInvites");
  for (int i = 0; i < invites.length() && out.size() < PartyInvitations::kRead; ++i) {
    if (droid::JSONObject row = invites.optJSONObject(i)) out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

int PartyInvitations::count(const droid::JSONObject& state) {
  return static_cast<int>(rows(state).size());
}

std::vector<std::string> PartyInvitations::accept(const droid::JSONObject& state, bool welcome) {
  std::vector<std::string> now;
  std::vector<std::string> arrived;
  for (const droid::JSONObject& row : rows(state)) {
    const std::string name = row.optString("name");
    const std::string id = row.has("id") ? row.optString("id") : name;
    // A repeated id is taken once here, though count still counts both rows.
    if (std::find(now.begin(), now.end(), id) != now.end()) continue;
    now.push_back(id);
    if (!welcome && std::find(waiting.begin(), waiting.end(), id) == waiting.end()) {
      arrived.push_back(plaintext::cut(name, plaintext::kNameUnits));
    }
  }
  // The list is replaced, not added to, so an invitation that leaves and later returns is reported
  // again.
  waiting = std::move(now);
  return arrived;
}

}  // namespace orvek
