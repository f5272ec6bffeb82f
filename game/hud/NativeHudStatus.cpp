// The HUD's status icon row and event bonus pill, and the timer that drops
// the battle icon when the battle condition runs out.

#include <cmath>
#include <string>

#include "droid/graphics/drawable.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/hud/NativeHud.h"
#include "game/input/CommandContext.h"
#include "game/labels/NativeStatusIcons.h"
#include "game/labels/WholeNumber.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/HudSkin.h"

namespace orvek {

namespace {
// What the bonus pill shows of the event's badge, and of its hint.
constexpr int kBadgeUnits = 16;
constexpr int kHintUnits = 160;
}  // namespace

void NativeHud::refreshStatus(const droid::JSONObject& snapshot) {
  const droid::JSONObject player = Json::object(snapshot, "player");
  // Milliseconds since the snapshot arrived, on a clock that changes of the wall time do not move.
  // A snapshot time of 100 received 2500 ms ago gives a now of 102.5 seconds.
  const double elapsed = static_cast<double>(droid::SystemClock::elapsedRealtime() -
                                             activity->state().snapshotReceivedAt);
  const double now = (snapshot ? snapshot.optDouble("time") : std::nan("")) + elapsed / 1000;

  // The pending tick is dropped before a new one is set, so at most one waits, however often
  // snapshots arrive.
  removeCallbacks(statusTick);
  const double next = NativeStatusIcons::nextChange(player, now);
  // Rounded up so that the tick does not come before the change: 1.2345 seconds become 1235 ms.
  // Not a number means that nothing is due, and no timer is set.
  if (!std::isnan(next)) postDelayed(statusTick, saturate64(std::ceil(next * 1000)));

  const droid::JSONObject& catalog = activity->state().catalog;
  // Worked out again only when the catalogue object is another one.
  if (!hasteKnown || hasteCatalog.identity() != catalog.identity()) {
    hasteSkills = NativeStatusIcons::hasteSkills(catalog);
    hasteCatalog = catalog;
    hasteKnown = true;
  }
  StatusSignature signature{NativeStatusIcons::active(player, hasteSkills, now),
                            plaintext::cut(Json::text(player, "eventBadge"), kBadgeUnits),
                            plaintext::cut(Json::text(player, "eventHint"), kHintUnits)};
  // The views are rebuilt only when something shown has changed. The timer above must be set
  // before this return, since an unchanged row still needs its next tick.
  if (statusSignature == signature) return;
  statusSignature = signature;

  statusRow->removeAllViews();
  bonusPill->setText(signature.badge);
  bonusPill->setVisibility(signature.badge.empty() ? droid::View::GONE : droid::View::VISIBLE);
  bonusPill->contentDescription = signature.hint;
  bonusPill->tooltipText = signature.hint;

  // Each entry is an index into the parallel tables URLS, LABELS, IDS and SIZES.
  for (int g : signature.icons) {
    const auto index = static_cast<size_t>(g);
    auto icon = std::make_shared<droid::ImageView>(activity);
    icon->setImageDrawable(std::make_shared<droid::BitmapDrawable>(
        activity->windows().hudSkin->picture(activity->updater, NativeStatusIcons::URLS[index])));
    icon->contentDescription = activity->t(NativeStatusIcons::LABELS[index]);
    icon->setTag(droid::Obj("hud.status." + NativeStatusIcons::IDS[index]));
    // The table's size is halved to HUD units: 48 gives 24.
    const int side = px(static_cast<float>(NativeStatusIcons::SIZES[index]) / 2);
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(side, side, 0.0f);
    // The count is read before the icon is added, so the first one gets no gap.
    params->leftMargin = statusRow->getChildCount() > 0 ? px(3) : 0;
    statusRow->addView(icon, params);
  }
  statusRow->setVisibility(statusRow->getChildCount() > 0 ? droid::View::VISIBLE
                                                          : droid::View::GONE);
}

}  // namespace orvek
