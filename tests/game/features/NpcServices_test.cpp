// The service characters' windows on the real activity: the frame they
// share, the bank's coin fields and what they send, the monk's blessings
// and their refresh in place, and the travel master's grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeGenesis.h"
#include "game/features/NpcWindow.h"
#include "game/features/npc_fixture.h"
#include "game/net/Wire.h"
#include "game/session/GameState.h"
#include "game/support/hostile.h"
#include "game/trade/MoneyView.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Builds the interactions a server would send for a bank and a monk, and finds the views of the
// opened window by their tags. The window checks below depend on these tags staying as they are.
class NpcServices : public test::NpcTest {
 protected:
  // The extra text is spliced in as raw JSON members after a comma, so it has to be given without
  // braces or a leading comma. The balance of 777 is what a test expects wherever nothing
  // overrides it.
  static JSONObject bankOf(const std::string& extra = "") {
    return JSONObject(R"({"entityId": "npc-banco", "role": "bank", "balance": 777)" +
                      (extra.empty() ? "" : ", " + extra) + "}");
  }
  // The blessings are a raw JSON array and the extra text raw members, as for the bank. Tests that
  // need a huge list pass "[]" and put their own array over it.
  static JSONObject monk(const std::string& blessings, const std::string& extra = "") {
    return JSONObject(R"({"entityId": "npc-monge", "role": "blessings", "gold": 100,
        "blessingCount": 1, "reductionPercent": 8, "blessings": )" +
                      blessings + (extra.empty() ? "" : ", " + extra) + "}");
  }
  // The two entries are opposites: the first has a price and can be bought, the second is owned
  // and has no price at all, so one list covers both states of the button and the missing price.
  static constexpr const char* kTwo =
      R"([{"id": 1, "name": "Luz", "price": 500, "owned": false},
          {"id": 2, "name": "Sombra", "owned": true}])";
  // The greeting sits in a column of texts and that column in the head, hence two parents up. The
  // result is null when no greeting is shown or when that grandparent is no LinearLayout, and a
  // new level of nesting in the frame would have to be followed here.
  droid::LinearLayout* headOf() {
    droid::View* greeting = view("npc.greeting");
    return greeting ? dynamic_cast<droid::LinearLayout*>(greeting->getParent()->getParent())
                    : nullptr;
  }
  // A cast of null gives null, so a tag that is absent and a tag on another kind of view both come
  // back as null.
  droid::Button* button(const std::string& tag) { return dynamic_cast<droid::Button*>(view(tag)); }
  droid::EditText* field(const std::string& coin) {
    return dynamic_cast<droid::EditText*>(view("bank.coin." + coin));
  }
};

// --- The frame --------------------------------------------------------------------------

TEST_F(NpcServices, ThePortraitIsTheCharactersByIdElseByRole) {
  // The first row has an id of its own, the second an unknown id that falls back to its role, and
  // the third neither a known id nor a known role, so it gets no portrait.
  struct Case {
    const char* entityId;
    const char* role;
    bool portrait;
  } cases[] = {{"npc-viagem", "travel", true},
               {"npc-unknown", "travel", true},
               {"npc-unknown", "smith", false}};
  for (const Case& c : cases) {
    JSONObject interaction(R"({"destinations": []})");
    interaction.put("entityId", c.entityId);
    interaction.put("role", c.role);
    NpcWindow::travel(activity.get(), interaction);
    settle();
    droid::LinearLayout* head = headOf();
    ASSERT_TRUE(head) << c.entityId;
    // A portrait, where there is one, is the head's first child; without it that place is taken by
    // the column of texts, which is no ImageView and makes the cast null.
    EXPECT_EQ(dynamic_cast<droid::ImageView*>(head->getChildAt(0)) != nullptr, c.portrait)
        << c.entityId << " " << c.role;
    // Without a portrait the text starts at the card's padding.
    const auto params = std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(
        view("npc.greeting")->getParent()->getLayoutParams());
    EXPECT_EQ(params->leftMargin, c.portrait ? activity->cartoon()->u(14) : 0) << c.entityId;
  }
}

TEST_F(NpcServices, AnEmptyIdOrRoleMatchesNoEntryThatLacksIt) {
  JSONObject catalog = activity->catalog;
  // The only entry has neither field. Read with an empty default, both would equal the empty id
  // and role asked for, and this entry would wrongly be found; an empty object is the answer
  // wanted.
  catalog.put("npcs", droid::JSONArray(R"([{"name": "no id, no role"}])"));
  activity->catalog = catalog;
  EXPECT_EQ(
      NpcWindow::person(activity.get(), JSONObject(R"({"entityId": "", "role": ""})")).length(), 0);
  EXPECT_EQ(NpcWindow::person(activity.get(), JSONObject("{}")).length(), 0);
}

TEST_F(NpcServices, ServiceGreetingAndCaptionTexts) {
  EXPECT_EQ(NpcWindow::service(activity.get(), "bank"), activity->t("npc.service.bank"));
  // A role without a text of its own gets the general one instead of an empty line or a bare key.
  EXPECT_EQ(NpcWindow::service(activity.get(), "smith"), activity->t("npc.service.other"));
  // An empty text counts as no text, so the stock greeting replaces it.
  EXPECT_EQ(NpcWindow::greeting(activity.get(), JSONObject(R"({"text": ""})")),
            activity->t("npc.greeting"));
  EXPECT_EQ(NpcWindow::greeting(activity.get(), JSONObject(R"({"text": "Oi"})")), "Oi");
  // An empty second line adds no view at all, so it takes up no height under the title.
  EXPECT_EQ(NpcWindow::caption(activity.get(), "Title", "")->getChildCount(), 1);
  EXPECT_EQ(NpcWindow::caption(activity.get(), "Title", "Second")->getChildCount(), 2);
}

TEST_F(NpcServices, AMillionCharacterGreetingOrBodyIsLaidOutCut) {
  // A greeting of the service frame and a conversation's body, each a
  // million characters with a pair of surrogates at the cut: each opens
  // its window with the text cut to what it shows, no pair split.
  const auto huge = [](int cutAt) {
    std::string text(static_cast<size_t>(cutAt - 1), 'a');
    // This character is one code point but two UTF-16 units. With a cut at 10 units there are 9
    // letters before it, its first half would be unit 10 and its second unit 11, so a plain cut
    // would keep half of it; the right result is the 9 letters alone.
    text += "\U0001F600";
    // The letters before, the one wide character and these letters add up to exactly 1,000,000
    // characters: cutAt - 1, plus 1, plus 1,000,000 - cutAt.
    return text + std::string(1000000 - static_cast<size_t>(cutAt), 'b');
  };
  struct Case {
    const char* tag;
    int units;
  } cases[] = {{"npc.greeting", NpcWindow::kGreetingUnits},
               {"genesis.body", plaintext::kTextUnits}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The window of the round before is closed and settled first, so that each text meets a newly
    // built window and not a refresh.
    activity->closeDialog();
    settle();
    const std::string text = huge(c.units);
    // The two texts have different ways in: the greeting comes with an interaction, while the
    // conversation's body is handed straight to the genesis feature, which is why that branch
    // settles by itself.
    if (std::string(c.tag) == "npc.greeting") {
      JSONObject bank = bankOf();
      bank.put("text", text);
      open(bank);
      ASSERT_EQ(activity->windowKey, "bank");
    } else {
      MainActivityProbe::genesis(*activity)->genesisWindow(
          Json::obj("source", "npc-banco", "body", text));
      settle();
      ASSERT_EQ(activity->windowKey, "genesis");
    }
    auto* shown = dynamic_cast<droid::TextView*>(view(c.tag));
    ASSERT_NE(shown, nullptr);
    const std::string laid = shown->text.toString();
    // The length is counted in UTF-16 units, the same measure as the limit. It is one below the
    // limit because the whole pair is dropped.
    EXPECT_EQ(droid::jstr::length(laid), c.units - 1);
    EXPECT_EQ(laid, std::string(static_cast<size_t>(c.units - 1), 'a'));
    // A text cut correctly but given no height would not be visible, so the layout is checked too.
    EXPECT_GT(shown->getHeight(), 0);
  }
}

TEST_F(NpcServices, AMegabyteNameTitlesEachServiceWindowCut) {
  // Each service character's window, and a food merchant's, titled by a
  // name a megabyte long: it opens with the name cut to a line.
  const std::string huge(1 << 20, 'N');
  const JSONObject cases[] = {
      bankOf(), monk(kTwo), JSONObject(R"({"entityId": "npc-viagem", "role": "travel",
          "destinations": [{"id": 1, "name": "Porto", "price": 10}]})"),
      JSONObject(R"({"entityId": "npc-arena", "role": "arena", "arena": {"queue": 0}})"),
      merchant("npc-food", "food", {"pocao_vida"})};
  for (const JSONObject& interaction : cases) {
    SCOPED_TRACE(interaction.optString("role"));
    activity->closeDialog();
    settle();
    // The name goes into a copy, so the listed case itself stays without one.
    JSONObject named = Json::copy(interaction);
    named.put("name", huge);
    open(named);
    ASSERT_FALSE(activity->windowKey.empty());
    bool titled = false;
    walk(root(), [&](droid::View* each) {
      if (auto* t = dynamic_cast<droid::TextView*>(each)) {
        const std::string text = t->text.toString();
        // The bound holds for every text view of the window, not just the title, so the long name
        // cannot slip through whole in some other label. The name is plain ASCII, so bytes and
        // characters agree.
        EXPECT_LE(text.size(), 256u);
        // Eight letters are enough to recognise the title while leaving open where exactly the cut
        // falls and what follows it.
        titled = titled || text.rfind("NNNNNNNN", 0) == 0;
      }
    });
    EXPECT_TRUE(titled);
  }
}

TEST_F(NpcServices, AnyGenesisSourceValueShowsTheTalkButtonAboveTheIntro) {
  const CartoonSkin& skin = *activity->cartoon();
  for (const char* document :
       {R"({"genesisSources": {"npc-banco": false}})", R"({"genesisSources": {}})"}) {
    activity->worldDocument = JSONObject(document);
    auto body = NpcWindow::body(activity.get(), bankOf(), "Bank", "Hi", false);
    // What counts is that the character's id is a key of the sources: even the value false brings
    // the button, while an empty object does not.
    const bool talk = std::string(document).find("false") != std::string::npos;
    ASSERT_EQ(body->getChildCount(), talk ? 2 : 1) << document;
    EXPECT_EQ(body->findViewWithTag(droid::Obj(std::string("npc.talk"))) != nullptr, talk);
    // The intro is the last child in both cases. It keeps 14 units of distance only when the talk
    // button stands above it; alone it starts at the top of the body.
    const auto params = std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(
        body->getChildAt(body->getChildCount() - 1)->getLayoutParams());
    EXPECT_EQ(params->topMargin, talk ? skin.u(14) : 0) << document;
  }
}

// --- The bank ---------------------------------------------------------------------------

TEST_F(NpcServices, TheBankSendsTheFieldsAsOneAmountOrRefusesIt) {
  test::WorldSession world;
  activity->socket = world.socket;
  // In the world notices queue as feedback.
  enterWorld();
  open(bankOf());
  ASSERT_EQ(activity->windowKey, "bank");
  // The fields add up to one amount in copper: a ruby is 1,000,000, and 1 silver with 100 copper
  // gives 100 + 100 = 200, so a copper field may exceed what one silver is worth. Spaces around a
  // number are accepted. Refused are four empty fields, a letter, a number beyond
  // 9223372036854775807, and fields that each fit but whose sum in copper overflows; the largest
  // 64-bit amount itself still goes through.
  struct Case {
    std::vector<std::string> fields;  // ruby, gold, silver, copper
    long long amount;                 // -1: refused
  } cases[] = {
      {{"", "", "", ""}, -1},
      {{"1", "", "", ""}, 1000000},
      {{"", "", "", " 5 "}, 5},
      {{"", "", "1", "100"}, 200},
      {{"", "", "", "9999999999999999999"}, -1},
      {{"1", "1000000000000000000", "", ""}, -1},
      {{"", "", "", "9223372036854775807"}, 9223372036854775807LL},
      {{"", "x", "", ""}, -1},
  };
  for (const Case& c : cases) {
    // All four fields are written for every case, so nothing typed for the case before can add to
    // this amount.
    for (size_t i = 0; i < 4; ++i) field(TradePresentation::COINS[i])->setText(c.fields[i]);
    // The notice is read after the click in both outcomes: a refusal must send nothing and say
    // why, and an accepted amount must send one message and say nothing.
    const JSONObject sent = sentBy(world, [&] { button("bank.deposit")->performClick(); });
    const std::string shown = notice();
    if (c.amount < 0) {
      EXPECT_FALSE(sent) << c.fields[3];
      EXPECT_EQ(shown, "error:" + activity->t("main.bank.coins")) << c.fields[3];
      continue;
    }
    ASSERT_TRUE(sent) << c.amount;
    EXPECT_EQ(sent.optString("type"), "bank");
    EXPECT_EQ(sent.optString("entityId"), "npc-banco");
    EXPECT_EQ(sent.optString("operation"), "deposit");
    EXPECT_EQ(sent.optLong("amount", 0), c.amount);
    EXPECT_EQ(shown, "");
  }
  for (size_t i = 0; i < 4; ++i) field(TradePresentation::COINS[i])->setText(i == 3 ? "5" : "");
  // Withdrawing reads the same four fields as depositing, and only the operation in the message
  // tells the two apart.
  const JSONObject withdraw = sentBy(world, [&] { button("bank.withdraw")->performClick(); });
  ASSERT_TRUE(withdraw);
  EXPECT_EQ(withdraw.optString("operation"), "withdraw");
  EXPECT_EQ(withdraw.optLong("amount", 0), 5);
  EXPECT_EQ(field("copper")->text.toString(), "5") << "the fields are not cleared";
  // The activity lets go of the socket before the world session, a local of this test, is
  // destroyed.
  activity->socket.reset();
}

TEST_F(NpcServices, TypedCoinsSurviveARenderAndTheBalanceFallsBackToTheInteraction) {
  open(bankOf());
  field("silver")->setText("12");
  field("copper")->setText("3");
  // Rendering builds the views again from what the shop has stored, so the typed text survives
  // only if it was stored while it was typed.
  shops().renderShop();
  settle();
  EXPECT_EQ(field("silver")->text.toString(), "12");
  EXPECT_EQ(field("copper")->text.toString(), "3");
  EXPECT_EQ(field("ruby")->text.toString(), "");
  // No player "bank": the interaction's balance; with one, the player's.
  EXPECT_EQ(texts(view("bank.balance")), coins(777));
  // From here the player has a bank of their own: 4200 takes the place of the interaction's 777,
  // and the wallet follows the player's gold of 5.
  activity->snapshot = JSONObject(R"({"player": {"gold": 5, "bank": 4200}})");
  shops().renderShop();
  settle();
  EXPECT_EQ(texts(view("bank.balance")), coins(4200));
  EXPECT_EQ(texts(view("npc.wallet")), coins(5));
}

TEST_F(NpcServices, AnEmptyDepotStillShowsItsCardUsedBeforeLimit) {
  open(bankOf());
  const std::string summary = activity->t("main.depot.summary", "1,234", "2,000");
  // Without any depot members the window has no depot card, which shows that the texts found below
  // come from the second interaction and not from the frame.
  EXPECT_FALSE(hasText(summary));
  // The list is empty but present, and that is enough for the card. Used and limit differ, so
  // swapping them in the summary would be noticed.
  open(bankOf(R"("depot": [], "depotUsed": 1234, "depotLimit": 2000)"));
  EXPECT_TRUE(hasText(summary));
  EXPECT_TRUE(hasText(activity->t("npc.depot")));
}

TEST_F(NpcServices, HostileBankAndDepotNumbersOpenTheWindow) {
  // What each hostile number reads as: an amount of coins is never below
  // none, a count is held at the ends of the 64-bit range (and shown as
  // none or more), a text is none.
  const std::map<std::string, std::pair<long long, long long>> reads = {
      {"1e300", {LLONG_MAX, LLONG_MAX}},
      {"-1e300", {0, LLONG_MIN}},
      {"2^63-1", {LLONG_MAX, LLONG_MAX}},
      {"-2^63", {0, LLONG_MIN}},
      {"NaN", {0, 0}},
      {"text", {0, 0}}};
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    // A hostile number without a row in the table makes this lookup throw, so a value added to the
    // shared list needs its two readings written down here as well.
    const auto [amount, count] = reads.at(hostile.name);
    for (const std::string key : {"balance", "bank", "gold", "depotUsed", "depotLimit"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      activity->closeDialog();
      settle();
      JSONObject bank = bankOf(R"("depot": [], "depotUsed": 1, "depotLimit": 2)");
      JSONObject player = Json::obj("gold", 5);
      // Bank and gold belong to the player, the other three to the interaction. A value that could
      // not be put in place is passed over, as there is then nothing hostile to open.
      if (!test::put(key == "bank" || key == "gold" ? player : bank, key, hostile.value)) continue;
      activity->snapshot = Json::obj("player", player);
      open(bank);
      ASSERT_EQ(activity->windowKey, "bank");
      // With a hostile "bank" the player's value is shown, with a hostile "balance" the
      // interaction's, since the player then has no bank; for the other three keys the balance
      // stays 777.
      EXPECT_EQ(texts(view("bank.balance")),
                coins(key == "balance" || key == "bank" ? amount : 777));
      // The coins held as every window shows them: at most nine digits.
      EXPECT_EQ(texts(view("npc.wallet")),
                coins(key == "gold" ? std::min(amount, 999999999LL) : 5));
      // The cells in use are shown as none or more and at most the depot's
      // cells, which are none to nine digits.
      const auto read = [&](const char* name, long long given) {
        // Only the field under test reads as the hostile count; the other keeps its ordinary
        // value. A count of LLONG_MIN becomes 0 and one of LLONG_MAX becomes 999,999,999.
        return std::clamp(key == name ? count : given, 0LL, 999999999LL);
      };
      const long long limit = read("depotLimit", 2);
      // The used cells are capped by the limit after both are clamped: a used count of 1e300 with
      // a limit of 2 shows as 2 of 2, and a limit of -1e300 shows as 0 of 0.
      EXPECT_TRUE(hasText(activity->t(
          "main.depot.summary", activity->i18n->integer(std::min(read("depotUsed", 1), limit)),
          activity->i18n->integer(limit))));
    }
  }
}

TEST_F(NpcServices, LongListsAndGreetingsStayInsideAWindowShownAtFullSize) {
  // A greeting of 2,000 characters, 100,000 blessings of long names, 64
  // destinations: each window shows at full size at 1280 x 720 (its list
  // scrolls inside it, its greeting wraps inside its card), as a window of
  // the local world's few rows does.
  const auto scale = [&] {
    std::vector<droid::Rect> damage;
    // The scale is read after a render, so that it belongs to the window as laid out now. If the
    // tree holds no WindowFit, the result stays -1 and the comparison with 1 fails instead of
    // passing unnoticed.
    host->render(damage);
    float found = -1;
    for (auto* fit : allOf<NativeGameplayWindows::WindowFit>(root())) found = fit->scale;
    return found;
  };
  const std::string greeting(2000, 'g');
  droid::JSONArray blessings;
  for (int i = 0; i < 100000; ++i) {
    blessings.put(Json::obj("id", i, "name", std::string(300, 'N'), "price", 5));
  }
  JSONObject monkey = monk("[]");
  monkey.put("blessings", blessings);
  monkey.put("text", greeting);
  droid::JSONArray destinations;
  for (int i = 0; i < 64; ++i) {
    destinations.put(Json::obj("id", "d" + std::to_string(i), "name", "Porto", "price", 5));
  }
  const JSONObject windows[] = {
      bankOf(), monkey,
      Json::obj("entityId", "npc-viagem", "role", "travel", "destinations", destinations)};
  for (JSONObject interaction : windows) {
    SCOPED_TRACE(interaction.optString("role"));
    // The monk already carries the long greeting and the bank gets it here; the travel window goes
    // without, as its load is the 64 destinations.
    if (interaction.optString("role") == "bank") interaction.put("text", greeting);
    activity->closeDialog();
    settle();
    open(interaction);
    ASSERT_TRUE(root());
    EXPECT_EQ(scale(), 1.0f);
    auto* said = dynamic_cast<droid::TextView*>(view("npc.greeting"));
    ASSERT_NE(said, nullptr);
    // The window keeps its size because the greeting is limited to a number of lines, however much
    // text it was given.
    EXPECT_LE(said->getLineCount(), NpcWindow::kGreetingLines);
  }
  // The monk's last card is reached by scrolling the list.
  activity->closeDialog();
  settle();
  open(monkey);
  // The ids start at 0 in this list, so the 32nd and last card built has the id 31.
  droid::View* last = view("blessings.buy.31");
  ASSERT_NE(last, nullptr);
  droid::ViewGroup* up = last->getParent();
  while (up && !dynamic_cast<droid::ScrollView*>(up)) up = up->getParent();
  ASSERT_NE(up, nullptr);
  // A positive direction asks whether there is more below. It must be true while the list is still
  // at its top, or the last card could not be reached.
  EXPECT_TRUE(static_cast<droid::ScrollView*>(up)->canScrollVertically(1));
}

// --- Blessings --------------------------------------------------------------------------

TEST_F(NpcServices, BlessingsShowOwnedDisabledAndAMissingPriceAsZero) {
  open(monk(kTwo));
  ASSERT_EQ(activity->windowKey, "blessings");
  EXPECT_TRUE(button("blessings.buy.1")->isEnabled());
  EXPECT_EQ(button("blessings.buy.1")->text.toString(), activity->t("main.blessings.buy"));
  // An owned blessing keeps its card and its button, but the button is disabled and its caption
  // says that the blessing is active.
  EXPECT_FALSE(button("blessings.buy.2")->isEnabled());
  EXPECT_EQ(button("blessings.buy.2")->text.toString(), activity->t("main.blessings.active"));
  EXPECT_EQ(texts(view("blessings.price.2")), coins(0));
  EXPECT_EQ(texts(view("blessings.price.1")), coins(500));
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("blessings.status"))->text.toString(),
            activity->t("npc.blessings.status", "1", "8"));
}

TEST_F(NpcServices, BuyingOfflineEnablesTheButtonAtOnce) {
  open(monk(kTwo));
  // The test rests on there being no connection. With one, the button could rightly wait for an
  // answer; without one no answer will ever come to enable it again.
  ASSERT_FALSE(activity->socket);
  button("blessings.buy.1")->performClick();
  EXPECT_TRUE(button("blessings.buy.1")->isEnabled());
}

TEST_F(NpcServices, ARefreshChangesOnlyWhatChanged) {
  open(monk(kTwo));
  droid::View* built = root();
  // Held down by hand: a refresh that touched it would enable it again.
  button("blessings.buy.1")->setEnabled(false);
  activity->snapshot = JSONObject(R"({"player": {"gold": 99999}})");
  // Taken after the snapshot has changed but before the refresh, as the text the wallet must still
  // show afterwards.
  const std::string wallet = texts(view("npc.wallet"));
  shops().shop(monk(R"([{"id": 1, "name": "Luz", "price": 500, "owned": false},
                        {"id": 2, "name": "Sombra", "owned": false}])"));
  settle();
  EXPECT_EQ(root(), built) << "refreshed in place";
  EXPECT_TRUE(button("blessings.buy.2")->isEnabled());
  EXPECT_EQ(button("blessings.buy.2")->text.toString(), activity->t("main.blessings.buy"));
  // The first blessing is the same in both lists, so the refresh must leave its button alone, and
  // the state set by hand is still there. The second went from owned to not owned and was updated.
  EXPECT_FALSE(button("blessings.buy.1")->isEnabled());
  // Only the interaction's gold moves the wallet.
  EXPECT_EQ(texts(view("npc.wallet")), wallet);
  JSONObject richer = monk(R"([{"id": 1, "name": "Luz", "price": 500, "owned": false},
                               {"id": 2, "name": "Sombra", "owned": false}])");
  // The snapshot says 99999 and the interaction 250; the wallet shows 250, so in this window the
  // monk's own figure decides.
  richer.put("gold", 250);
  shops().shop(richer);
  settle();
  EXPECT_EQ(texts(view("npc.wallet")), coins(250));
}

TEST_F(NpcServices, AHugeBlessingListShowsItsFirstEntriesBuiltAndRefreshed) {
  droid::JSONArray entries;
  for (int i = 1; i <= 100000; ++i) {
    if (i == 2) entries.put(7);  // not an entry: skipped
    entries.put(Json::obj("id", i, "name", "B" + std::to_string(i), "price", 10));
  }
  JSONObject many = monk("[]");
  many.put("blessings", entries);
  // The same list goes in twice: first to build the window, then into the open one, since the
  // limit has to hold on both paths.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "refreshed" : "built");
    if (pass) {
      shops().shop(many);
    } else {
      open(many);
    }
    settle();
    ASSERT_EQ(activity->windowKey, "blessings");
    EXPECT_TRUE(view("blessings.buy.1"));
    // The stray 7 takes no place among the 32 cards. If it were counted, the first 32 elements
    // would be blessings 1 to 31 and the number, and this button would be missing.
    EXPECT_TRUE(view("blessings.buy.32"));
    EXPECT_FALSE(view("blessings.buy.33"));
  }
}

TEST_F(NpcServices, AHostilePriceOrGoldOpensAndRefreshesTheBlessings) {
  // A blessing's price and the monk's gold, when the window is built and
  // when it is refreshed in place: coins never show below none, and the
  // other blessing keeps its card; nor past the nine digits a window shows.
  const std::map<std::string, long long> reads = {
      {"1e300", 999999999}, {"-1e300", 0}, {"2^63-1", 999999999},
      {"-2^63", 0},         {"NaN", 0},    {"text", 0}};
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const bool refresh : {false, true}) {
      SCOPED_TRACE(std::string(hostile.name) + (refresh ? " on refresh" : " when built"));
      activity->closeDialog();
      settle();
      JSONObject hostileMonk = monk(kTwo);
      // The path reaches into the first element of the array, so the second blessing stays as it
      // was and can show that one bad price does not spoil its neighbour.
      if (!test::putAt(hostileMonk, "blessings.0.price", hostile.value)) continue;
      test::putAt(hostileMonk, "gold", hostile.value);
      open(refresh ? monk(kTwo) : hostileMonk);
      // Opening again for the same monk meets a window that is already there, so the hostile
      // values arrive by way of the refresh.
      if (refresh) open(hostileMonk);
      ASSERT_EQ(activity->windowKey, "blessings");
      const long long amount = reads.at(hostile.name);
      EXPECT_EQ(texts(view("blessings.price.1")), coins(amount));
      EXPECT_EQ(texts(view("blessings.price.2")), coins(0));
      if (refresh) {
        EXPECT_EQ(texts(view("npc.wallet")), coins(amount));
      }
    }
  }
}

TEST_F(NpcServices, ANewReductionOrANewBlessingShowsOnRefresh) {
  open(monk(kTwo));
  droid::View* built = root();
  JSONObject reduced = monk(kTwo);
  // A fraction, so that a status line which turned the percentage into an integer would be caught.
  reduced.put("reductionPercent", 12.5);
  shops().shop(reduced);
  settle();
  EXPECT_EQ(root(), built);
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("blessings.status"))->text.toString(),
            activity->t("npc.blessings.status", "1", activity->i18n->number(12.5)));
  // A blessing the window has no card for: built anew with its card.
  shops().shop(monk(R"([{"id": 1, "name": "Luz", "price": 500},
                        {"id": 2, "name": "Sombra", "owned": true},
                        {"id": 3, "name": "Fogo", "price": 9}])"));
  settle();
  // A refresh can only update cards that exist. Id 3 has none, so leaving the window as built
  // would lose the new blessing.
  ASSERT_TRUE(button("blessings.buy.3"));
  EXPECT_EQ(texts(view("blessings.price.3")), coins(9));
}

TEST_F(NpcServices, AnotherMonkRebuildsAndAMissingReductionShowsNone) {
  open(monk(kTwo));
  droid::View* built = root();
  JSONObject other = monk(kTwo);
  // Only the character's id differs; role and blessings are the same. That alone must bring a new
  // window, or the frame would go on showing the first monk.
  other.put("entityId", "npc-monge-2");
  shops().shop(other);
  settle();
  EXPECT_NE(root(), built);
  ASSERT_TRUE(button("blessings.buy.1"));
  activity->closeDialog();
  settle();
  // A reduction that is missing, or past the ends of a percentage, costs the
  // monk no window: it shows within 0 to 100.
  for (const auto& [given, shown] : {std::pair<const char*, double>{nullptr, 0},
                                     {"1e300", 100},
                                     {"-1e300", 0},
                                     {"\"muita\"", 0}}) {
    SCOPED_TRACE(given ? given : "missing");
    activity->closeDialog();
    settle();
    JSONObject monkey = monk(kTwo);
    // The standard 8 percent is removed first, so that the case without a value really has none
    // and does not fall back on it.
    monkey.remove("reductionPercent");
    if (given)
      monkey.put("reductionPercent", JSONObject(std::string(R"({"v": )") + given + "}").opt("v"));
    // The window was closed just above, so this builds it from the odd value instead of refreshing
    // an earlier one.
    shops().shop(monkey);
    settle();
    ASSERT_EQ(activity->windowKey, "blessings");
    EXPECT_TRUE(hasText(activity->t("npc.blessings.status", activity->i18n->integer(1),
                                    activity->i18n->number(shown))));
  }
}

TEST_F(NpcServices, BlessingsWithMalformedNamesKeepTheirCardsAndShowTheRepair) {
  // Names that end inside a character, a lone continuation byte and overlong
  // forms: given as they are and as the game connection decodes them, every
  // blessing keeps its card and each ill-formed part shows as one "\uFFFD".
  const std::pair<std::string, std::string> names[] = {
      {"B\xC3\xAAn\xC3\xA7\xC3\xA3o\xC3", "B\u00EAn\u00E7\u00E3o\uFFFD"},
      {"\xE2\x82", "\uFFFD"},
      {"Luz\xF0\x9F\x98", "Luz\uFFFD"},
      {"Luz\x80", "Luz\uFFFD"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},
      {"a\xE0\x80\xAF"
       "b",
       "a\uFFFD\uFFFD\uFFFDb"},
      {"Zefira", "Zefira"}};
  // How many marks appear depends on the bytes: E2 82 is the start of one character cut short and
  // gives one mark, while C0 AF and E0 80 AF can start no valid character, so each of their bytes
  // gives its own, two and three marks. The last name is well formed and has to pass unchanged.
  droid::JSONArray entries;
  long long id = 0;
  for (const auto& [sent, shown] : names) {
    entries.put(Json::obj("id", ++id, "name", sent, "price", 5));
  }
  JSONObject given = monk("[]");
  given.put("blessings", entries);
  const std::vector<uint8_t> frame = Wire::frame(16, given);
  // The first six bytes of the frame come before the packed body and are skipped, as unpack takes
  // the body alone.
  const JSONObject decoded = Wire::unpack(std::vector<uint8_t>(frame.begin() + 6, frame.end()));
  for (const JSONObject& interaction : {given, decoded}) {
    SCOPED_TRACE(interaction.identity() == given.identity() ? "given" : "decoded");
    activity->closeDialog();
    settle();
    open(interaction);
    ASSERT_EQ(activity->windowKey, "blessings");
    // The ids are counted again from 1 in the order in which the entries were made, which is how
    // each card finds its expected name.
    id = 0;
    for (const auto& [sent, shown] : names) {
      const std::string key = std::to_string(++id);
      SCOPED_TRACE(key);
      ASSERT_TRUE(button("blessings.buy." + key));
      // The card's title: the name, then the price under it.
      droid::View* title = view("blessings.price." + key)->getParent();
      // The separator after the name belongs to the comparison: without it a name followed by
      // leftover characters would still pass as a match at the start.
      EXPECT_EQ(texts(title).rfind(shown + "|", 0), 0u) << texts(title);
    }
  }
}

// --- Travel -----------------------------------------------------------------------------

TEST_F(NpcServices, AHugeDestinationListShowsItsFirstCellsWithNamesCut) {
  droid::JSONArray destinations;
  destinations.put(Json::obj("id", "d0", "name", "A", "price", 10));
  destinations.put(Json::obj("id", "d1", "name", std::string(1 << 20, 'N')));
  // These entries have only an id, so the window must also cope with cells that lack a name and a
  // price.
  for (int i = 2; i < 100000; ++i) destinations.put(Json::obj("id", "d" + std::to_string(i)));
  open(Json::obj("entityId", "npc-viagem", "role", "travel", "destinations", destinations));
  ASSERT_EQ(activity->windowKey, "travel");
  EXPECT_TRUE(view("travel.d0"));
  // The 64 cells shown are d0 to d63; the first one left out is d64.
  EXPECT_TRUE(view("travel.d63"));
  EXPECT_FALSE(view("travel.d64"));
  // The name of 1,048,576 letters is cut to 64 and an ellipsis marks the cut.
  EXPECT_TRUE(hasText(std::string(64, 'N') + "\u2026"));
}

TEST_F(NpcServices, DestinationsFillRowsOfFourOrTwoWithFillers) {
  const JSONObject five(R"({"entityId": "npc-viagem", "role": "travel", "destinations": [
      {"id": "a", "name": "A", "price": 10}, {"id": "b", "name": "B"}, {"id": "c", "name": "C"},
      {"id": "d", "name": "D"}, {"id": "e", "name": "E"}]})");
  struct Case {
    int width, height;
    // Five destinations in rows of four make 4 + 4, the second row being one cell and three
    // fillers; in rows of two they make 2 + 2 + 2 with a single filler. A square screen counts as
    // landscape and gets rows of four.
    std::vector<int> rows;  // children of each row
  } cases[] = {{1280, 720, {4, 4}}, {720, 720, {4, 4}}, {720, 1280, {2, 2, 2}}};
  for (const Case& c : cases) {
    screen(c.width, c.height);
    open(five);
    ASSERT_EQ(activity->windowKey, "travel");
    auto* firstRow = view("travel.a")->getParent()->getParent();
    auto* body = firstRow->getParent();
    // Other views may stand above the grid in the same body, so rows are counted from the first
    // one on and not from the top.
    const int first = body->indexOfChild(firstRow);
    ASSERT_EQ(body->getChildCount() - first, static_cast<int>(c.rows.size())) << c.height;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      auto* row = dynamic_cast<droid::ViewGroup*>(body->getChildAt(first + static_cast<int>(r)));
      EXPECT_EQ(row->getChildCount(), c.rows[r]) << c.width << "x" << c.height << " row " << r;
    }
    // The last cell and its fillers share the row evenly.
    auto* last = view("travel.e")->getParent();
    auto* lastRow = last->getParent();
    const auto params = std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(
        lastRow->getChildAt(lastRow->getChildCount() - 1)->getLayoutParams());
    // The last child is a filler in all three cases, because five fills neither rows of four nor
    // rows of two. Zero width with a weight of one gives it the same share as a real cell.
    EXPECT_EQ(params->width, 0);
    EXPECT_EQ(params->weight, 1.0f);
    // The last row is as high as its cell, not folded away by its fillers.
    EXPECT_GT(last->getHeight(), activity->cartoon()->u(40)) << c.height;
    EXPECT_EQ(lastRow->getHeight(), last->getHeight()) << c.height;
  }
}

TEST_F(NpcServices, AFreeDestinationShowsTheNoteAndNoPrice) {
  open(JSONObject(R"({"entityId": "npc-viagem", "role": "travel", "destinations": [
      {"id": "zero", "name": "Z", "price": 0}, {"id": "minus", "name": "M", "price": -1},
      {"id": "none", "name": "N"}, {"id": "paid", "name": "P", "price": 250}, 7]})"));
  for (const char* id : {"zero", "minus", "none", "paid"}) {
    auto* go = dynamic_cast<droid::ViewGroup*>(view(std::string("travel.") + id));
    ASSERT_TRUE(go) << id;
    const bool paid = std::string(id) == "paid";
    // A paid destination has its caption and its price on the button, a free one the caption
    // alone. Zero, a negative price and no price all count as free.
    EXPECT_EQ(go->getChildCount(), paid ? 2 : 1) << id;
    EXPECT_EQ(texts(go->getParent()).find(activity->t("npc.travel.free")) != std::string::npos,
              !paid)
        << id;
  }
  EXPECT_EQ(tags("travel.").size(), 4u) << "an entry that is no object is skipped";
}

// A fare keeps its whole size on its go button: beside the caption where it
// fits there, under it where it does not, never shrunk into what is left.
TEST_F(NpcServices, AFareKeepsItsWholeSizeOnItsGoButton) {
  const JSONObject fares(R"({"entityId": "npc-viagem", "role": "travel", "destinations": [
      {"id": "one", "name": "Crypt", "price": 50}, {"id": "two", "name": "Fields", "price": 120},
      {"id": "many", "name": "Far", "price": 1234567}, {"id": "free", "name": "Near"}]})");
  for (const auto& [width, height] : {std::pair{1280, 720}, {1920, 1080}, {720, 1280}}) {
    screen(width, height);
    for (const char* code : {"pt-BR", "en", "es"}) {
      activity->i18n->setLanguage(code);
      open(fares);
      // Worked out again for every screen, because the unit belongs to the skin in use; the text
      // size is expected to be 15 units rounded to whole pixels.
      const float whole = std::round(15 * activity->cartoon()->unit());
      for (const char* id : {"one", "two", "many"}) {
        const std::string where = std::string(code) + " " + std::to_string(width) + " " + id;
        auto* go = dynamic_cast<droid::ViewGroup*>(view(std::string("travel.") + id));
        ASSERT_TRUE(go) << where;
        // The fare is the second child of the button whether it is laid beside the caption or
        // under it, so the same lookup serves both arrangements.
        auto* fare = dynamic_cast<MoneyView*>(go->getChildAt(1));
        ASSERT_TRUE(fare) << where;
        for (int row = 0; row < fare->getChildCount(); ++row) {
          auto* count = dynamic_cast<droid::TextView*>(
              dynamic_cast<droid::ViewGroup*>(fare->getChildAt(row))->getChildAt(1));
          ASSERT_TRUE(count) << where;
          // This is the size the text is drawn with, so shrinking to fit would show here even if
          // the size asked for had stayed the same.
          EXPECT_FLOAT_EQ(count->effectiveTextSize(), whole) << where;
        }
        // Full size alone is not enough: the fare must also end inside the button's padding at the
        // left, the right and the bottom, or it would be cut off.
        EXPECT_GE(fare->getLeft(), go->getPaddingLeft()) << where;
        EXPECT_LE(fare->getRight(), go->getWidth() - go->getPaddingRight()) << where;
        EXPECT_LE(fare->getBottom(), go->getHeight() - go->getPaddingBottom()) << where;
      }
    }
  }
}

TEST_F(NpcServices, TravelSendsTheIdAsTextAndASuccessClosesOnlyItsWindow) {
  test::WorldSession world;
  activity->socket = world.socket;
  activity->snapshot = world.first;
  const JSONObject master(
      R"({"entityId": "npc-viagem", "role": "travel", "destinations": [{"id": 7, "name": "S"}]})");
  open(master);
  JSONObject sent = sentBy(world, [&] { view("travel.7")->performClick(); });
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent.optString("type"), "travel");
  // The id was given as the number 7. The raw text of the message is searched because reading the
  // field as a string could hide whether a number or a text was sent.
  EXPECT_NE(sent.toString().find(R"("destination":"7")"), std::string::npos) << sent.toString();
  EXPECT_EQ(sent.optString("entityId"), "npc-viagem");
  // The probe's number less two is the id of the travel request, which holds only if nothing else
  // is sent between the click and this line.
  const int id = probe() - 2;
  // An error keeps the window.
  handOut(R"({"reply": )" + std::to_string(id) + R"(, "error": "not_enough_gold"})");
  EXPECT_EQ(activity->windowKey, "travel");
  // A success closes it.
  sentBy(world, [&] { view("travel.7")->performClick(); });
  handOut(R"({"reply": )" + std::to_string(probe() - 2) + "}");
  EXPECT_EQ(activity->windowKey, "");
  // A success for a travel window that another has replaced closes nothing.
  open(master);
  sentBy(world, [&] { view("travel.7")->performClick(); });
  // The id is noted while the travel request is still the latest one; the bank then replaces the
  // window, and only after that does the answer arrive. Closing whatever window is open would take
  // the bank away from the player.
  const int late = probe() - 2;
  open(bankOf());
  handOut(R"({"reply": )" + std::to_string(late) + "}");
  EXPECT_EQ(activity->windowKey, "bank");
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
