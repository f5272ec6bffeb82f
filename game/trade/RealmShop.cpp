/*
 * Sells the catalogue's real-money offers: it draws the shop window, has the server create an
 * order, opens the payment page and claims the order once it is paid. Every server call goes
 * through request(), which hands the reply to a callback. A "list" reply feeds show(), which
 * builds the cards and the claim rows; a "create" reply feeds pay(), which checks the address
 * before opening it. Both an opened order and a paid claim end in refresh(), which lists again and
 * redraws if the shop is still open. The Merchants object carries the paid ids and the pending
 * calls between these steps, so it must outlive their callbacks.
 */
#include "game/trade/RealmShop.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/data/coord_uri.h"
#include "droid/data/format.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/session/ActionSender.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"

namespace orvek {

namespace {

constexpr const char* kPath = "/api/game/shop";
// Ceiling for the set of paid order ids. A claim that finds this many stored empties the set
// before adding its own id, so the set stays bounded however long the activity lives.
constexpr size_t kPaidBound = 512;
// The most orders a list reply shows claims for; the rest show once these
// are claimed.
constexpr size_t kOrdersShown = 64;
// The most catalogue offers the window lays out as cards.
constexpr int kOffersShown = 96;

// Makes a new object per call because callers set their own top margin on it; a shared one would
// carry the last margin to other views.
std::shared_ptr<droid::LinearLayout::LayoutParams> wrapWidth() {
  return std::make_shared<droid::LinearLayout::LayoutParams>(droid::LayoutParams::MATCH_PARENT,
                                                             droid::LayoutParams::WRAP_CONTENT);
}

// Adds the view below the last one, `gap` skin units lower.
void add(GameContext* activity, droid::LinearLayout* layout,
         const std::shared_ptr<droid::View>& view, float gap) {
  auto params = wrapWidth();
  params->topMargin = activity->windows().cartoon()->u(gap);
  layout->addView(view, params);
}

// The catalogue's offers as the server wrote them, before translation.
droid::JSONArray offers(GameContext* activity) {
  // The shown array serves as the key for finding its original in the localized catalogue. Without
  // a localized catalogue, or without any offers, there is nothing to look up and the shown array
  // is returned as it is.
  GameState& state = activity->state();
  const droid::JSONArray shown = Json::array(state.catalog, "realmShop");
  if (!state.localizedCatalog || !shown) return shown;
  const droid::Obj source = state.localizedCatalog->original(droid::Obj(shown));
  // Alternative 7 of the value is the array; an original of another kind falls back to the shown
  // offers.
  if (const auto* array = std::get_if<7>(&source)) return *array;
  return shown;
}

// The hosts of the list, trimmed, without empty entries.
std::vector<std::string> hostList(const std::string& hosts) {
  std::vector<std::string> out;
  size_t start = 0;
  // The comparison includes the end of the text, so the last entry is read without a closing ";".
  // "a; b;" yields "a" and "b": the empty piece after the last ";" is dropped below, and start
  // then lies past the end.
  while (start <= hosts.size()) {
    size_t end = hosts.find(';', start);
    if (end == std::string::npos) end = hosts.size();
    const std::string host = droid::jstr::trim(hosts.substr(start, end - start));
    if (!host.empty()) out.push_back(host);
    start = end + 1;
  }
  return out;
}

}  // namespace

Merchants::Merchants(GameContext* activity) : activity(activity), calls(activity) {}

void Merchants::merchants() { RealmShop::open(this); }

// Shows the reply without asking which window is open, since the shop is not up yet at this point;
// refresh() is the variant for a shop that is already there.
void RealmShop::open(Merchants* merchants) {
  request(merchants, Json::obj("operation", "list"),
          [merchants](const droid::JSONObject& reply) { show(merchants, reply); });
}

void RealmShop::refresh(Merchants* merchants) {
  request(merchants, Json::obj("operation", "list"), [merchants](const droid::JSONObject& reply) {
    // The name must be the one show() opens the window under. show() then rebuilds the whole
    // window, so the check box returns to unchecked.
    if (!merchants->activity->windows().shows("merchants")) return;
    show(merchants, reply);
  });
}

void RealmShop::request(Merchants* merchants, const droid::JSONObject& body, Reply then,
                        droid::Runnable settled, bool outlivesWindow) {
  GameContext* activity = merchants->activity;
  auto answer = [activity, then = std::move(then), settled = std::move(settled)](
                    droid::JSONObject reply, std::exception_ptr failure) {
    // Runs ahead of the try and of both outcomes, so a button waiting on its flag is released even
    // when the reply's handler throws.
    settled.run();
    // Each reply is its own boundary.
    try {
      // On failure the handler is not called, so handlers may take it that a reply arrived. They
      // still have to cope with fields missing from it.
      if (failure) {
        activity->notices().toast(activity->api->localizedError(failure), true);
        return;
      }
      // An exception from the handler, such as a page that cannot be opened, ends here in the
      // failure log and does not reach the caller of the callback.
      then(reply);
    } catch (const std::exception& e) {
      FailureLog::record(activity, "realmShop", e);
    }
  };
  // An order's reply opens its payment page whatever window is open then;
  // the rest serve the shop window and end with it.
  if (outlivesWindow) {
    activity->windowRequest(kPath, body, std::move(answer));
  } else {
    merchants->calls.request(kPath, body, std::move(answer));
  }
}

// Works from two sources: the offers come from the catalogue in the game state, while the level
// strip and the orders come from the reply. Views are added from top to bottom in the order they
// are built here.
void RealmShop::show(Merchants* merchants, const droid::JSONObject& reply) {
  GameContext* activity = merchants->activity;
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const std::shared_ptr<droid::LinearLayout> column = activity->col();

  const std::shared_ptr<droid::CheckBox> foreign =
      skin->toggle(activity->t("realmShop.foreign"), false);
  foreign->setTag(droid::Obj(std::string("realmShop.foreign")));
  add(activity, column.get(), foreign, 0);

  // The skin box button depends on the world document having "campfires"; without a document or
  // that key the row is left out.
  if (activity->state().worldDocument && activity->state().worldDocument.has("campfires")) {
    std::shared_ptr<droid::Button> boxes = skin->button(
        activity->t("realmShop.skinBoxes"), CartoonSkin::Kind::Red, droid::Runnable([activity] {
          activity->actions().action("skinBoxes", droid::JSONObject());
        }));
    boxes->setTag(droid::Obj(std::string("realmShop.skinBoxes")));
    add(activity, column.get(), boxes, 10);
  }

  // Kept for the orders further down too, whose names are looked up in the same untranslated
  // offers.
  const droid::JSONArray source = offers(activity);
  const std::vector<droid::JSONObject> list = Json::list(source);
  const int count = static_cast<int>(std::min<size_t>(list.size(), kOffersShown));
  // Lays the cards out three to a row. With 7 offers i takes 0, 3 and 6, and the last row holds
  // one card and two blank views.
  for (int i = 0; i < count; i += 3) {
    const std::shared_ptr<droid::LinearLayout> row = activity->row();
    row->setGravity(droid::Gravity::TOP);
    for (int k = 0; k < 3; ++k) {
      // Zero width with weight 1 splits the row into equal thirds, and matching the parent's
      // height makes the cards of a row equally tall. The blank views take their share too;
      // without them a lone card would stretch across the row.
      auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
          0, droid::LayoutParams::MATCH_PARENT, 1.0f);
      if (k > 0) params->leftMargin = skin->u(12);
      std::shared_ptr<droid::View> cell;  // NOLINT
      if (i + k < count) {
        // An offer whose card fails is an empty cell; the others still show.
        try {
          cell = card(merchants, list[i + k], foreign);
        } catch (const std::exception& e) {
          merchants->badRows.skipped(activity, "game", "Realm shop offer", e);
          cell = std::make_shared<droid::View>(activity);
        }
      } else {
        cell = std::make_shared<droid::View>(activity);
      }
      row->addView(cell, params);
    }
    row->setTag(droid::Obj("realmShop.row." + std::to_string(i / 3)));
    add(activity, column.get(), row, 12);
  }

  // A reply without "vipLevel" gets no strip. Once it has one, missing points count as 0.
  if (reply.has("vipLevel")) {
    std::shared_ptr<droid::TextView> strip = skin->strip(
        activity->t("realmShop.level", std::to_string(sane::count(reply.optLong("vipLevel", 0))),
                    std::to_string(sane::count(reply.optLong("vipPoints", 0))),
                    std::to_string(sane::count(reply.optLong("vipNextPoints", 0)))));
    strip->setTag(droid::Obj(std::string("realmShop.level")));
    add(activity, column.get(), strip, 14);
  }

  const droid::JSONArray orders = Json::array(reply, "orders");
  size_t ordersShown = 0;
  for (int i = 0; orders && i < orders.length() && ordersShown < kOrdersShown; ++i) {
    const droid::JSONObject order = orders.optJSONObject(i);
    // An entry that is not an object is passed over before the count, so it does not use up one of
    // the shown places.
    if (!order) continue;
    ++ordersShown;
    const std::string id = order.optString("id");
    // The order names its offer by "item". One that is no longer in the catalogue still gets its
    // claim row, with an empty name before the dot.
    const droid::JSONObject offer = Json::find(source, order.optString("item"));
    // A claim runs once at a time; an order the server reported paid is
    // never claimed again.
    const auto running = std::make_shared<bool>(false);
    // The click and the request's end share one flag through the pointer, and a redraw gives its
    // new rows new flags. The paid set covers what the flag cannot: between a paid reply and the
    // redraw the old row is still on screen with its flag already released, and a click there
    // stops at the set.
    std::shared_ptr<droid::Button> claim = skin->button(
        (offer ? plaintext::cut(offer.optString("name"), plaintext::kNameUnits) : std::string()) +
            " \u00B7 " + activity->t("realmShop.claim"),
        CartoonSkin::Kind::Base, droid::Runnable([merchants, id, running] {
          if (*running || merchants->paid.count(id)) return;
          *running = true;
          request(
              merchants, Json::obj("operation", "claim", "order", id),
              [merchants, id](const droid::JSONObject& answer) {
                GameContext* activity = merchants->activity;
                // A reply without "paid" counts as unpaid. The row stays, and the player can claim
                // again later.
                if (!answer.optBoolean("paid", false)) {
                  activity->notices().toast(activity->t("realmShop.pending"), false);
                  return;
                }
                // Makes room before the insert, so the order just paid is in the set even when the
                // older ids are dropped.
                if (merchants->paid.size() >= kPaidBound) merchants->paid.clear();
                merchants->paid.insert(id);
                refresh(merchants);
              },
              droid::Runnable([running] { *running = false; }));
        }));
    claim->setTag(droid::Obj("realmShop.claim." + id));
    add(activity, column.get(), claim, 10);
  }

  // refresh() looks for the window by this "merchants" name, so the two must change together.
  activity->windows().show(activity->t("main.shop.title"), activity->scroll(column), "merchants");
}

// May throw, for instance when the icon fails; show() catches that and puts a blank view in the
// card's place. The column is returned without being attached, so a failure halfway leaves nothing
// in the window.
std::shared_ptr<droid::LinearLayout> RealmShop::card(
    Merchants* merchants, const droid::JSONObject& offer,
    const std::shared_ptr<droid::CheckBox>& foreign) {
  GameContext* activity = merchants->activity;
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const std::shared_ptr<droid::LinearLayout> column = activity->col();
  column->setGravity(droid::Gravity::CENTER_HORIZONTAL);
  column->setBackground(skin->card());
  column->setPadding(skin->u(8), skin->u(10), skin->u(8), skin->u(16));

  std::shared_ptr<droid::Bitmap> bitmap;
  try {
    bitmap = activity->icon(offer);
  } catch (const std::exception& e) {
    // Wraps the icon's failure but keeps the original exception as its cause.
    throw droid::IllegalStateException(e.what(), std::current_exception());
  }
  auto image = std::make_shared<droid::ImageView>(activity);
  // Without a bitmap the image view stays empty but keeps its fixed square, so the title does not
  // move up.
  if (bitmap) image->setImageBitmap(bitmap);
  column->addView(image,
                  std::make_shared<droid::LinearLayout::LayoutParams>(skin->u(58), skin->u(58)));

  const std::string title = RealmShop::title(offer);
  std::shared_ptr<droid::TextView> label = skin->label(title, 15, skin->palette.ink, 900);
  label->setGravity(droid::Gravity::CENTER);
  label->setMinLines(2);
  label->setMaxLines(3);
  // Zero height with weight 1 gives the title whatever height the card has left. Cards of a row
  // are equally tall, so their price buttons line up at the bottom whether a title takes two lines
  // or three.
  auto titleParams = std::make_shared<droid::LinearLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, 0, 1.0f);
  titleParams->topMargin = skin->u(6);
  column->addView(label, titleParams);

  const std::string id = offer.optString("id");
  // Serves the button's text and description; the order sends the offer's id and no amount. A
  // missing "priceCents" shows as zero.
  const std::string text = price(intOf(offer, "priceCents", 0));
  // One order at a time per card: clicks while its "create" runs are ignored.
  const auto running = std::make_shared<bool>(false);
  // The click handler does not own the check box. Should the box be gone by then, the order counts
  // as not foreign.
  const std::weak_ptr<droid::CheckBox> box = foreign;
  std::shared_ptr<droid::Button> button =
      skin->button(text, CartoonSkin::Kind::Gold, droid::Runnable([merchants, id, box, running] {
                     if (*running) return;
                     const auto checkBox = box.lock();
                     const bool abroad = checkBox && checkBox->checked;
                     *running = true;
                     // The final argument lets this request outlive the shop window. The reply may
                     // therefore arrive while another window is open: the payment page still
                     // opens, and refresh() leaves that window alone.
                     request(
                         merchants, Json::obj("operation", "create", "item", id, "foreign", abroad),
                         [merchants](const droid::JSONObject& reply) {
                           // The order waits in the list at once, its claim row ready for
                           // when the page reports it paid.
                           if (pay(merchants->activity, reply)) {
                             merchants->activity->notices().toast(
                                 merchants->activity->t("realmShop.ordered"), false);
                             refresh(merchants);
                           }
                         },
                         droid::Runnable([running] { *running = false; }), true);
                   }));
  button->setTypeface(skin->text(900));
  // Unit 0 means raw pixels; the skin has already scaled the size, and another unit would scale it
  // a second time.
  button->setTextSize(0, static_cast<float>(skin->u(15)));
  button->setSingleLine(true);
  // The text's minimum height and the view's are separate settings, and the larger one wins, so
  // both are set.
  button->setMinHeight(skin->u(40));
  button->setMinimumHeight(skin->u(40));
  button->setPadding(skin->u(4), skin->u(7), skin->u(4), skin->u(10));
  // The visible text is just the price, so the description adds the title; otherwise a screen
  // reader could not tell the cards' buttons apart.
  button->contentDescription = title + " \u00B7 " + text;
  button->setTag(droid::Obj("realmShop.buy." + id));
  auto buttonParams = wrapWidth();
  buttonParams->topMargin = skin->u(6);
  column->addView(button, buttonParams);
  return column;
}

std::string RealmShop::price(long long cents) {
  return droid::jstr::formatv(droid::Locale("pt-BR"), "R$ %.2f",
                              {droid::Obj(static_cast<double>(cents) / 100.0)});
}

std::string RealmShop::title(const droid::JSONObject& offer) {
  // Cuts the name before the duration is added, so a long name cannot push the suffix out.
  std::string title = plaintext::cut(offer.optString("name"), plaintext::kNameUnits);
  if (offer.optString("use") == "hunt-ticket") title += " \u00B7 1 h";
  return title;
}

// Refuses unless every test passes, so an empty address or an empty host list gives false.
bool RealmShop::payable(const std::string& url, const std::string& hosts) {
  const droid::Uri uri = droid::Uri::parse(url);
  if (uri.getScheme() != "https" || uri.getHost().empty()) return false;
  // The parser drops user information; an address that carries some is
  // refused, since what a browser shows for it is not its host.
  const size_t start = url.find("://");
  if (start == std::string::npos) return false;
  // The authority runs from after "://" to the first "/", "?" or "#", or to the end. With "a@b/c"
  // after the slashes it is "a@b" and is refused; with "b/a@c" it is "b", and the "@" in the path
  // does not matter.
  const size_t end = url.find_first_of("/?#", start + 3);
  const std::string authority =
      url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
  if (authority.find('@') != std::string::npos) return false;
  for (const std::string& host : hostList(hosts)) {
    // The whole host must be equal: a subdomain of a listed host needs its own entry.
    if (host == uri.getHost()) return true;
  }
  return false;
}

bool RealmShop::pay(GameContext* activity, const droid::JSONObject& reply) {
  const std::string url = reply.optString("url");
  // Nothing is opened before this check. A reply without "url" fails it as well and ends in the
  // same notice.
  if (!payable(url, BuildInfo::PAYMENT_HOSTS)) {
    const droid::Uri uri = droid::Uri::parse(url);
    // Only where it pointed, never the whole address (it names the order).
    droid::Log::w("RealmShop", "Payment address refused: scheme '" + uri.getScheme() + "', host '" +
                                   uri.getHost() + "'");
    activity->notices().toast(activity->t("realmShop.badLink"), true);
    // False keeps the caller from announcing the order and from listing again.
    return false;
  }
  // Hands the address to whatever app views it. True means that the page was opened, not that
  // anything was paid; payment shows up later through a claim.
  activity->startActivity(droid::Intent(droid::Intent::ACTION_VIEW, droid::Uri::parse(url)));
  return true;
}

// Sends nothing by itself: the "use" action goes out from the dialog's callbacks, so cancelling or
// dismissing the dialog leaves the item unused.
void RealmShop::activate(GameContext* activity, const droid::JSONObject& item,
                         droid::Runnable done) {
  const std::string id = item.optString("id");
  droid::AlertDialog::Builder builder(activity);
  builder.setTitle(plaintext::cut(item.optString("name"), plaintext::kNameUnits));
  if (GameState::baseOf(item) == "name-change") {
    const std::shared_ptr<droid::EditText> input =
        activity->input(activity->t("realmShop.newName"), false);
    input->setTag(droid::Obj(std::string("realmShop.newName")));
    // The button's callback refers to the field weakly, so it does not keep the view alive; the
    // name is empty if the field is gone.
    const std::weak_ptr<droid::EditText> field = input;
    builder.setView(input);
    builder.setNegativeButton(activity->t("main.dialog.cancel"), nullptr);
    builder.setPositiveButton(
        activity->t("main.dialog.ok"), [activity, id, field, done](droid::Dialog*, int) {
          const auto f = field.lock();
          const std::string name = f ? droid::jstr::trim(f->text.toString()) : "";
          activity->actions().actionAfter("use", Json::obj("itemId", id, "name", name), done);
        });
  } else {
    // A tap on an entry sends at once, without a confirming button. The callback gets the entry's
    // position, so the order of the two labels must agree with the test for 0 below.
    builder.setItems({activity->t("realmShop.female"), activity->t("realmShop.male")},
                     [activity, id, done](droid::Dialog*, int which) {
                       activity->actions().actionAfter(
                           "use", Json::obj("itemId", id, "sex", which == 0 ? "female" : "male"),
                           done);
                     });
  }
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

}  // namespace orvek
