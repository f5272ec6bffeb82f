// The bank, the monk's blessings and the travel master: the three service
// windows built on the service frame.
#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/audio/NativeAudio.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/features/NpcWindow.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/input/CommandContext.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/trade/MoneyView.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;
// Goes to setInputType on the coin fields. In Android's input types 2 is the plain number class,
// which takes digits but no sign and no decimal point.
constexpr int INPUT_NUMBER = 2;
// Enough digits for any 64-bit amount.
constexpr int kCoinDigits = 19;
// The most destinations the travel master's grid lists.
constexpr int kDestinationsShown = 64;
// The most blessings the monk's window lists.
constexpr size_t kBlessingsShown = 32;

// Views are tagged and looked up through this same wrapper, so the string given to shown() must
// match the one set when the window was built, for example "blessings.price." followed by the id.
droid::Obj tag(const std::string& text) { return droid::Obj(text); }

// The fallback is a translation key, not finished text; it is translated only when the interaction
// has no name or an empty one.
std::string titleOf(GameContext* activity, const droid::JSONObject& interaction,
                    const std::string& fallback) {
  const std::string name = plaintext::cut(interaction.optString("name"), plaintext::kNameUnits);
  return name.empty() ? activity->t(fallback) : name;
}

// The view of the open window that carries the tag, or null.
droid::View* shown(CommandContext* activity, const std::string& name) {
  // The local shared pointer keeps the dialog alive only during the lookup. The raw view returned
  // belongs to the dialog's view tree, so use it at once and do not store it.
  const std::shared_ptr<droid::Dialog> dialog = activity->windows().openDialog;
  if (!dialog || !dialog->getWindow()) return nullptr;
  droid::View* decor = dialog->getWindow()->getDecorView();
  return decor ? decor->findViewWithTag(tag(name)) : nullptr;
}

// Both the first build and the refresh format the status here, so the refresh can compare the
// finished text with what the view holds and leave an unchanged one alone.
std::string blessingStatus(GameContext* activity, const droid::JSONObject& interaction) {
  // The server's figures as the window shows them: a count of none or
  // more, a percentage from 0 to 100.
  const double reduction = interaction.optDouble("reductionPercent", 0);
  return activity->t("npc.blessings.status",
                     activity->i18n->integer(sane::count(interaction.optLong("blessingCount", 0))),
                     activity->i18n->number(sane::percent(reduction)));
}

// The caption goes with the button's enabled state: wherever it is set, the button is also
// disabled for an owned blessing and enabled otherwise.
std::string buyCaption(GameContext* activity, bool owned) {
  return activity->t(owned ? "main.blessings.active" : "main.blessings.buy");
}

// The first blessing entries of the interaction, in order.
std::vector<droid::JSONObject> blessingsOf(const droid::JSONObject& interaction) {
  std::vector<droid::JSONObject> out;
  const droid::JSONArray entries = Json::array(interaction, "blessings");
  // Entries that are not objects are skipped and do not use up the limit. With 40 entries of which
  // the first two are not objects, the result holds the 3rd to the 34th.
  for (int i = 0; entries && i < entries.length() && out.size() < kBlessingsShown; ++i) {
    droid::JSONObject entry = entries.optJSONObject(i);
    if (entry) out.push_back(std::move(entry));
  }
  return out;
}

// The ids of the blessing entries, in order.
std::vector<std::string> blessingIds(const droid::JSONObject& interaction) {
  // The refresh compares these lists whole, so a changed order counts as a different offer, just
  // as an added or removed id does. A missing id reads as "0", and entries past the display limit
  // have no effect.
  std::vector<std::string> ids;
  for (const droid::JSONObject& entry : blessingsOf(interaction)) {
    ids.push_back(std::to_string(entry.optLong("id", 0)));
  }
  return ids;
}

// The list in a view that scrolls inside the window in the room that the
// views beside it (laid out at the window's width) leave it.
std::shared_ptr<droid::View> listIn(GameContext* activity,
                                    const std::shared_ptr<droid::LinearLayout>& list,
                                    std::initializer_list<droid::View*> beside) {
  // The views beside the list are measured as they stand, so fill them before the call and add the
  // list only afterwards. With a room 600 high, a margin of 26 and neighbours of 200 and 40, the
  // list gets 600 - 266 = 334.
  const NativeGameplayWindows::Room room = NativeGameplayWindows::room(activity);
  int rest = activity->windows().cartoon()->u(26);
  for (droid::View* view : beside) rest += NativeGameplayWindows::heightAt(view, room.width);
  return NativeGameplayWindows::bounded(activity, list, room.height - rest);
}

// A travel cell's go button: its caption and the fare side by side while
// the fare has its whole width beside the caption; otherwise the fare
// stands under the caption, so that a fare is never shrunk into the room a
// long caption leaves it.
class GoButton : public droid::LinearLayout {
 public:
  // Both gaps are in final pixels, already scaled by the caller. sideGap separates the caption and
  // the fare in a row, stackedGap when the fare stands below.
  GoButton(GameContext* activity, int sideGap, int stackedGap)
      : droid::LinearLayout(activity), sideGap(sideGap), stackedGap(stackedGap) {
    setOrientation(HORIZONTAL);
  }

  void onMeasure(int widthSpec, int heightSpec) override {
    // A free destination has no fare, so the button keeps its horizontal orientation and one
    // ordinary pass is enough.
    if (!fare) {
      droid::LinearLayout::onMeasure(widthSpec, heightSpec);
      return;
    }
    // Measuring without a limit gives the width the fare would like to have, which is the
    // yardstick for the pass below.
    const int unspecified = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
    fare->measure(unspecified, unspecified);
    const int natural = fare->getMeasuredWidth();
    // Each measurement starts from the row again, because an earlier one may have left the button
    // stacked and the button may have grown since.
    place(HORIZONTAL);
    droid::LinearLayout::onMeasure(widthSpec, heightSpec);
    // The row gives the fare only what the caption leaves. With 100 inside the padding, a caption
    // of 50 and a gap of 8, the fare gets 42; if it wants 60 it is cut short, and the second pass
    // stacks it.
    if (fare->getMeasuredWidth() >= natural) return;
    place(VERTICAL);
    droid::LinearLayout::onMeasure(widthSpec, heightSpec);
  }

  // Must also be added as a child, with margin layout parameters, before the first measurement:
  // onMeasure and place() read its size and parameters through this pointer. It stays null for a
  // free destination.
  std::shared_ptr<MoneyView> fare;

 private:
  // The orientation and the fare's margin that goes with it, set without
  // asking for another layout: this is the layout.
  void place(int way) {
    orientation = way;
    // The cast relies on the fare having been added with LinearLayout parameters, which are a kind
    // of margin parameters. Both margins are written each time, so that none is left over from the
    // other orientation.
    auto* params = static_cast<droid::MarginLayoutParams*>(fare->getLayoutParams().get());
    params->leftMargin = way == HORIZONTAL ? sideGap : 0;
    params->topMargin = way == HORIZONTAL ? 0 : stackedGap;
  }

  int sideGap;
  int stackedGap;
};

}  // namespace

// --- Bank ---------------------------------------------------------------------------------

void NpcWindow::bank(Shops* shops, const droid::JSONObject& interaction) {
  // The callbacks below keep the raw `shops` pointer, both to store typed text and to open the
  // depot, so it has to outlive the window.
  CommandContext* activity = shops->activity;
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto column =
      body(activity, interaction, service(activity, "bank"), greeting(activity, interaction), true);
  const droid::JSONObject player = activity->state().player();
  // The player's own figure wins whenever the key is present, even at 0; the interaction's balance
  // only stands in when the player has none.
  const long long balance =
      player.has("bank") ? player.optLong("bank", 0) : interaction.optLong("balance", 0);
  add(activity, column.get(),
      strip(activity, activity->t("npc.bank.saved"), balance, "bank.balance"), 14);

  auto panel = activity->col();
  panel->setBackground(skin->group());
  panel->setPadding(skin->u(14), skin->u(14), skin->u(14), skin->u(14));
  // The fields as built; the buttons read them when pressed.
  auto fields = std::make_shared<std::vector<std::weak_ptr<droid::EditText>>>();
  std::shared_ptr<droid::LinearLayout> row;
  // Two coins share a row: indexes 0 and 1 fill the first, 2 and 3 the second. An even index
  // starts a row, and an odd one gets the gap to its left.
  for (size_t i = 0; i < TradePresentation::COINS.size(); ++i) {
    const std::string& coin = TradePresentation::COINS[i];
    if (i % 2 == 0) {
      row = activity->row();
      add(activity, panel.get(), row, i == 0 ? 0 : 10);
    }
    auto cell = activity->row();
    cell->setGravity(Gravity::CENTER_VERTICAL);
    std::shared_ptr<droid::Bitmap> art;
    // Missing art shows up either as an exception or as a null bitmap. Both leave as the same
    // IllegalStateException, the first with its cause attached, and since the window is shown
    // last, no half-built bank appears.
    try {
      art = activity->icon(Json::obj("icon", NativeItemCard::KIT + "currency/" + coin + ".webp"));
    } catch (const std::exception&) {
      throw droid::IllegalStateException("Currency art unavailable", std::current_exception());
    }
    if (!art) throw droid::IllegalStateException("Currency art unavailable");
    auto icon = std::make_shared<droid::ImageView>(activity);
    icon->setImageBitmap(art);
    cell->addView(icon, std::make_shared<Linear>(skin->u(26), skin->u(26)));
    auto field = skin->field("0");
    field->setTag(tag("bank.coin." + coin));
    field->contentDescription = activity->t("money." + coin);
    // The typed text lives in shops->bankCoins under the coin's index, so a rebuilt window shows
    // it again; the callback below writes edits back to the same slot. bankCoins therefore needs
    // an entry for each of COINS.
    field->setText(shops->bankCoins[i]);
    activity->rememberText(field.get(),
                           [shops, i](const std::string& text) { shops->bankCoins[i] = text; });
    field->setInputType(INPUT_NUMBER);
    field->filters = {std::make_shared<droid::InputFilter::LengthFilter>(kCoinDigits)};
    field->setGravity((Gravity::END | Gravity::CENTER_VERTICAL));
    auto fieldParams = std::make_shared<Linear>(0, skin->u(46), 1.0f);
    fieldParams->leftMargin = skin->u(8);
    cell->addView(field, fieldParams);
    // Held weakly, so the button callbacks that share this list do not keep the fields alive once
    // the window is gone. The order is that of COINS, which the total relies on.
    fields->push_back(field);
    auto cellParams = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
    if (i % 2 == 1) cellParams->leftMargin = skin->u(12);
    row->addView(cell, cellParams);
  }

  const std::string entityId = interaction.optString("entityId");
  // Makes the press handler for one operation. Deposit and withdraw differ only in the word sent;
  // both read the same fields at the time of the press, not when the window is built.
  auto operate = [activity, fields, entityId](const std::string& operation) {
    return droid::Runnable([activity, fields, entityId, operation] {
      std::vector<std::string> texts;
      for (const std::weak_ptr<droid::EditText>& held : *fields) {
        const std::shared_ptr<droid::EditText> field = held.lock();
        // A field that is gone still contributes an empty text. Leaving it out would shift the
        // later coins into the wrong denomination.
        texts.push_back(field ? field->text.toString() : std::string());
      }
      const long long amount = TradePresentation::total(texts);
      // Empty or zero fields end here with a message, and nothing is sent. Otherwise a single
      // combined amount goes out, not a count for each coin.
      if (amount <= 0) {
        activity->notices().toast(activity->t("main.bank.coins"), true);
        return;
      }
      activity->actions().action("bank", Json::obj("entityId", entityId, "operation", operation,
                                                   "amount", static_cast<int64_t>(amount)));
    });
  };
  auto operations = activity->row();
  auto deposit =
      skin->button(activity->t("main.bank.deposit"), CartoonSkin::Kind::Gold, operate("deposit"));
  deposit->setTag(tag("bank.deposit"));
  operations->addView(deposit, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  auto withdraw =
      skin->button(activity->t("main.bank.withdraw"), CartoonSkin::Kind::Base, operate("withdraw"));
  withdraw->setTag(tag("bank.withdraw"));
  auto withdrawParams = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
  withdrawParams->leftMargin = skin->u(12);
  operations->addView(withdraw, withdrawParams);
  add(activity, panel.get(), operations, 12);
  add(activity, column.get(), panel, 14);

  if (interaction.optJSONArray("depot")) {
    // The cells in use are at most the depot's cells, both none or more.
    const long long limit = sane::count(interaction.optLong("depotLimit", 0));
    const std::string summary =
        activity->t("main.depot.summary",
                    activity->i18n->integer(sane::used(interaction.optLong("depotUsed", 0), limit)),
                    activity->i18n->integer(limit));
    auto side = activity->col();
    auto open = skin->button(activity->t("main.depot.open"), CartoonSkin::Kind::Gold,
                             droid::Runnable([shops] {
                               CommandContext* context = shops->activity;
                               if (context->audio) context->audio->sound("depot");
                               // The depot view's leftovers (path, marks, tab, page, selection)
                               // are cleared before renderShop, so that it opens at its beginning
                               // and not where an earlier visit stopped.
                               context->state().depotChosen = true;
                               shops->depotPath.clear();
                               shops->depotMarks.clear();
                               shops->depotBagTab = false;
                               shops->depotMarking = false;
                               shops->depotPage = 0;
                               shops->depotSelected.clear();
                               // The bank window is still open at this point. If the depot cannot
                               // be drawn, the failure is logged and the dialog closed, and the
                               // exception does not leave the click handler.
                               try {
                                 shops->renderShop();
                               } catch (const std::exception& e) {
                                 FailureLog::record(context, "game", e);
                                 context->windows().closeDialog();
                               }
                             }));
    open->setTag(tag("bank.depot"));
    side->addView(open,
                  std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
    add(activity, column.get(),
        card(activity, caption(activity, activity->t("npc.depot"), summary), side), 14);
  }
  activity->windows().show(titleOf(activity, interaction, "main.bank.title"),
                           activity->scroll(column), "bank");
}

// --- Blessings ----------------------------------------------------------------------------

void NpcWindow::blessings(CommandContext* activity, const droid::JSONObject& interaction) {
  // Builds the whole window from the interaction. The tags set here, which carry each blessing's
  // id, are how refreshBlessings later finds the views to change, so the two must use the same
  // names.
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto column = body(activity, interaction, service(activity, "blessings"),
                     greeting(activity, interaction), true);
  auto status = skin->strip(blessingStatus(activity, interaction));
  status->setTag(tag("blessings.status"));
  add(activity, column.get(), status, 14);
  const std::string entityId = interaction.optString("entityId");
  // The cards scroll inside the window, in the room the rest leaves them.
  auto list = activity->col();
  for (const droid::JSONObject& entry : blessingsOf(interaction)) {
    const long long id = entry.optLong("id", 0);
    const std::string key = std::to_string(id);
    const bool owned = entry.optBoolean("owned", false);
    auto title = caption(activity, I18nCatalog::name(entry, "name", activity->i18n), "");
    auto price = MoneyView::window(activity, coinsOf(entry, "price"), 15);
    price->setTag(tag("blessings.price." + key));
    auto priceParams =
        std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    priceParams->topMargin = skin->u(4);
    title->addView(price, priceParams);
    // The press handler needs its own button, which does not exist until skin->button returns.
    // This slot is filled right after; the pointer in it is weak, so that the button and its
    // handler do not keep each other alive.
    auto cell = std::make_shared<std::weak_ptr<droid::Button>>();
    auto buy =
        skin->button(buyCaption(activity, owned), CartoonSkin::Kind::Gold,
                     droid::Runnable([activity, cell, entityId, id] {
                       const std::shared_ptr<droid::Button> button = cell->lock();
                       if (!button) return;
                       // Disabled before the request goes out, so that a second quick press cannot
                       // order the same blessing twice.
                       button->setEnabled(false);
                       // The success callback is empty on purpose: the button stays disabled, and
                       // the refresh changes its caption once the entry reads as owned. The last
                       // callback enables it for another try.
                       const int sent = activity->actions().actionAfter(
                           "buyBlessing",
                           Json::obj("entityId", entityId, "blessingId", static_cast<int64_t>(id)),
                           droid::Runnable(), droid::Runnable([cell] {
                             if (auto again = cell->lock()) again->setEnabled(true);
                           }));
                       // A result of 0 is handled as a request that was not made, so the button is
                       // given back at once and does not wait for a callback.
                       if (sent == 0) button->setEnabled(true);
                     }));
    *cell = buy;
    buy->setTag(tag("blessings.buy." + key));
    buy->setEnabled(!owned);
    add(activity, list.get(), card(activity, title, buy), 12);
  }
  auto help = skin->help(activity->t("main.blessings.description"));
  // The help is measured here although it is added only below, because its height must come off
  // the room for the cards. The column is measured while it holds just the parts above the list.
  add(activity, column.get(), listIn(activity, list, {column.get(), help.get()}), 0);
  add(activity, column.get(), help, 12);
  activity->windows().show(titleOf(activity, interaction, "main.blessings.monk"),
                           activity->scroll(column), "blessings");
}

void NpcWindow::refreshBlessings(CommandContext* activity, const droid::JSONObject& previous,
                                 const droid::JSONObject& current) {
  // Without a previous interaction the comparison runs against an empty one, so an offer with at
  // least one blessing leads to a full build.
  const droid::JSONObject before = previous ? previous : droid::JSONObject();
  // A blessing the window has no card for, or a card for one that is gone:
  // the window is built anew from the current offer.
  if (blessingIds(before) != blessingIds(current)) {
    blessings(activity, current);
    return;
  }
  const long long gold = goldOf(current);
  if (gold != goldOf(before)) {
    // The cast gives null both when the view is missing and when it is of another type, so a
    // window without a wallet, or no open window at all, is simply passed over. The lookups below
    // work the same way.
    if (auto* wallet = dynamic_cast<MoneyView*>(shown(activity, "npc.wallet"))) {
      wallet->setAmount(gold);
    }
  }
  // The status follows its text, so a new reduction alone shows too.
  if (auto* status = dynamic_cast<droid::TextView*>(shown(activity, "blessings.status"))) {
    const std::string text = blessingStatus(activity, current);
    if (status->text.toString() != text) status->setText(text);
  }
  const droid::JSONArray earlier = Json::array(before, "blessings");
  for (const droid::JSONObject& entry : blessingsOf(current)) {
    const std::string key = std::to_string(entry.optLong("id", 0));
    // Entries are paired by id and not by position. If no earlier one is found, an empty object
    // stands in, so its price and owned flag count as defaults.
    droid::JSONObject old = Json::find(earlier, key);
    if (!old) old = droid::JSONObject();
    const long long price = coinsOf(entry, "price");
    if (price != coinsOf(old, "price")) {
      if (auto* coins = dynamic_cast<MoneyView*>(shown(activity, "blessings.price." + key))) {
        coins->setAmount(price);
      }
    }
    const bool owned = entry.optBoolean("owned", false);
    // Touches the button only when ownership changes. Setting it on each refresh would enable a
    // button again while its purchase is still under way.
    if (owned != old.optBoolean("owned", false)) {
      if (auto* button = dynamic_cast<droid::Button*>(shown(activity, "blessings.buy." + key))) {
        button->setText(buyCaption(activity, owned));
        button->setEnabled(!owned);
      }
    }
  }
}

// --- Travel -------------------------------------------------------------------------------

void NpcWindow::travel(CommandContext* activity, const droid::JSONObject& interaction) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto column = body(activity, interaction, service(activity, "travel"),
                     greeting(activity, interaction), true);
  const auto [width, height] = activity->contentSize();
  // A wide or square area gets four columns and a tall one two: 800 by 600 gives 4, 600 by 800
  // gives 2.
  const int columns = height <= width ? 4 : 2;
  // The grid scrolls inside the window, in the room the rest leaves it.
  auto grid = activity->col();
  std::shared_ptr<droid::LinearLayout> row;
  int count = 0;
  for (const droid::JSONObject& entry : Json::list(Json::array(interaction, "destinations"))) {
    if (count >= kDestinationsShown) break;
    const bool starts = count % columns == 0;
    if (starts) {
      row = activity->row();
      add(activity, grid.get(), row, count == 0 ? 0 : 12);
    }
    auto params = std::make_shared<Linear>(0, LayoutParams::MATCH_PARENT, 1.0f);
    if (!starts) params->leftMargin = skin->u(12);
    row->addView(destination(activity, interaction, entry), params);
    ++count;
  }
  // Only an unfinished last row needs fillers, which keep its cells as wide as those above. Six
  // destinations in four columns leave 2 in the last row, so 4 - 2 = 2 fillers are added.
  if (row && count % columns != 0) {
    // The fillers match the row's height like the cells: a row whose
    // children are not all matching takes the height of those that are not,
    // and a filler of no height would fold the last row away.
    for (int i = 0; i < columns - count % columns; ++i) {
      auto params = std::make_shared<Linear>(0, LayoutParams::MATCH_PARENT, 1.0f);
      params->leftMargin = skin->u(12);
      row->addView(std::make_shared<droid::View>(activity), params);
    }
  }
  // With no destinations the grid is left out altogether. Otherwise the column is measured before
  // the grid joins it, so only the parts above count against the room.
  if (count > 0) add(activity, column.get(), listIn(activity, grid, {column.get()}), 14);
  activity->windows().show(titleOf(activity, interaction, "main.travel.title"),
                           activity->scroll(column), "travel");
}

std::shared_ptr<droid::View> NpcWindow::destination(CommandContext* activity,
                                                    const droid::JSONObject& interaction,
                                                    const droid::JSONObject& destination) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const std::string id = destination.optString("id");
  const std::string name = plaintext::cut(
      I18nCatalog::text(destination.optString("name"), activity->i18n), plaintext::kNameUnits);
  // A missing price reads as 0. Zero or less gets the free label and a button without a fare;
  // anything above gets the fare and no label.
  const long long price = destination.optLong("price", 0);
  auto cell = activity->col();
  cell->setBackground(skin->card());
  cell->setPadding(skin->u(8), skin->u(10), skin->u(8), skin->u(16));
  auto title = skin->label(name, 15, skin->palette.ink, 900);
  title->setGravity(Gravity::CENTER);
  title->setMinLines(2);
  // With no height of its own and all the weight, the title takes the cell's spare height. As the
  // cells of a row are equally high, their go buttons line up at the bottom.
  cell->addView(title, std::make_shared<Linear>(LayoutParams::MATCH_PARENT, 0, 1.0f));
  if (price <= 0) {
    auto free = skin->label(activity->t("npc.travel.free"), 13, skin->palette.help, 700);
    free->setGravity(Gravity::CENTER);
    add(activity, cell.get(), free, 8);
  }
  auto go = std::make_shared<GoButton>(activity, skin->u(8), skin->u(2));
  go->setGravity(Gravity::CENTER);
  go->setMinimumHeight(skin->u(42));
  go->setPadding(skin->u(6), skin->u(7), skin->u(6), skin->u(10));
  CartoonSkin::pressOn(go.get(), skin->chunky(CartoonSkin::Kind::Gold, 12, 4));
  go->setClickable(true);
  go->setFocusable(true);
  // The visible caption is the same in each cell, so the description adds the destination's name
  // for screen readers.
  go->contentDescription = activity->t("npc.travel.go", name);
  go->setTag(tag("travel." + id));
  go->addView(skin->label(activity->t("npc.travel"), 15, skin->palette.ink, 900));
  if (price > 0) {
    // The fare is both stored in the button and added as its child, because the button's measuring
    // works through the stored pointer. The left margin given here is only a start; measuring sets
    // it anew.
    go->fare = MoneyView::window(activity, price, 15);
    auto params = std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    params->leftMargin = skin->u(8);
    go->addView(go->fare, params);
  }
  const std::string entityId = interaction.optString("entityId");
  go->setOnClickListener([activity, entityId, id](droid::View*) {
    // The success closes only the travel window that asked, if it is
    // still the one open.
    std::weak_ptr<droid::Dialog> asking = activity->windows().openDialog;
    activity->actions().actionAfter(
        "travel", Json::obj("entityId", entityId, "destination", id),
        droid::Runnable([activity, asking] {
          const std::shared_ptr<droid::Dialog> open = activity->windows().openDialog;
          // The null check matters: without it, no open dialog and an asking dialog already gone
          // would compare as equal. The key also has to match, in case the same dialog object by
          // then stands for another window.
          if (open && open == asking.lock() && activity->windows().windowKey == "travel") {
            activity->windows().closeDialog();
          }
        }));
  });
  add(activity, cell.get(), go, 8);
  return cell;
}

}  // namespace orvek
