#include "game/features/NpcWindow.h"

#include "droid/view/linear_layout.h"
#include "game/common/Json.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

void NpcWindow::add(GameContext* activity, droid::LinearLayout* layout,
                    const std::shared_ptr<droid::View>& view, float gap) {
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::WRAP_CONTENT);
  params->topMargin = activity->windows().cartoon()->u(gap);
  layout->addView(view, params);
}

droid::JSONObject NpcWindow::person(GameContext* activity, const droid::JSONObject& interaction) {
  const droid::JSONArray npcs = Json::array(activity->state().catalog, "npcs");
  const droid::JSONObject byId = Json::find(npcs, interaction.optString("entityId"));
  if (byId && byId.length() > 0) return byId;
  const std::string role = interaction.optString("role");
  for (const droid::JSONObject& entry : Json::list(npcs)) {
    if (entry.optString("role") == role) return entry;
  }
  return droid::JSONObject();
}

std::string NpcWindow::greeting(GameContext* activity, const droid::JSONObject& interaction) {
  const std::string text = interaction.optString("text");
  return text.empty() ? activity->t("npc.greeting") : text;
}

}  // namespace orvek
