/*
 * Draws a paged list of friends from the snapshot, with a row to open a private chat and a button
 * to remove each one. `open` starts at the first page, `sync` redraws the showing window when its
 * content has changed, and the page buttons redraw it directly; all three end in `render`. The
 * page, the last signature and the owning character are static, so they outlive each window, and
 * `own` must run before they are used, since it resets them when the character changes.
 */
#include "game/windows/NativeVip.h"

#include <exception>
#include <memory>
#include <unordered_set>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/data/json.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/social/VipModel.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/ReferenceWindow.h"
#include "game/windows/AskFirst.h"

namespace orvek {

namespace {

// A friend's name as the row shows it.
constexpr int kNameUnits = 128;

// Measures in design pixels: `step` is the distance between the tops of two rows, so it must
// exceed `height` to leave a gap (128 - 118 = 10 in portrait, 120 - 112 = 8 in landscape). `empty`
// is the top of the text shown when there are no friends.
struct Orientation {
  int rows;
  float height;
  float step;
  float empty;
};

constexpr Orientation kPortrait{8, 118, 128, 520};
constexpr Orientation kLandscape{5, 112, 120, 330};

// The header line stands inside the plate's page, which begins 114 design
// pixels down, and above the first row at 150.
constexpr float kHeaderTop = 115, kHeaderHeight = 35, kHeaderSize = 24;

// Equal sides count as landscape.
bool portrait(CommandContext* activity) {
  const auto [width, height] = activity->contentSize();
  return width < height;
}

// Each distinct failure text of a render is recorded once per process (at
// most 64 texts are remembered).
void recordOnce(CommandContext* activity, const std::exception& e) {
  static std::unordered_set<std::string> told;
  const std::string text = FailureLog::className(e) + ": " + e.what();
  if (told.count(text)) return;
  // With 64 texts held, a further new text is not remembered, so it is recorded each time it
  // occurs.
  if (told.size() < 64) told.insert(text);
  FailureLog::record(activity, "game", e);
}

// A friend removed is gone from the list: the player says so first, and the
// list says when it is done.
void remove(CommandContext* activity, const std::string& key, const std::string& name) {
  askFirst(activity, activity->t("vip.remove_confirm", name), activity->t("vip.remove"),
           [key, name](CommandContext* self) {
             // The callback holds the context weakly, so a pending removal does not keep it alive;
             // if it is gone by then, no toast is shown. The name is copied because the entry may
             // have left the list.
             const std::weak_ptr<CommandContext> owner = self->sharedCommandContext();
             self->commands().actionAfter(
                 "vipRemove", Json::obj("key", key), droid::Runnable([owner, name] {
                   if (const auto back = owner.lock()) {
                     back->notices().toast(back->t("vip.removed", name), false);
                   }
                 }));
           });
}

}  // namespace

// Zero-based; the pager shows it plus one.
int NativeVip::page = 0;
// The signature of the last render that completed, which `sync` compares with the current one.
std::string NativeVip::lastSignature;
std::pair<std::string, std::string> NativeVip::owner_;

// Ties the static state to one account and character. Clearing the signature makes the next `sync`
// redraw, since a computed signature starts with "[" and never equals an empty one.
void NativeVip::own(CommandContext* activity) {
  std::pair<std::string, std::string> who{activity->state().account, activity->state().characterId};
  if (who == owner_) return;
  owner_ = std::move(who);
  page = 0;
  lastSignature.clear();
}

// Joins the entries, the page and the orientation, as in "[{...}, {...}]|0|true" for two friends
// on the first page in portrait. `sync` notices a change in these alone; the catalog is not part
// of it.
std::string NativeVip::signature(CommandContext* activity) {
  std::string out = "[";
  bool first = true;
  for (const droid::JSONObject& entry : VipModel::entries(activity->state().snapshot)) {
    if (!first) out += ", ";
    first = false;
    out += entry.toString();
  }
  out += "]|" + std::to_string(page) + "|" + (portrait(activity) ? "true" : "false");
  return out;
}

// The page is reset here too, because `own` does so only for a different character.
void NativeVip::open(CommandContext* activity) {
  own(activity);
  page = 0;
  render(activity);
}

void NativeVip::sync(CommandContext* activity) {
  WindowShell& shell = activity->windows();
  if (!shell.shows("vip")) return;
  own(activity);
  if (signature(activity) != lastSignature) render(activity);
}

// Builds a whole new window each time. It calls `own` itself because the page buttons come here
// directly: if the character has changed, their page is dropped for the first one.
void NativeVip::render(CommandContext* activity) {
  own(activity);
  try {
    const auto w = std::make_shared<ReferenceWindow>(activity, "vip");
    const Orientation& o = w->portrait ? kPortrait : kLandscape;
    const CartoonPalette& colours = w->palette;
    const float W = static_cast<float>(w->designWidth);
    const droid::JSONObject& snapshot = activity->state().snapshot;
    const droid::JSONObject& catalog = activity->state().catalog;
    I18n& i18n = *activity->i18n;

    const std::vector<droid::JSONObject> entries = VipModel::entries(snapshot);
    const int pages = VipModel::pages(entries, o.rows);
    // The list may have shrunk since the page was chosen: page 3 with two pages left becomes 1.
    // This relies on `pages` being at least 1.
    page = std::min(page, pages - 1);

    // The header starts at 70 and is `closeX` - 90 wide, so it ends 20 before the close button.
    const float closeX = ReferenceWindow::box(ReferenceWindow::list(w->spec, "close"))[0];
    auto header =
        w->text(activity->t("vip.count", i18n.integer(static_cast<long long>(entries.size())),
                            i18n.integer(100), i18n.integer(VipModel::devizu(snapshot))),
                70, kHeaderTop, closeX - 90, kHeaderHeight, kHeaderSize, colours.help, 700);
    header->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::START);
    header->setTag(droid::Obj(std::string("vip.count")));

    if (entries.empty()) {
      droid::JSONObject style;
      style.put("size", 32);
      style.put("weight", 700);
      style.put("color", CartoonPalette::hex(colours.help));
      style.put("align", "center");
      style.put("lines", 3);
      const int colour = colours.help;
      const std::string center = "center";
      auto empty =
          w->label(activity->t("vip.empty"), style, 110, o.empty, W - 220, 160, &colour, &center);
      empty->setTag(droid::Obj(std::string("vip.empty")));
    }

    const std::vector<droid::JSONObject> shown = VipModel::page(entries, page, o.rows);
    const float H = o.height;
    // The press handlers live in the window's views, so they hold the context weakly and do
    // nothing once it is gone.
    const std::weak_ptr<GameContext> weak = activity->weak_from_this();
    for (size_t i = 0; i < shown.size(); ++i) {
      const droid::JSONObject& entry = shown[i];
      const float y = 150 + static_cast<float>(i) * o.step;
      const std::string key = entry.optString("key");
      const std::string name = plaintext::shown(entry.optString("name"), kNameUnits);
      const bool online = entry.optBoolean("devizu", false);
      const std::string state = activity->t(online ? "vip.devizu" : "vip.offline");
      bool missing = false;
      std::string type = VipModel::className(entry, catalog, &missing);
      // A friend's class said in her own gender, when the entry tells it.
      const std::string sex = Json::text(entry, "sex");
      // The catalog's name stays when the entry gives no sex or the gendered lookup returns
      // nothing.
      if (!missing && !sex.empty()) {
        const std::string said =
            activity->state().className(Json::text(entry, "classId"), sex, i18n);
        if (!said.empty()) type = said;
      }
      // Inconsistent data, recorded once: the friend still shows.
      if (missing)
        recordOnce(activity,
                   droid::IllegalStateException("VIP class missing from the catalog: " + type));
      const std::string level = i18n.integer(sane::count(intOf(entry, "level", 1)));

      w->surface("loot-row", 70, y, W - 140, H)->setTag(droid::Obj("vip.row." + key));
      auto dot = std::make_shared<droid::View>(activity);
      auto oval = std::make_shared<droid::GradientDrawable>();
      oval->setShape(droid::GradientDrawable::OVAL);
      oval->setColor(online ? colours.good : colours.hint);
      oval->setStroke(w->p(3), colours.ink);
      dot->setBackground(oval);
      dot->setTag(droid::Obj("vip.dot." + key));
      w->atView(dot, 100, y + H / 2 - 15, 30, 30);
      w->text(name, 150, y + 8, W - 540, H / 2, 34, online ? colours.ink : colours.label, 800)
          ->setTag(droid::Obj("vip.name." + key));
      w->text(activity->t("vip.detail", level, type, state), 150, y + H / 2, W - 540, H / 2 - 6, 26,
              online ? colours.good : colours.help, 700)
          ->setTag(droid::Obj("vip.detail." + key));
      // The press area ends at W - 370, 20 short of the remove button at W - 350, so the two never
      // overlap.
      w->hit(70, y, W - 440, H, activity->t("vip.message", name), droid::Runnable([weak, key] {
               const auto self = std::static_pointer_cast<CommandContext>(weak.lock());
               if (!self) return;
               self->windows().closeDialog();
               self->privateChat(key);
             }))
          ->setTag(droid::Obj("vip.open." + key));
      w->button(activity->t("vip.remove"), "purple-button", W - 350, y + (H - 80) / 2, 260, 80, 30,
                droid::Runnable([weak, key, name] {
                  const auto self = std::static_pointer_cast<CommandContext>(weak.lock());
                  if (self) remove(self.get(), key, name);
                }))
          ->setTag(droid::Obj("vip.remove." + key));
    }

    if (pages > 1) {
      const float C = W / 2;
      // Below a full page of rows, however few are shown: in portrait 8 * 128 + 156 = 1180, while
      // the eighth row ends at 150 + 7 * 128 + 118 = 1164.
      const float y = static_cast<float>(o.rows) * o.step + 156;
      w->button("\u2039", "purple-button", C - 190, y, 110, 64, 34, droid::Runnable([weak] {
                  const auto self = std::static_pointer_cast<CommandContext>(weak.lock());
                  if (!self) return;
                  page = std::max(page - 1, 0);
                  render(self.get());
                }))
          ->setTag(droid::Obj(std::string("vip.previous")));
      w->button("\u203A", "purple-button", C + 80, y, 110, 64, 34, droid::Runnable([weak, pages] {
                  const auto self = std::static_pointer_cast<CommandContext>(weak.lock());
                  if (!self) return;
                  // `pages` is the count when the button was built; `render` clamps again to the
                  // current list.
                  page = std::min(page + 1, pages - 1);
                  render(self.get());
                }))
          ->setTag(droid::Obj(std::string("vip.next")));
      auto text = w->text(activity->t("trade.page", i18n.integer(page + 1), i18n.integer(pages)),
                          C - 80, y, 160, 64, 28, colours.label, 800);
      text->setGravity(droid::Gravity::CENTER);
      text->setTag(droid::Obj(std::string("vip.page")));
    }

    // Taken after the page was clamped, so it describes the page drawn. It is stored only once
    // `show` has returned: after a failure the old signature stays, and a later `sync` can try
    // again.
    const std::string taken = signature(activity);
    w->show("vip", activity->t("vip.title"));
    lastSignature = taken;
  } catch (const std::exception& e) {
    // No standard exception leaves `render`, and repeated attempts that fail alike do not fill the
    // log.
    recordOnce(activity, e);
  }
}

}  // namespace orvek
