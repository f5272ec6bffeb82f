/*
 * Draws a merchant's shop window, whose role decides whether it can sell and whether it has a
 * search field or filters. `render` builds a new board from the interaction and the state kept in
 * `Shops`: header, tabs, list, then either the selected article's detail or, when selling, the
 * bulk sale. Tabs and search handlers do not touch the views; they change that state through
 * `mode`, `clearMarks` and `reset`, which end in `renderShop`. Handlers hold `Shops` as a bare
 * pointer, so it must outlive the board.
 */
#include "game/features/RoyalShop.h"

#include <memory>

#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/NpcWindow.h"
#include "game/features/Portrait.h"
#include "game/features/Shops.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/trade/MoneyView.h"
#include "game/ui/CartoonBoard.h"

namespace orvek {

namespace {

// Portrait or landscape design value.
int pick(const CartoonBoard* board, int portrait, int landscape) {
  return board->portrait ? portrait : landscape;
}

// The IME action of the search field's Enter.
constexpr int kSearchAction = 3;

}  // namespace

// A role that is none of the three, an empty one included, counts as the general merchant and so
// gets no sell tab.
RoyalShop::Kind RoyalShop::kind(const droid::JSONObject& interaction) {
  const std::string role = interaction.optString("role");
  if (role == "potions") return Kind::Potions;
  if (role == "food") return Kind::Food;
  if (role == "seller") return Kind::Dealer;
  return Kind::General;
}

void RoyalShop::render(Shops* shops, const droid::JSONObject& interaction) {
  CommandContext* activity = shops->activity;
  const Kind kind = RoyalShop::kind(interaction);
  const bool sells = kind == Kind::Potions || kind == Kind::Dealer;
  // The flag lives in `Shops` and can still be true from another merchant. This window has no sell
  // tab, so the flag is cleared before the rest is worked out from it.
  if (!sells) shops->shopSelling = false;
  auto board = std::make_shared<CartoonBoard>(activity, 1024, 1536, 1672, 941);
  // The dealer's and the general merchant's landscape board, drawn so small
  // that its smallest texts (the detail's captions) would go under the
  // smallest size, takes the screen's whole height for its rows to grow.
  if (!board->portrait && (kind == Kind::Dealer || kind == Kind::General)) {
    board->lengthen(20, activity->contentSize().second);
  }
  // Read only after `lengthen` has had its chance to change it; the panel, the detail and the bulk
  // sale below grow or move by it.
  const int added = board->added;
  const List list = RoyalShop::list(shops, interaction, kind, board->portrait, added);
  const std::string entityId = interaction.optString("entityId");

  if (Json::object(activity->state().worldDocument, "genesisSources").has(entityId)) {
    board->button(activity->t("genesis.talk"), CartoonSkin::Kind::Base,
                  droid::Runnable([activity, entityId] {
                    activity->commands().genesisRequest("genesisOpen", entityId, "", "");
                  }),
                  40, 28, 210, 56, "shop.talk");
  }
  board->title(kind == Kind::Food
                   ? plaintext::cut(interaction.optString("name"), plaintext::kNameUnits)
                   : activity->t("main.shop.title"));
  merchant(shops, board.get(), interaction);
  board->field(pick(board.get(), 656, 1225), pick(board.get(), 115, 102),
               pick(board.get(), 327, 384), 104);
  board->centered(activity->t("shop.balance"), 27, board->palette.label, true,
                  pick(board.get(), 668, 1237), pick(board.get(), 119, 106),
                  pick(board.get(), 303, 360), 45);
  const long long gold = goldOf(activity->state().player());
  MoneyView::board(*board, gold, 29, pick(board.get(), 678, 1247), pick(board.get(), 163, 150),
                   pick(board.get(), 285, 342), 49, "shop.balance");
  const bool selling = shops->shopSelling;
  tab(board.get(), activity->t("main.shop.buy"), droid::Runnable([shops] { mode(shops, false); }),
      pick(board.get(), 123, 464), pick(board.get(), 270, 150), pick(board.get(), 380, 330), 73,
      !selling, "shop.tab.buy");
  if (sells) {
    tab(board.get(), activity->t("main.shop.sell"), droid::Runnable([shops] { mode(shops, true); }),
        pick(board.get(), 521, 812), pick(board.get(), 270, 150), pick(board.get(), 380, 330), 73,
        selling, "shop.tab.sell");
  }
  // Food has no sell tab, so its search field takes that place: 523, 274 on a portrait board,
  // where the tab would start at 521, 270. Potions has both tabs and searches in a row below them,
  // at 376, as the tabs end at 270 + 73 = 343.
  if (kind == Kind::Food) {
    search(shops, board.get(), pick(board.get(), 523, 814), pick(board.get(), 274, 154),
           pick(board.get(), 376, 326), 65);
  } else if (kind == Kind::Potions) {
    search(shops, board.get(), pick(board.get(), 231, 297), pick(board.get(), 376, 251),
           pick(board.get(), 752, 858), 49);
  } else {
    filters(shops, board.get(), list.rows);
  }
  placeList(shops, board.get(), list);
  if (list.selected >= 0) {
    const bool food = kind == Kind::Food;
    const int panelY = food ? pick(board.get(), 452, 230) : pick(board.get(), 452, 237);
    const int panelH = (food ? pick(board.get(), 925, 632) : pick(board.get(), 928, 620)) + added;
    const std::shared_ptr<droid::View> panel =
        board->group(food ? pick(board.get(), 573, 1169) : pick(board.get(), 573, 1172), panelY,
                     food ? pick(board.get(), 421, 462) : pick(board.get(), 423, 455), panelH);
    const int detailY = pick(board.get(), 458, 245);
    const int detailH = pick(board.get(), 916, 604) + added;
    const int used =
        detail(shops, board.get(), interaction, list.filtered[list.selected],
               pick(board.get(), 578, 1180), detailY, pick(board.get(), 413, 439), detailH);
    // The panel's frame ends under what the detail used, by the same margin.
    const int bottom = detailY + used + (panelY + panelH - detailY - detailH);
    // On a portrait dealer's board the margin is 452 + 928 - 458 - 916 = 6, with `added`
    // cancelling out; a detail that used 500 ends the panel at 458 + 500 + 6 = 964. Subtracting
    // two converted edges, rather than converting the difference of 512, keeps rounding from
    // shifting the bottom edge.
    panel->getLayoutParams()->height =
        board->px(static_cast<float>(bottom)) - board->px(static_cast<float>(panelY));
    // With a detail open, back only puts the article away. The page is kept, unlike in `reset`, so
    // the list returns where it was.
    board->back = droid::Runnable([shops] {
      shops->shopSelected.clear();
      shops->renderShop();
    });
  } else {
    // Back closes the window the one way every closing takes, unless the
    // bulk sale takes it to end its marking.
    board->back = droid::Runnable([activity] { activity->windows().closeDialog(); });
    // Must follow the plain `back` set above, which the bulk sale may replace; in the other order
    // its handler would be overwritten.
    if (list.selling && !list.filtered.empty()) {
      bulk(shops, board.get(), interaction, list.filtered, list.gridX,
           pick(board.get(), 1350, 839) + added, list.gridW);
    }
  }
  // The close button ends the window even with a detail open, where back would first return to the
  // list.
  board
      ->close(droid::Runnable([activity] { activity->windows().closeDialog(); }),
              pick(board.get(), 933, 1564), 18)
      ->setTag(droid::Obj(std::string("shop.close")));
  board->show("shop");
}

void RoyalShop::merchant(Shops* shops, CartoonBoard* board, const droid::JSONObject& interaction) {
  CommandContext* activity = shops->activity;
  const droid::JSONObject record = NpcWindow::person(activity, interaction);
  int columnX = pick(board, 40, 60);
  int columnW = pick(board, 600, 390);
  // The text column ends at the same place with or without a portrait: 40 + 600 = 216 + 424 = 640
  // on a portrait board, 60 + 390 = 206 + 244 = 450 on a landscape one. Change both pairs
  // together.
  if (record.length() > 0) {
    board->field(pick(board, 40, 60), 96, pick(board, 160, 130), pick(board, 160, 130));
    board->placeView(Portrait::draw(activity, record), pick(board, 48, 68), 104,
                     pick(board, 144, 114), pick(board, 144, 114));
    columnX = pick(board, 216, 206);
    columnW = pick(board, 424, 244);
  }
  board->label(plaintext::cut(interaction.optString("name"), plaintext::kNameUnits), 30,
               board->palette.label, droid::Gravity::START, true, 1, columnX, 100, columnW, 40);
  board
      ->label(NpcWindow::greeting(activity, interaction), 24, board->palette.ink,
              droid::Gravity::START, false, 3, columnX, 142, columnW, pick(board, 114, 84))
      ->setTag(droid::Obj(std::string("shop.greeting")));
}

void RoyalShop::search(Shops* shops, CartoonBoard* board, int x, int y, int width, int height) {
  CommandContext* activity = shops->activity;
  // On a lengthened board the clear button takes the field's height, for
  // its sign to keep its padding at the smallest size.
  const int side = board->added > 0 ? height - 4 : 0;
  std::shared_ptr<droid::EditText> field =
      board->input(shops->shopQuery, activity->t("main.shop.query"), x, y, width, height, false,
                   side > 0 ? side + 9 : 45);
  field->setTag(droid::Obj(std::string("shop.query")));
  // Typing only remembers; the text takes effect at the next render.
  activity->rememberText(field.get(),
                         [shops](const std::string& text) { shops->shopQuery = text; });
  field->setImeOptions(kSearchAction);
  field->setOnEditorActionListener([shops](droid::TextView*, int action, droid::KeyEvent*) {
    // Other editor actions return false and stay unhandled. The search action applies the
    // remembered text and drops page and selection, which belonged to the earlier result.
    if (action != kSearchAction) return false;
    reset(shops);
    return true;
  });
  // With `side` at 0 the button ends 4 short of the field's right edge: in a field 376 wide it
  // runs from 336 to 372, and in one 65 high it starts (65 - 40) / 2 = 12 down.
  board->button("\u00D7", CartoonSkin::Kind::Base, droid::Runnable([shops] {
                  shops->shopQuery.clear();
                  reset(shops);
                }),
                side > 0 ? x + width - side - 4 : x + width - 40,
                side > 0 ? y + 2 : y + (height - 40) / 2, side > 0 ? side : 36,
                side > 0 ? side : 40, "shop.search.clear");
}

void RoyalShop::tab(CartoonBoard* board, const std::string& text, const droid::Runnable& action,
                    int x, int y, int width, int height, bool selected, const std::string& tag) {
  board
      ->button(text, selected ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, action, x, y,
               width, height, tag)
      ->setSelected(selected);
}

void RoyalShop::mode(Shops* shops, bool selling) {
  shops->shopSelling = selling;
  // Pressing the tab that is already active comes here too, so it also clears the marks and goes
  // back to the first page.
  clearMarks(shops);
}

// The marks are settled before `reset`, which asks for the render; a change made after that call
// could miss it.
void RoyalShop::clearMarks(Shops* shops) {
  shops->shopMarks.clear();
  shops->shopBulk = false;
  reset(shops);
}

void RoyalShop::reset(Shops* shops) {
  // The page counts within the current list, and a changed list may be too short to have the old
  // one. Marks and search text are left alone here.
  shops->shopPage = 0;
  shops->shopSelected.clear();
  shops->renderShop();
}

}  // namespace orvek
