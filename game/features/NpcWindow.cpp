#include "game/features/NpcWindow.h"

#include "droid/view/linear_layout.h"
#include "game/session/GameContext.h"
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

}  // namespace orvek
