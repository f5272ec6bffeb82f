// The skin boxes shop: the player's diamonds ("vaza") or OD balance
// ("skinBoxes"), one card per box on offer in a single row, the lines about
// what was received, and the confirmation of a purchase. The server judges
// the price, the balance and the ticket; the window only hands them back.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/content/assets.h"
#include "droid/data/json.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/system.h"
#include "droid/lang/text.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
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
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;
// Turns one shop message into a column of views: a balance strip, a row of offer cards, then the
// received lines, opened last as one window. Each offer is copied into a Purchase that its price
// button keeps, so a press works from the values of that build and never reads the message again.
// The press goes to confirm, which either shows the shortage or asks, and only an accepted dialog
// sends the purchase. The formatters and the box ids already logged outlive a window as function
// statics without a lock, so calls must stay on one thread.
constexpr const char* kTag = "SkinBoxes";
// The most box ids whose missing picture is remembered as told.
constexpr size_t kToldLimit = 256;
// The most offers the row holds, and boxes the window tells were received.
constexpr int kOffersShown = 6, kReceivedShown = 8;

// One formatter per language, made on first use.
const droid::NumberFormat& formatter(CommandContext* activity) {
  static std::unordered_map<std::string, droid::NumberFormat> made;
  const std::string code = activity->i18n->code();
  // The locale is read only on a miss; later calls for the same code reuse the entry. Nothing is
  // erased, and a rehash leaves references to elements valid, so the returned reference stays good
  // after other languages are added.
  auto found = made.find(code);
  if (found == made.end()) {
    droid::NumberFormat format = droid::NumberFormat::getNumberInstance(activity->i18n->locale());
    // Six digits are enough for one millionth, the smallest step of an OD balance: 1234567
    // millionths keep all their digits as 1.234567.
    format.setMaximumFractionDigits(6);
    found = made.emplace(code, std::move(format)).first;
  }
  return found->second;
}

// What a price button buys, as it was when the window was built.
struct Purchase {
  std::string name;
  std::string price;
  std::string shop;
  // The offer's "id", not its place in the row; it also selects the picture and goes back in the
  // request.
  int offer = 0;
  std::string ticket;
  // What the player holds falls short of the price, as the window knew it.
  std::string shortOf;
};

void confirm(CommandContext* activity, const Purchase& purchase) {
  // Empty means either enough or unknown, and both go on to the dialog. A known shortage ends here
  // with a toast, and no request leaves.
  if (!purchase.shortOf.empty()) {
    activity->notices().toast(purchase.shortOf, true);
    return;
  }
  droid::AlertDialog::Builder builder(activity);
  builder.setMessage(activity->t("plunder.box_confirm", purchase.name, purchase.price));
  builder.setNegativeButton(activity->t("item.collection.back"), nullptr);
  // The press comes after this function has returned, so the listener holds its own copy of the
  // purchase. The reference belongs to the price button's callback, which may be gone by then.
  builder.setPositiveButton(
      activity->t("trade.confirm"), [activity, purchase](droid::Dialog*, int) {
        // Name and price serve the dialog only; the request carries the shop, the offer id and the
        // ticket. The balance on screen is not changed here.
        activity->actions().action(
            "buySurvivalBox",
            Json::obj("shop", purchase.shop, "offer", purchase.offer, "ticket", purchase.ticket));
      });
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

}  // namespace

std::string FeatureWindows::number(CommandContext* activity, double value) {
  return formatter(activity).format(value);
}

std::string FeatureWindows::number(CommandContext* activity, long long value) {
  return formatter(activity).format(value);
}

std::string FeatureWindows::price(CommandContext* activity, const std::string& view,
                                  long long cost) {
  // Only a cost of exactly 1 takes the singular text; 0 and 2 take the plural. Any view other than
  // "vaza" is priced in OD.
  if (view == "vaza") {
    return activity->t(cost == 1 ? "plunder.box_price_diamond" : "plunder.box_price_diamonds",
                       number(activity, cost));
  }
  return number(activity, cost) + " OD";
}

std::shared_ptr<droid::Bitmap> FeatureWindows::boxPicture(CommandContext* activity, long long id) {
  static std::unordered_set<long long> told;
  const std::string name = "treasure/box-" + std::to_string(id) + ".png";
  std::shared_ptr<droid::Bitmap> bitmap;
  // A failed open or decode must not stop the shop from opening, so an exception ends as a null
  // picture.
  try {
    const std::shared_ptr<droid::InputStream> stream = activity->getAssets().open(name);
    if (stream) bitmap = droid::BitmapFactory::decodeStream(*stream);
  } catch (const std::exception&) {
    bitmap = nullptr;
  }
  // The order matters: an id is inserted only when its picture is missing and there is room. Once
  // 256 ids are held, further ones fail without a log line.
  if (!bitmap && told.size() < kToldLimit && told.insert(id).second) {
    droid::Log::w(kTag, "No picture of skin box " + std::to_string(id) + ": " + name);
  }
  return bitmap;
}

void FeatureWindows::survivalFeature(CommandContext* activity, const std::string& view,
                                     const droid::JSONObject& given) {
  // A null handle becomes an empty object, so the window still opens, with a zero balance and no
  // cards.
  const droid::JSONObject data = given ? given : droid::JSONObject();
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const bool diamonds = view == "vaza";
  auto column = activity->col();

  // Diamonds are shown as whole counts, while an OD balance is divided first: 2500000 becomes 2.5.
  const std::string header =
      diamonds
          ? activity->t("plunder.box_diamonds",
                        number(activity, sane::count(data.optLong("diamonds", 0))))
          : activity->t(
                "plunder.box_balance",
                number(activity,
                       sane::amount(static_cast<double>(data.optLong("balance", 0)) / 1000000.0)) +
                    " OD");
  NpcWindow::add(activity, column.get(), skin->strip(header), 0);

  // Held in the price's own unit (whole diamonds, millionths of a coin);
  // unknown when the server does not tell it.
  const char* heldKey = diamonds ? "diamonds" : "balance";
  // Tells a missing balance from a balance of zero. A missing one never marks an offer short; a
  // zero marks every offer that costs more than nothing.
  const bool heldKnown = data.has(heldKey);
  const long long held = std::max(0LL, data.optLong(heldKey, 0));

  auto row = activity->row();
  NpcWindow::add(activity, column.get(), row, 12);
  const std::string shop = data.optString("shop");
  const std::string ticket = data.optString("ticket");
  bool first = true;
  const droid::JSONArray offers = Json::array(data, "offers");
  int shown = 0;
  // Only entries that are objects count towards the limit, so a malformed one takes no card's
  // place.
  for (int i = 0; offers && i < offers.length() && shown < kOffersShown; ++i) {
    const droid::JSONObject offer = offers.optJSONObject(i);
    if (!offer) continue;
    ++shown;
    Purchase purchase;
    purchase.offer = intOf(offer, "id", 0);
    purchase.name = plaintext::cut(I18nCatalog::text(offer.optString("name"), activity->i18n),
                                   plaintext::kNameUnits);
    const long long cost = sane::count(offer.optLong("cost", 0));
    purchase.price = price(activity, view, cost);
    // An OD cost is in whole coins and is scaled to millionths: a cost of 3 is 3000000, so 2500000
    // held is short and exactly 3000000 is enough. Doubles keep a huge cost from overflowing in
    // the multiplication.
    if (heldKnown && static_cast<double>(held) < static_cast<double>(cost) * (diamonds ? 1 : 1e6)) {
      purchase.shortOf = activity->t(diamonds ? "plunder.box_short_diamonds" : "plunder.box_short");
    }
    purchase.shop = shop;
    purchase.ticket = ticket;

    auto card = activity->col();
    card->setGravity(Gravity::CENTER_HORIZONTAL);
    card->setPadding(skin->u(8), skin->u(10), skin->u(8), skin->u(16));
    card->setBackground(skin->card());
    card->setTag(droid::Obj("survival.offer." + std::to_string(purchase.offer)));

    auto name = skin->label(purchase.name, 15, skin->palette.ink, 900);
    name->setGravity(Gravity::CENTER);
    // Reserving two lines keeps pictures and buttons level across cards when one name wraps and
    // another does not.
    name->setMinLines(2);
    card->addView(name,
                  std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));

    auto picture = std::make_shared<droid::ImageView>(activity);
    picture->setScaleType(droid::ImageView::FIT_CENTER);
    // Without a bitmap the view stays empty but keeps its fixed height, so the button below does
    // not move up.
    if (auto bitmap = boxPicture(activity, purchase.offer)) picture->setImageBitmap(bitmap);
    auto pictureParams = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, skin->u(64));
    pictureParams->topMargin = skin->u(8);
    card->addView(picture, pictureParams);

    // The button stays enabled even when the player is short, because the press is what explains
    // the shortage.
    auto buy = skin->button(purchase.price, CartoonSkin::Kind::Gold,
                            droid::Runnable([activity, purchase] { confirm(activity, purchase); }));
    buy->setTypeface(skin->text(900));
    buy->setTextSize(0, static_cast<float>(skin->u(15)));
    // A text view's minimum height and the general view minimum are separate settings; both are
    // set so that a default cannot override this one.
    buy->setMinHeight(skin->u(40));
    buy->setMinimumHeight(skin->u(40));
    buy->setPadding(skin->u(4), skin->u(7), skin->u(4), skin->u(10));
    auto buyParams =
        std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    buyParams->topMargin = skin->u(8);
    card->addView(buy, buyParams);

    // Zero width with equal weight shares out what the gaps leave, so a single offer fills the
    // row. Matching the row's height makes the cards equally tall.
    auto cardParams = std::make_shared<Linear>(0, LayoutParams::MATCH_PARENT, 1.0f);
    if (!first) cardParams->leftMargin = skin->u(12);
    first = false;
    row->addView(card, cardParams);
  }

  const droid::JSONArray received = Json::array(data, "received");
  // Lists the first entries in the order they were sent; any beyond the limit are dropped without
  // a note.
  for (int i = 0; i < std::min(received.length(), kReceivedShown); ++i) {
    NpcWindow::add(activity, column.get(),
                   skin->help(activity->t(
                       "plunder.box_received",
                       plaintext::cut(I18nCatalog::text(received.optString(i), activity->i18n),
                                      plaintext::kNameUnits))),
                   12);
  }

  // Both views open under the same key, so code that looks at the window key cannot tell diamonds
  // from OD.
  NativeGameplayWindows::open(activity, diamonds ? "Vaza" : activity->t("plunder.skin_boxes"),
                              activity->scroll(column), "survival");
}

}  // namespace orvek
