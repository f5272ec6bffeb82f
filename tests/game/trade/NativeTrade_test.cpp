// The trade window through the real activity: its sync with the states that
// the hand-out gives it, its boards and their refresh.
#include "game/trade/NativeTrade.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/diag/FailureLog.h"
#include "game/net/Protocol2.h"
#include "game/session/ActionSender.h"
#include "game/support/failures.h"
#include "game/support/hostile.h"
#include "game/trade/TradeModel.h"
#include "game/trade/trade_fixture.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {
namespace {

using droid::JSONObject;
using droid::View;

class NativeTradeTest : public test::TradeTest {};

TEST_F(NativeTradeTest, AnOpenTradeBuildsTheBoardUnderItsKey) {
  handOut(snapshot(open()));
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(activity->windowKey, "trade");
  EXPECT_TRUE(NativeTrade::showing(activity.get()));
  // The key joins the phase, the screen size and the language, so a new phase, a turned screen or
  // another language each gives a different key.
  EXPECT_EQ(NativeTrade::window->key, "open|1280x720|pt-BR");
  EXPECT_EQ(NativeTrade::tradeId, "t1");
  EXPECT_EQ(NativeTrade::window->mineCells.size(), 20u);
  EXPECT_EQ(NativeTrade::window->bagCells.size(), 35u);
  // One page: the five pager views are hidden.
  for (const auto& view : NativeTrade::window->pager) EXPECT_EQ(view->getVisibility(), View::GONE);
  // 250 and 500 are the fixture's defaults for the partner's gold and the player's purse. The
  // hostile number test below expects the same two, so they have to change together.
  EXPECT_EQ(NativeTrade::window->theirsGold->amount, 250);
  EXPECT_EQ(NativeTrade::window->carried->amount, 500);
}

TEST_F(NativeTradeTest, APendingOfferGoesWhenTheServerHasTakenIt) {
  // The pending offer was sent as command 7. An ack of 6, or none at all, leaves it waiting; 7 or
  // 8 means the server has got that far; a welcome drops it even with an ack as low as 2.
  struct Case {
    const char* message;
    bool kept;
  } cases[] = {{R"({"ack": 6})", true},
               {"{}", true},
               {R"({"ack": 7})", false},
               {R"({"ack": 8})", false},
               {R"({"ack": 2, "welcome": true})", false}};
  for (const Case& c : cases) {
    // The plain hand-out has to come first: it makes t1 the current trade, so the second one is
    // not taken for a new trade, which would drop the offer by itself.
    handOut(snapshot(open()));
    NativeTrade::pending = TradeModel::offer(droid::JSONArray(), 5);
    NativeTrade::pendingCommand = 7;
    handOut(snapshot(open()), c.message);
    EXPECT_EQ(static_cast<bool>(NativeTrade::pending), c.kept) << c.message;
    EXPECT_EQ(NativeTrade::pendingCommand, c.kept ? 7 : 0) << c.message;
  }
}

TEST_F(NativeTradeTest, ANewTradeDropsThePendingOfferAndThePage) {
  handOut(snapshot(open("t1")));
  NativeTrade::pending = TradeModel::offer(droid::JSONArray(), 5);
  NativeTrade::pendingCommand = 3;
  NativeTrade::bagPage = 2;
  // Ack 1 is below command 3 and cannot clear the offer, so only the change of id from t1 to t2
  // can.
  handOut(snapshot(open("t2")), R"({"ack": 1})");
  EXPECT_FALSE(NativeTrade::pending);
  EXPECT_EQ(NativeTrade::pendingCommand, 0);
  EXPECT_EQ(NativeTrade::bagPage, 0);
  EXPECT_EQ(NativeTrade::tradeId, "t2");
}

TEST_F(NativeTradeTest, NoTradeClearsEverythingAndClosesOnlyTheTradeWindow) {
  handOut(snapshot(open()));
  NativeTrade::pending = TradeModel::offer(droid::JSONArray(), 5);
  NativeTrade::pendingCommand = 4;
  NativeTrade::bagPage = 1;
  // An empty trade text gives a state without a trade. The pending offer, its command, the page
  // and the id belong to NativeTrade and not to a window, so closing the window is not enough and
  // each has to be reset.
  handOut(snapshot(""));
  EXPECT_FALSE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::tradeId, "");
  EXPECT_FALSE(NativeTrade::pending);
  EXPECT_EQ(NativeTrade::pendingCommand, 0);
  EXPECT_EQ(NativeTrade::bagPage, 0);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_FALSE(activity->openDialog);

  // Another window stays when the trade ends.
  activity->events();
  settle();
  const std::string other = activity->windowKey;
  ASSERT_FALSE(other.empty());
  handOut(snapshot(""));
  EXPECT_EQ(activity->windowKey, other);
}

TEST_F(NativeTradeTest, AnotherShowingWindowHoldsTheTradeBackUntilItGoes) {
  activity->events();
  settle();
  const std::string other = activity->windowKey;
  ASSERT_FALSE(other.empty());
  handOut(snapshot(open()));
  EXPECT_FALSE(NativeTrade::window);
  EXPECT_EQ(activity->windowKey, other);
  activity->closeDialog();
  settle();
  handOut(snapshot(open()));
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(activity->windowKey, "trade");
}

TEST_F(NativeTradeTest, ADismissedWindowReopensAndAnUnchangedStateTouchesNothing) {
  const JSONObject state = snapshot(open());
  handOut(state);
  const auto first = NativeTrade::window;
  // A needless refresh would leave the board looking the same, so the counter is what gives it
  // away.
  const int refreshes = first->refreshes;
  // The same trade object, inventory, gold and page: no refresh.
  handOut(state);
  EXPECT_EQ(NativeTrade::window, first);
  EXPECT_EQ(first->refreshes, refreshes);
  // A gold-only change shows the new carried coins and rebinds no cell.
  JSONObject richer = snapshot("", 900);
  // The trade object is carried over rather than parsed again: a second parse would give equal
  // content under another identity and count as a changed trade.
  richer.put("trade", state.optJSONObject("trade"));
  const std::string cellText = first->bagCells[0]->text;
  handOut(richer);
  EXPECT_EQ(first->carried->amount, 900);
  EXPECT_EQ(first->bagCells[0]->text, cellText);

  activity->closeDialog();
  settle();
  handOut(richer);
  ASSERT_TRUE(NativeTrade::window);
  // closeDialog leaves NativeTrade::window set, so a set window alone proves nothing; it has to
  // differ from the old one and be showing.
  EXPECT_NE(NativeTrade::window, first);
  EXPECT_TRUE(NativeTrade::showing(activity.get()));
}

TEST_F(NativeTradeTest, TheFirstOpenBoardStartsEmptyAndWaiting) {
  activity->snapshot = snapshot(open());
  // Made directly and not through a hand-out, so the board has not yet been filled from the state:
  // that state holds 250 and 500 coins, yet both coin views read 0 and the gold field is empty
  // over its hint.
  const auto board = NativeTrade::Window::make(
      activity.get(), activity->snapshot.optJSONObject("trade"), "open", "k");
  settle();
  for (const auto& cell : board->mineCells) {
    // An empty slot is drawn faded, with its press area and quantity field gone, so nothing can be
    // pressed or typed where no item lies.
    EXPECT_FLOAT_EQ(cell->slot->getAlpha(), 0.55f);
    EXPECT_EQ(cell->hit->getVisibility(), View::GONE);
    EXPECT_EQ(cell->quantity->getVisibility(), View::GONE);
  }
  for (const auto* status : {&board->mineStatus, &board->theirsStatus}) {
    // shown tells which set of views is up, and 0 goes with the waiting ones. Both sets exist from
    // the start and trade places by visibility.
    EXPECT_EQ(status->shown, 0);
    for (const auto& v : status->waiting) EXPECT_EQ(v->getVisibility(), View::VISIBLE);
    for (const auto& v : status->confirmed) EXPECT_EQ(v->getVisibility(), View::GONE);
  }
  EXPECT_EQ(shownTexts(t("trade.status.waiting")), 2);
  EXPECT_EQ(board->gold->text.toString(), "");
  EXPECT_EQ(board->gold->hint.toString(), "0");
  EXPECT_EQ(board->theirsGold->amount, 0);
  EXPECT_EQ(board->carried->amount, 0);
  for (const auto* button : {board->prev.get(), board->next.get()}) {
    EXPECT_EQ(button->enabled, -1);
    EXPECT_FALSE(button->hit->isEnabled());
    EXPECT_EQ(button->disabled->getVisibility(), View::VISIBLE);
  }
}

// On the smallest screen the board is drawn under half its design size:
// a quantity field draws its number at 11 pixels and is tall enough for its
// line and the rim around it.
TEST_F(NativeTradeTest, OnASmallScreenTheQuantityFieldsHoldTheirNumberWhole) {
  screen(800, 600);
  settle();
  activity->snapshot = snapshot(open());
  const auto board = NativeTrade::Window::make(
      activity.get(), activity->snapshot.optJSONObject("trade"), "open", "k");
  settle();
  // Guards the premise: at a larger scale the checks below could pass without the small screen's
  // lower limit coming into play.
  ASSERT_LT(board->window->scale, 0.5f);
  ASSERT_FALSE(board->mineCells.empty());
  for (const auto& cell : board->mineCells) {
    const auto& field = *cell->quantity;
    EXPECT_GE(field.effectiveTextSize(), 11.0f);
    droid::Paint::FontMetrics metrics;
    field.paint.getFontMetrics(&metrics);
    // The ascent is negative, so descent minus ascent is the full line height, rounded up because
    // heights are whole pixels; the 4 is for the rim. The layout params are read because the
    // fields of empty slots are gone from the layout and get no height of their own.
    EXPECT_GE(field.getLayoutParams()->height,
              static_cast<int>(std::ceil(metrics.descent - metrics.ascent)) + 4);
  }
}

TEST_F(NativeTradeTest, BothSidesNameTheCoinsAlikeInEveryLanguage) {
  for (const char* language : {"pt-BR", "en", "es"}) {
    activity->i18n->setLanguage(language);
    handOut(snapshot(open()));
    // The own field takes the amount in the smallest coin, the partner's
    // coin view shows the same coins: one caption for both.
    EXPECT_EQ(t("trade.copper"), t("trade.gold")) << language;
    // Two texts, one for each side: the captions are equal, so one search finds both, and a count
    // of 1 would mean that one side uses another word.
    EXPECT_EQ(shownTexts(t("trade.gold")), 2) << language;
    EXPECT_EQ(NativeTrade::window->gold->contentDescription, t("trade.gold")) << language;
  }
  activity->i18n->setLanguage("pt-BR");
}

TEST_F(NativeTradeTest, TheBagsTitleAndItsCoinsCaptionReadApartInEveryLanguage) {
  for (const char* language : {"pt-BR", "en", "es"}) {
    activity->i18n->setLanguage(language);
    handOut(snapshot(open()));
    // The carried coins' caption stands under the bag's title: the same
    // word twice reads as one label repeated.
    EXPECT_NE(t("trade.carried"), t("trade.backpack")) << language;
    EXPECT_EQ(shownTexts(t("trade.backpack")), 1) << language;
    EXPECT_EQ(shownTexts(t("trade.carried")), 1) << language;
  }
  activity->i18n->setLanguage("pt-BR");
}

TEST_F(NativeTradeTest, InvitedAndWaitingBoardsOfferTheirButtons) {
  handOut(snapshot(R"({"id": "t1", "state": "invited", "partner": {"name": "Bruna"}})"));
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::window->phase, "invited");
  EXPECT_TRUE(named(t("trade.accept")));
  EXPECT_TRUE(named(t("trade.decline")));
  EXPECT_FALSE(named(t("trade.cancel")));
  // The invited board makes no cells at all, so code that indexes mineCells has to know the phase
  // first.
  EXPECT_TRUE(NativeTrade::window->mineCells.empty());

  // The trade keeps its id and changes only its phase, which is enough to give it a new key and
  // swap the buttons.
  handOut(snapshot(R"({"id": "t1", "state": "waiting", "partner": {"name": "Bruna"}})"));
  EXPECT_EQ(NativeTrade::window->key, "waiting|1280x720|pt-BR");
  EXPECT_FALSE(named(t("trade.accept")));
  EXPECT_FALSE(named(t("trade.decline")));
  EXPECT_TRUE(named(t("trade.cancel")));
  EXPECT_EQ(shownTexts(activity->t("trade.waiting", std::string("Bruna"))), 1);
}

TEST_F(NativeTradeTest, ALongPartnerNameIsCutAndTheWindowShows) {
  const std::string name(20000, 'W');
  // The expected name is cut by the same function and limit, so the check follows a change of
  // kNameUnits. The caption has to match the cut text; one holding all 20,000 letters would not be
  // counted.
  const std::string cut = plaintext::cut(name, plaintext::kNameUnits);
  for (const char* phase : {"open", "invited"}) {
    SCOPED_TRACE(phase);
    activity->closeDialog();
    handOut(snapshot(std::string(R"({"id": "t1", "state": ")") + phase +
                     R"(", "partner": {"name": ")" + name + R"("},
               "mine": {"items": [], "gold": 0}, "theirs": {"items": [], "gold": 0}})"));
    ASSERT_NO_THROW(frame());
    ASSERT_TRUE(NativeTrade::window);
    EXPECT_TRUE(NativeTrade::showing(activity.get()));
    EXPECT_EQ(shownTexts(activity->t(
                  std::string(phase) == "open" ? "trade.theirs" : "trade.invited", cut)),
              1);
  }
  EXPECT_EQ(test::recordedFailures(*activity, "Bitmap grande demais"), 0);
}

TEST_F(NativeTradeTest, HostileNumbersKeepTheBoardShowingAndItsCoinsAtNoneOrMore) {
  // Coins never read below none nor past the nine digits every window
  // shows; a text is none.
  const std::map<std::string, long long> coins = {
      {"1e300", 999999999}, {"-1e300", 0}, {"2^63-1", 999999999},
      {"-2^63", 0},         {"NaN", 0},    {"text", 0}};
  const std::string line = R"([{"id": "b1", "baseId": "pocao_vida", "name": "Poção de Vida",
      "quantity": 3, "stackable": true, "icon": "/game-assets/items/pocao_vida.webp"}])";
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const std::string key :
         {"theirs.gold", "mine.gold", "player.gold", "theirs.quantity", "mine.quantity", "ack"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      activity->closeDialog();
      // Clearing the trade state makes t1 a new trade again in each round, so nothing pending or
      // shown carries over from the round before.
      NativeTrade::clear(nullptr);
      settle();
      const std::string given = open("t1", R"([{"id": "p1", "quantity": 2}])", 7, line);
      // The board first shows what it is given, then takes the hostile state.
      handOut(snapshot(given, 300));
      ASSERT_TRUE(NativeTrade::window);
      ASSERT_EQ(NativeTrade::window->carried->amount, 300);
      // Parsed anew with the default purse of 500 where the first state had 300, so carried coins
      // of 500 further down prove that the hostile state was taken in and not skipped.
      JSONObject state = snapshot(given);
      JSONObject trade = state.getJSONObject("trade");
      JSONObject message(R"({"ack": 0})");
      // "theirs.gold" splits into "theirs" and "gold". "ack" has no dot: find gives npos,
      // substr(0, npos) is the whole word, and npos + 1 wraps to 0, so side and member are both
      // "ack".
      const size_t dot = key.find('.');
      const std::string side = key.substr(0, dot);
      const std::string member = key.substr(dot + 1);
      // target is a handle to the same object and not a copy, so what is put into it reaches the
      // state or the message handed out below.
      JSONObject target = side == "player" ? state.getJSONObject("player")
                          : side == "ack"  ? message
                                           : trade.getJSONObject(side);
      // A quantity belongs to an offered item, so the target moves down to the first item on that
      // side.
      if (member == "quantity") target = target.getJSONArray("items").getJSONObject(0);
      if (!test::put(target, member, hostile.value)) continue;
      handOut(state, message.toString());
      ASSERT_NO_THROW(frame());
      ASSERT_TRUE(NativeTrade::window);
      EXPECT_TRUE(NativeTrade::showing(activity.get()));
      // Only the amount that was made hostile may differ; the other one has to keep its 250 or
      // 500.
      EXPECT_EQ(NativeTrade::window->theirsGold->amount,
                key == "theirs.gold" ? coins.at(hostile.name) : 250);
      EXPECT_EQ(NativeTrade::window->carried->amount,
                key == "player.gold" ? coins.at(hostile.name) : 500);
    }
  }
}

TEST_F(NativeTradeTest, ThePartnersLinesShowTheirCounts) {
  handOut(snapshot(
      open("t1", "[]", 0,
           R"([{"id": "b1", "baseId": "pocao_vida", "name": "Poção de Vida", "quantity": 1200,
                             "stackable": true, "icon": "/game-assets/items/pocao_vida.webp"},
                            {"id": "b2", "baseId": "espada_curta", "name": "Espada Curta", "quantity": 1,
                             "icon": "/game-assets/items/espada_curta.webp"}])")));
  ASSERT_TRUE(NativeTrade::window);
  const auto& cells = NativeTrade::window->theirsCells;
  EXPECT_EQ(cells[0]->tail->text.toString(), "\u00D7" + activity->i18n->integer(1200));
  // The check above follows the translator's grouping, while this one pins the result for
  // Brazilian Portuguese, where 1200 is written with a dot.
  EXPECT_EQ(cells[0]->tail->text.toString(), "\u00D71.200");
  EXPECT_EQ(cells[1]->tail->getVisibility(), View::GONE);
  EXPECT_EQ(cells[1]->icon->contentDescription, "Espada Curta");
  EXPECT_FLOAT_EQ(cells[0]->slot->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(cells[2]->slot->getAlpha(), 0.55f);
}

TEST_F(NativeTradeTest, AFocusedGoldInputIsNeverOverwritten) {
  handOut(snapshot(open("t1", "[]", 7)));
  ASSERT_TRUE(NativeTrade::window);
  const auto gold = NativeTrade::window->gold;
  EXPECT_EQ(gold->text.toString(), "7");
  gold->requestFocus();
  ASSERT_TRUE(gold->isFocused());
  gold->setText("12");
  // Going from 7 to 9 is a real change that would rewrite an idle field; the focus is what keeps
  // the typed 12.
  handOut(snapshot(open("t1", "[]", 9)));
  EXPECT_EQ(gold->text.toString(), "12");
}

TEST_F(NativeTradeTest, LeadingZerosOfTheShownGoldSendNothing) {
  handOut(snapshot(open("t1", "[]", 7)));
  ASSERT_TRUE(NativeTrade::window);
  const auto gold = NativeTrade::window->gold;
  gold->requestFocus();
  gold->setText("007");
  // Moving the focus to the root ends the edit. 007 is read as the number 7, which the offer
  // already holds, so no command goes out and the field is rewritten as 7.
  NativeTrade::window->window->root->requestFocus();
  settle();
  EXPECT_FALSE(NativeTrade::pending);
  EXPECT_EQ(gold->text.toString(), "7");
}

TEST_F(NativeTradeTest, NothingIsSentWithoutAWindowOrAChange) {
  EXPECT_FALSE(NativeTrade::send(activity.get(), TradeModel::offer(droid::JSONArray(), 1)));
  handOut(snapshot(open("t1", "[]", 7)));
  // The same empty list and the same 7 coins as on the table, so send returns false and leaves no
  // pending offer.
  EXPECT_FALSE(NativeTrade::send(activity.get(), TradeModel::offer(droid::JSONArray(), 7)));
  EXPECT_FALSE(NativeTrade::pending);
}

// The refresh's no-change test compares the trade and the pending offer by
// identity: a delta that leaves them alone must keep their handles.
TEST(TradeState, ADeltaWithoutTradeOrInventoryKeepsTheirHandles) {
  JSONObject state(R"({"time": 1, "trade": {"id": "t1", "state": "open"},
                       "player": {"gold": 5, "inventory": [{"id": "a", "quantity": 1}]}})");
  const JSONObject trade = state.optJSONObject("trade");
  const droid::JSONArray inventory = state.optJSONObject("player").optJSONArray("inventory");
  // The delta's player holds only gold, so it has to be merged into the existing player; replacing
  // that object would lose the inventory.
  Protocol2::applyDelta(state, JSONObject(R"({"time": 2, "player": {"gold": 6}})"));
  EXPECT_EQ(state.optJSONObject("trade").identity(), trade.identity());
  // The same array: what is put into the old handle shows in the new state.
  droid::JSONArray(inventory).put(JSONObject());
  // The item from the start and the one put in through the old handle make 2; a copied array would
  // still have 1.
  EXPECT_EQ(state.optJSONObject("player").optJSONArray("inventory").length(), 2);
  EXPECT_EQ(state.optJSONObject("player").optLong("gold", 0), 6);
  // A trade that ended arrives as null and reads as no trade.
  Protocol2::applyDelta(state, JSONObject(R"({"trade": null})"));
  EXPECT_EQ(TradeModel::phase(Json::object(state, "trade")), "none");
}

TEST_F(NativeTradeTest, TheActivityLetsGoOfTheWindowWhenItEnds) {
  handOut(snapshot(open()));
  activity->closeDialog();
  settle();
  // Closing the window leaves the trade; the end of the activity does not.
  ASSERT_TRUE(NativeTrade::window);
  // NativeTrade holds the window outside the activity, so the end of the activity has to drop it,
  // or the window would outlast the activity it was built on.
  release();
  EXPECT_FALSE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::tradeId, "");
}

// Records what the windows send instead of sending it.
class RecordingSender : public ActionSender {
 public:
  // The runnables are dropped and never run, so a test cannot wait for an answer through them. The
  // returned number counts from 1, and clearing sent starts it over.
  int actionAfter(const std::string& type, JSONObject body, droid::Runnable,
                  droid::Runnable) override {
    // The body is turned into text at once, so later changes to the object do not alter the
    // record; an empty body reads {}.
    sent.emplace_back(type, body.toString());
    return static_cast<int>(sent.size());
  }
  void action(const std::string& type, JSONObject body) override {
    actionAfter(type, std::move(body), droid::Runnable(), droid::Runnable());
  }
  std::vector<std::pair<std::string, std::string>> sent;
};

class RecordingActivity : public MainActivity {
 public:
  using MainActivity::MainActivity;
  // What the windows send goes through the activity's sender, so replacing it here catches their
  // commands without changing the windows.
  ActionSender& actions() override { return recorder; }
  RecordingSender recorder;
};

// Swaps in the recording activity by overriding make, so the fixture's hand-outs and the windows
// run as in the other tests and only the sending differs.
class TradeActionsTest : public test::TradeTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    auto made = std::make_shared<RecordingActivity>(std::move(setup));
    // A plain pointer beside the returned owner, good only for as long as the activity is kept
    // alive.
    recording = made.get();
    return made;
  }
  std::vector<std::pair<std::string, std::string>>& sent() { return recording->recorder.sent; }
  // A press and release at the centre of the view, through the host.
  void tap(droid::View* view) {
    // ASSERT leaves tap alone and not the test that called it, so for a missing view the failure
    // is recorded here and the test goes on without a press.
    ASSERT_TRUE(view);
    int at[2];
    // The press is sent to the host at screen coordinates and not to the view itself, so another
    // view lying above that point can take it, as with a real press.
    view->getLocationOnScreen(at);
    const float x = static_cast<float>(at[0] + view->getWidth() / 2);
    const float y = static_cast<float>(at[1] + view->getHeight() / 2);
    auto down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, x, y, 1);
    host->dispatchMotion(down);
    auto up = droid::test::mouse(droid::MotionEvent::ACTION_UP, x, y, 0);
    host->dispatchMotion(up);
  }
  void back() {
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent key(action, droid::KeyEvent::KEYCODE_BACK);
      host->dispatchKey(key);
    }
  }
  // Installs the reference layout with the window plate of one orientation
  // at the given size.
  void plate(const char* orientation, int width, int height) {
    // Only the size of one plate is replaced and the rest of the layout stays as read, so a
    // mismatch can be traced to that size.
    JSONObject layout(
        droid::Files::readString(droid::File(
            ORVEK_SOURCE_DIR "/tests/server/world/generated/game-assets/reference-ui-cartoon/"
                             "layout.json")));
    droid::JSONArray size;
    size.put(width);
    size.put(height);
    layout.optJSONObject("window").optJSONObject(orientation).put("size", size);
    const std::string text = layout.toString();
    store.put(ReferenceWindow::KIT + "layout.json", std::vector<uint8_t>(text.begin(), text.end()));
    activity->updater = store.install();
  }
  // How many failures the activity's log holds with the text.
  int recorded(const std::string& text) { return test::recordedFailures(*activity, text); }

  RecordingActivity* recording = nullptr;
};

constexpr const char* kMismatch = "Trade layout does not match the window plate";

TEST_F(TradeActionsTest, APlateOfAnotherSizeShowsNothingSendsNothingAndIsRecorded) {
  // Each case is one pixel off the matching plate of 1672 by 941, once in width and once in
  // height, so both have to be compared exactly.
  struct Case {
    int width;
    int height;
  } cases[] = {{1673, 941}, {1672, 940}};
  int failures = 0;
  for (const Case& c : cases) {
    plate("landscape", c.width, c.height);
    handOut(snapshot(open()));
    ++failures;
    // The count covers the whole log, so it is 1 after the first case and 2 after the second. It
    // is polled because the record may come after the hand-out has returned.
    EXPECT_TRUE(waitFor([&] { return recorded(kMismatch) == failures; }, 5000))
        << c.width << "x" << c.height;
    EXPECT_FALSE(NativeTrade::window);
    EXPECT_FALSE(activity->openDialog);
    EXPECT_EQ(activity->windowKey, "");
    EXPECT_TRUE(sent().empty());
  }
  // The failure is the state step's own: recorded as the game's, by its class.
  const std::vector<JSONObject> log =
      FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().optString("stage"), "game");
  EXPECT_NE(log.back().optString("error").find("IllegalStateException"), std::string::npos);
  EXPECT_EQ(log.back().optString("message"), kMismatch);

  // A rebuild that fails leaves the window it would have replaced.
  plate("landscape", 1672, 941);
  handOut(snapshot(R"({"id": "t1", "state": "waiting", "partner": {"name": "Bruna"}})"));
  const auto waiting = NativeTrade::window;
  ASSERT_TRUE(waiting);
  plate("landscape", 1600, 941);
  // The open phase needs another board, so this hand-out tries to build one and fails on the plate
  // 1600 wide. The waiting window can stay current only if the new board is finished before the
  // old one is let go.
  handOut(snapshot(open()));
  EXPECT_TRUE(waitFor([&] { return recorded(kMismatch) == failures + 1; }, 5000));
  EXPECT_EQ(NativeTrade::window, waiting);
  EXPECT_EQ(waiting->phase, "waiting");
  EXPECT_TRUE(NativeTrade::showing(activity.get()));
  EXPECT_TRUE(sent().empty());
}

TEST_F(TradeActionsTest, TheCloseAreaAndBackTellTheServerOnceAndLeaveTheWindow) {
  // Leaving an invitation declines it, while leaving a waiting or an open trade cancels it. The
  // close area and the back key have to give the same command. A null trade means the fixture's
  // open one.
  struct Case {
    const char* trade;
    const char* phase;
    const char* action;
  } cases[] = {
      {R"({"id": "t1", "state": "invited", "partner": {"name": "Bruna"}})", "invited",
       "tradeDecline"},
      {R"({"id": "t1", "state": "waiting", "partner": {"name": "Bruna"}})", "waiting",
       "tradeCancel"},
      {nullptr, "open", "tradeCancel"},
  };
  for (const Case& c : cases) {
    for (const bool viaBack : {false, true}) {
      handOut(snapshot(c.trade ? std::string(c.trade) : open()));
      ASSERT_TRUE(NativeTrade::showing(activity.get())) << c.phase;
      ASSERT_EQ(NativeTrade::window->phase, c.phase);
      // Drops what earlier rounds recorded, so the exact comparison below also proves that the
      // command went out just once.
      sent().clear();
      // The close area as the player sees it: the trade's own lies above it.
      if (viaBack) {
        back();
      } else {
        tap(named(t("main.window.close")));
      }
      settle();
      EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{{c.action, "{}"}}))
          << c.phase << (viaBack ? " back" : " close");
      // The server's next state decides; the window stays until then.
      EXPECT_TRUE(NativeTrade::showing(activity.get())) << c.phase;
    }
  }
}

}  // namespace
}  // namespace orvek
