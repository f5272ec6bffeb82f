// The season pass: the pass's description and one card per reward, two
// cards a row in landscape and one in portrait, each with a claim button
// that is enabled when the server says the reward may be claimed now; an
// accepted claim draws the pass again.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/FeatureWindows.h"
#include "game/features/NpcWindow.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;
// The most rewards the window lists.
constexpr int kRewardsShown = 100;
// The most lines the pass's description takes.
constexpr int kDescriptionLines = 4;

}  // namespace

void FeatureWindows::pass(CommandContext* activity) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const droid::JSONObject pass =
      Json::object(Json::object(activity->state().snapshot, "social"), "pass");
  const auto [width, height] = activity->contentSize();
  const int columns = width > height ? 2 : 1;

  auto column = activity->col();
  std::shared_ptr<droid::TextView> description = activity->words(
      plaintext::shown(I18nCatalog::text(plaintext::text(pass, "description"), activity->i18n),
                       NpcWindow::kGreetingUnits, true),
      14, skin->palette.help);
  // A long description keeps to its lines, ending in "…", and leaves the
  // window to the rewards.
  description->setTag(droid::Obj(std::string("pass.description")));
  description->setMaxLines(kDescriptionLines);
  description->setEllipsize(droid::TextUtils::END);
  column->addView(description);

  std::shared_ptr<droid::LinearLayout> row;
  int count = 0;
  const droid::JSONArray rewards = Json::array(pass, "rewards");
  for (int i = 0; rewards && i < rewards.length() && count < kRewardsShown; ++i) {
    const droid::JSONObject reward = rewards.optJSONObject(i);
    if (!reward) continue;
    const int index = count % columns;
    ++count;
    if (index == 0) {
      row = activity->row();
      row->setGravity(Gravity::TOP);
      NpcWindow::add(activity, column.get(), row, 8);
    }
    const std::string id = reward.optString("id");
    auto card = activity->col();
    card->setBackground(skin->card());
    card->setPadding(skin->u(14), skin->u(10), skin->u(14), skin->u(14));
    card->setTag(droid::Obj("pass.reward." + id));

    const long long rewardGold = goldOf(reward);
    card->addView(skin->label(
        activity->i18n->tp("main.pass.reward", static_cast<double>(rewardGold),
                           activity->i18n->integer(sane::count(reward.optLong("level", 0))),
                           activity->i18n->integer(rewardGold)),
        15, skin->palette.ink, 900));

    auto claim = NativeGameplayWindows::button(
        activity,
        activity->t(reward.optBoolean("claimed", false) ? "main.pass.claimed" : "main.pass.claim"),
        false, droid::Runnable([activity, id] {
          // The accepted claim shows at once: the pass it was claimed from is
          // drawn again from the state that came with the answer.
          const std::weak_ptr<droid::Dialog> asked = activity->windows().openDialog;
          activity->actions().actionAfter(
              "claimPass", Json::obj("rewardId", id), droid::Runnable([activity, asked] {
                const auto still = asked.lock();
                WindowShell& windows = activity->windows();
                if (still && windows.openDialog == still && windows.windowKey == "pass") {
                  FeatureWindows::pass(activity);
                }
              }));
        }));
    claim->setEnabled(reward.optBoolean("eligible", false));
    NpcWindow::add(activity, card.get(), claim, 6);

    auto params = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
    if (index == 1) params->leftMargin = skin->u(10);
    row->addView(card, params);
  }
  if (count % columns == 1 && columns == 2) {
    // The last card keeps half the row.
    auto filler = std::make_shared<droid::View>(activity);
    auto params = std::make_shared<Linear>(0, 1, 1.0f);
    params->leftMargin = skin->u(10);
    row->addView(filler, params);
  }

  NativeGameplayWindows::open(activity, activity->t("main.pass.title"), column, "pass");
}

}  // namespace orvek
