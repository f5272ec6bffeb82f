// The real-money shop: its prices and titles, which payment addresses open,
// the window from a "list" reply on the real UI host, the service items'
// choices, and the list, create and claim road against the local world.
#include "game/trade/RealmShop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/Http.h"
#include "game/net/NetTestSupport.h"
#include "game/support/content_store.h"
#include "game/support/notices.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Prices come in whole cents and read with a decimal comma and two digits of cents: 1250 gives
// 12,50, and 5 is padded to 0,05 rather than 0,5.
TEST(RealmShopText, PricesInReaisAndTitles) {
  EXPECT_EQ(RealmShop::price(1250), "R$ 12,50");
  EXPECT_EQ(RealmShop::price(0), "R$ 0,00");
  EXPECT_EQ(RealmShop::price(5), "R$ 0,05");
  // The hour is added on an exact match of the use value. The near miss "hunt-tickets" below keeps
  // the bare name, so a prefix comparison would fail here.
  EXPECT_EQ(RealmShop::title(JSONObject(R"({"name": "Ticket", "use": "hunt-ticket"})")),
            "Ticket \u00B7 1 h");
  EXPECT_EQ(RealmShop::title(JSONObject(R"({"name": "Ticket", "use": "hunt-tickets"})")), "Ticket");
}

TEST(RealmShopPayable, HttpsOnAListedHostWithoutUserInformation) {
  const struct {
    std::string url;
    std::string hosts;
    bool opens;
  } cases[] = {
      {"https://127.0.0.1:47210/pay/o1", "127.0.0.1", true},
      {"HTTPS://127.0.0.1:47210/pay/o1", "127.0.0.1", true},
      {"https://PAY.test/x", "127.0.0.1; pay.test", true},
      {"http://127.0.0.1/", "127.0.0.1", false},
      {"https://pay.test/", "127.0.0.1", false},
      {"https://u@127.0.0.1/", "127.0.0.1", false},
      {"https://u:p@127.0.0.1/", "127.0.0.1", false},
      {"https://127.0.0.1.pay.test/", "127.0.0.1", false},
      {"", "127.0.0.1", false},
      {"https://127.0.0.1/pay", "", false},
      {"https://127.0.0.1/pay", ";", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealmShop::payable(c.url, c.hosts), c.opens) << c.url << " / " << c.hosts;
  }
#ifdef ORVEK_LOCAL_WORLD_BUILD
  EXPECT_EQ(BuildInfo::PAYMENT_HOSTS, "127.0.0.1") << "a build for the local world";
#endif
}

// Shared ground for the window tests: offers are put straight into the activity's catalog,
// RealmShop::show is handed a reply as if the server had sent it, and the result is read back from
// the view tree by tag. Pages the shop would open in a browser are collected in opened instead.
class RealmShopTest : public test::ActivityTest {
 protected:
  // The base set-up comes first because the lines after it use the activity and the host.
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    host->setSurfaceSize(1280, 720, 1.0f);
    // The launcher hook lives outside the fixture and captures this, so TearDown has to clear it
    // before the fixture is destroyed.
    droid::detail::setWebLauncherForTesting(
        [this](const std::string& url) { opened.push_back(url); });
  }
  void TearDown() override {
    droid::detail::setWebLauncherForTesting(nullptr);
    // A test may have released the activity itself, as the one about a late reply does, so there
    // may be no dialog owner left to close.
    if (activity) activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }
  void settle() {
    advance(0);
    testing_support::settleFrames(*host);
  }
  // Looks in the open dialog alone and gives null when none is open. A check that a tag is absent
  // would therefore also pass with no window at all, so the tests first assert the window key or a
  // view that must exist.
  droid::View* view(const std::string& tag) {
    if (!activity->openDialog) return nullptr;
    return activity->openDialog->getWindow()->getDecorView()->findViewWithTag(droid::Obj(tag));
  }
  // Four offers, the third a hunting ticket.
  void catalog(int count = 4) {
    // The array taken from the catalog is a handle on the same data, so offers put into it below
    // appear in the catalog without being stored back.
    JSONObject catalog(R"({"items": [], "realmShop": []})");
    droid::JSONArray offers = catalog.optJSONArray("realmShop");
    for (int i = 0; i < count; ++i) {
      JSONObject offer =
          Json::obj("id", "of" + std::to_string(i), "name", "Offer " + std::to_string(i));
      // Offer i costs 1250 * (i + 1) cents: of0 is 1250, of2 is 3750, of3 is 5000. Offer of1 is
      // left without a price so that the missing value is covered too.
      if (i != 1) offer.put("priceCents", 1250 * (i + 1));
      if (i == 2) offer.put("use", "hunt-ticket");
      offers.put(offer);
    }
    activity->catalog = catalog;
  }

  std::vector<std::string> opened;
  // A borrowed pointer; the activity keeps ownership, so it must not be used after the activity is
  // released.
  Merchants* merchants() { return MainActivityProbe::realmShop(*activity).get(); }
};

// Four offers at three to a row make row 0 with of0 to of2 and row 1 with of3 and two fillers.
TEST_F(RealmShopTest, TheWindowLaysOffersInRowsOfThree) {
  catalog();
  // The reply is uneven on purpose: VIP points without a level, a bare number among the orders,
  // which is passed over, and an order for an item the catalog lacks, which still gets its claim
  // button.
  RealmShop::show(merchants(), JSONObject(R"({"vipPoints": 7, "orders": [
    {"id": "o1", "item": "of2"}, 5, {"id": "o2", "item": "nothing"}]})"));
  settle();
  ASSERT_EQ(activity->windowKey, "merchants");
  ASSERT_TRUE(view("realmShop.foreign"));
  EXPECT_FALSE(view("realmShop.level")) << "points without a level";
  EXPECT_FALSE(view("realmShop.skinBoxes")) << "a world without campfires";
  EXPECT_FALSE(view("realmShop.row.2"));
  auto* last = dynamic_cast<droid::LinearLayout*>(view("realmShop.row.1"));
  ASSERT_TRUE(last);
  // The short last row is filled up to three children so that its single card keeps the width of a
  // card in a full row.
  ASSERT_EQ(last->getChildCount(), 3);
  EXPECT_FALSE(dynamic_cast<droid::LinearLayout*>(last->getChildAt(1))) << "an empty cell";
  // A filler must have real width; without this check the equal widths below could hold with all
  // three at zero.
  EXPECT_GT(last->getChildAt(1)->getWidth(), 0);
  EXPECT_EQ(last->getChildAt(0)->getWidth(), last->getChildAt(1)->getWidth());
  EXPECT_EQ(last->getChildAt(1)->getWidth(), last->getChildAt(2)->getWidth());

  auto* first = dynamic_cast<droid::TextView*>(view("realmShop.buy.of0"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text.toString(), "R$ 12,50");
  // An offer without a price is still listed and reads as zero.
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("realmShop.buy.of1"))->text.toString(), "R$ 0,00");
  // The description for accessibility joins title and price: 1250 * 3 = 3750 cents reads as 37,50,
  // and the hour comes from the ticket's use.
  EXPECT_EQ(view("realmShop.buy.of2")->contentDescription, "Offer 2 \u00B7 1 h \u00B7 R$ 37,50");
  // One claim button per order object; an unknown offer leaves the name empty.
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("realmShop.claim.o1"))->text.toString(),
            "Offer 2 \u00B7 " + activity->t("realmShop.claim"));
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("realmShop.claim.o2"))->text.toString(),
            " \u00B7 " + activity->t("realmShop.claim"));

  // A level alone shows the strip with zero points; campfires the box shop.
  activity->worldDocument = JSONObject(R"({"campfires": []})");
  // Shown over the window that is already open, so this also covers the shop rebuilding itself
  // with a new reply and a new world document.
  RealmShop::show(merchants(), JSONObject(R"({"vipLevel": 3})"));
  settle();
  ASSERT_TRUE(view("realmShop.level"));
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("realmShop.level"))->text.toString(),
            activity->t("realmShop.level", "3", "0", "0"));
  ASSERT_TRUE(view("realmShop.skinBoxes"));
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("realmShop.skinBoxes"))->text.toString(),
            droid::jstr::toUpperCase(activity->t("realmShop.skinBoxes")));
}

// Level, points and next points are each held between 0 and 999999999 before they are shown.
// 4294967297 is 2^32 + 1, so keeping its low 32 bits would show 1; the limit shows 999999999
// instead. Negative values, down to -1e300, show as 0, and values in range such as 40 and 100 pass
// unchanged.
TEST_F(RealmShopTest, TheVipLineShowsItsNumbersInRange) {
  catalog();
  const struct {
    const char* reply;
    const char *level, *points, *next;
  } cases[] = {
      // Neither the low 32 bits of a larger number nor past nine digits.
      {R"({"vipLevel": 9223372036854775807, "vipPoints": 2147483647, "vipNextPoints": -5})",
       "999999999", "999999999", "0"},
      {R"({"vipLevel": 1e300, "vipPoints": -1e300, "vipNextPoints": 4294967297})", "999999999", "0",
       "999999999"},
      {R"({"vipLevel": -9223372036854775808, "vipPoints": 40, "vipNextPoints": 100})", "0", "40",
       "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    RealmShop::show(merchants(), JSONObject(c.reply));
    settle();
    ASSERT_TRUE(view("realmShop.level"));
    EXPECT_EQ(dynamic_cast<droid::TextView*>(view("realmShop.level"))->text.toString(),
              activity->t("realmShop.level", c.level, c.points, c.next));
  }
}

// Guards the size of what is laid out: a name of 1048576 letters is cut to 64 and an ellipsis, and
// of 100000 orders the first 64 get a claim button.
TEST_F(RealmShopTest, HugeNamesAreCutAndAHugeOrderListShowsAPageOfClaims) {
  catalog();
  // This is a handle into the activity's catalog, so the new name is what the shop reads when it
  // is shown below.
  JSONObject offer = activity->catalog.optJSONArray("realmShop").optJSONObject(0);
  offer.put("name", std::string(1 << 20, 'N'));
  EXPECT_EQ(RealmShop::title(offer), std::string(64, 'N') + "\u2026");
  droid::JSONArray orders;
  for (int i = 0; i < 100000; ++i) {
    if (i == 1) orders.put(droid::JSONArray());  // not an order: skipped
    // Odd orders point at of0 with the huge name, even ones at of3 with a short one.
    orders.put(Json::obj("id", "o" + std::to_string(i), "item", i % 2 ? "of0" : "of3"));
  }
  RealmShop::show(merchants(), Json::obj("orders", orders));
  settle();
  ASSERT_EQ(activity->windowKey, "merchants");
  // Order o1 is odd, so its button carries the cut name: the limit applies to claim buttons as
  // well as to cards.
  auto* named = dynamic_cast<droid::TextView*>(view("realmShop.claim.o1"));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->text.toString(),
            std::string(64, 'N') + "\u2026 \u00B7 " + activity->t("realmShop.claim"));
  EXPECT_TRUE(view("realmShop.claim.o2"));
  // The stray array sits before o1, which puts o63 at index 64 of the list. It is shown all the
  // same, so the page counts valid orders and not raw entries.
  EXPECT_TRUE(view("realmShop.claim.o63"));
  EXPECT_FALSE(view("realmShop.claim.o64"));
  EXPECT_TRUE(view("realmShop.buy.of3"));
}

// The limit is 96 cards, which is 32 rows of three numbered 0 to 31. An offer whose picture fails
// leaves its cell blank rather than moving the later ones up, and it still uses one of the 96
// places: of1 and of4 are missing, yet of95 is the last card and of96 is left out.
TEST_F(RealmShopTest, AnOfferWhoseIconFailsIsAnEmptyCellAndAHugeCatalogueShowsItsFirstCards) {
  catalog(5000);
  droid::JSONArray offers = activity->catalog.optJSONArray("realmShop");
  // Pictures not in any installed manifest: their icons fail.
  offers.optJSONObject(1).put("icon", "/game-assets/items/missing.webp");
  offers.optJSONObject(4).put("icon", "/game-assets/items/also-missing.webp");
  RealmShop::show(merchants(), JSONObject());
  settle();
  ASSERT_EQ(activity->windowKey, "merchants");
  EXPECT_TRUE(view("realmShop.buy.of0"));
  EXPECT_FALSE(view("realmShop.buy.of1"));
  EXPECT_TRUE(view("realmShop.buy.of2"));
  EXPECT_TRUE(view("realmShop.buy.of3"));
  EXPECT_FALSE(view("realmShop.buy.of4"));
  EXPECT_TRUE(view("realmShop.buy.of5"));
  auto* row = dynamic_cast<droid::LinearLayout*>(view("realmShop.row.0"));
  ASSERT_TRUE(row);
  // The blank for of1 keeps its place in the middle, so of2 stays third in the row.
  EXPECT_EQ(row->getChildCount(), 3);
  EXPECT_FALSE(dynamic_cast<droid::LinearLayout*>(row->getChildAt(1))) << "an empty cell";
  EXPECT_TRUE(view("realmShop.buy.of95"));
  EXPECT_FALSE(view("realmShop.buy.of96"));
  EXPECT_FALSE(view("realmShop.row.32"));
}

// The shop against a scripted web route whose replies drip in for far
// longer than the test.
class SlowRealmShopTest : public RealmShopTest {
 protected:
  // Every request to the shop path meets a reply that takes 60 seconds to arrive, so a claim is
  // sure to be still running when the test closes the window.
  void configure(MainActivity::Setup& setup) override {
    droid::JSONArray shop;
    shop.put(Json::obj("mode", "trickle", "chunk", 100, "interval", 1, "seconds", 60, "body",
                       "{\"paid\":true"));
    JSONObject routes;
    routes.put("/api/game/shop", shop);
    // The server has to be running before the setup is filled in, since its address and its
    // certificate file are read from it.
    server = std::make_unique<test::TestServer>(Json::obj("routes", routes));
    setup.apiBase = server->base();
    setup.trustFile = server->dir.file("ca.pem");
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  // Counts requests to the shop path whatever their operation, over the life of the server.
  // Callers compare with an earlier count instead of expecting a fixed number.
  size_t claims() const {
    size_t count = 0;
    for (const JSONObject& r : server->requests()) count += r.optString("path") == "/api/game/shop";
    return count;
  }

  test::ContentStore store;
  std::unique_ptr<test::TestServer> server;
};

// A claim on its way ends as its window closes, whether the player closes
// it or opens another in its place: its reply never comes to tell anything.
TEST_F(SlowRealmShopTest, AClaimEndsWithTheShopWindow) {
  // Inside the world notices wait in a queue the test can read, so an empty queue later on means
  // that nothing was told.
  enterWorld();
  catalog();
  const struct {
    const char* how;
    std::function<void()> close;
  } cases[] = {
      {"Back",
       [&] {
         // The Back key is sent as a press followed by its release, as a real key would arrive.
         for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
           droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
           host->dispatchKey(event);
         }
       }},
      {"the events log opened", [&] { activity->events(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Both cases share one server, so the claim of the first is still in its list when the second
    // starts.
    const size_t before = claims();
    RealmShop::show(merchants(), JSONObject(R"({"orders": [{"id": "o1", "item": "of0"}]})"));
    settle();
    ASSERT_EQ(activity->windowKey, "merchants");
    view("realmShop.claim.o1")->performClick();
    // The window is closed only once the server has the claim. Closing earlier could end it before
    // it was sent, and the case of a reply under way would go untested.
    ASSERT_TRUE(waitFor([&] { return claims() == before + 1; }));
    c.close();
    advance(0);
    EXPECT_NE(activity->windowKey, "merchants");
    // The wait is limited to far less than the 60 seconds the reply would take, so it succeeds
    // only if closing the window ended the request.
    EXPECT_TRUE(repliesTakenIn(5000));
    // Some more turns of the UI give a late notice the chance to show up before the queue is
    // checked.
    for (int i = 0; i < 10; ++i) advance(20);
    EXPECT_EQ(test::takeNotice(*activity), "");
    // The second case leaves the events log open, so the window is closed here before the next
    // round or the end of the test.
    activity->closeDialog();
    advance(0);
  }
  leaveWorld();
}

// Pages of the local world's payment host are payable only in a build for it.
#ifdef ORVEK_LOCAL_WORLD_BUILD
TEST_F(RealmShopTest, APaymentAddressOpensOnceOrIsRefusedWithANotice) {
  const struct {
    std::string reply;
    bool opens;
  } cases[] = {
      {R"({"url": "https://127.0.0.1:47210/pay/o1"})", true},
      {R"({"url": "HTTPS://127.0.0.1:47210/pay/o1"})", true},
      {R"({"url": "http://127.0.0.1/"})", false},
      {R"({"url": "https://pay.test/"})", false},
      {R"({"url": "https://u@127.0.0.1/"})", false},
      {R"({"url": ""})", false},
      {R"({})", false},
  };
  // In the world a notice takes its turn in the feedback queue, where the
  // test reads it.
  enterWorld();
  for (const auto& c : cases) {
    opened.clear();
    // Read and dropped, so that a notice left by an earlier case is not taken for this one's.
    test::takeNotice(*activity);
    RealmShop::pay(activity.get(), JSONObject(c.reply));
    const std::string notice = test::takeNotice(*activity);
    if (c.opens) {
      // The whole list is compared, so the page must open exactly once, and with the address as
      // the reply wrote it: the upper-case scheme is accepted but not rewritten.
      EXPECT_EQ(opened, std::vector<std::string>{JSONObject(c.reply).optString("url")}) << c.reply;
      EXPECT_EQ(notice, "") << c.reply;
    } else {
      // A refusal must do both: open nothing and say so. A reply without a url is treated like an
      // empty one.
      EXPECT_TRUE(opened.empty()) << c.reply;
      EXPECT_NE(notice.find(activity->t("realmShop.badLink")), std::string::npos)
          << c.reply << ": " << notice;
    }
  }
  leaveWorld();
}
#endif

// Runs the shop's requests against a local world server over a signed-in client. The tests judge
// the outcome from two sides: the window and notices on the device, and the request log the world
// keeps.
class RealmShopLocalWorld : public RealmShopTest {
 protected:
  // The offers' pictures as the local world serves them.
  void configure(MainActivity::Setup& setup) override {
    // Without these pictures the offers' icons would fail, their cells would stay blank and there
    // would be no buy buttons to click.
    store.putWorldArt({"items"});
    setup.updater = store.install();
  }
  void SetUp() override {
    RealmShopTest::SetUp();
    session = std::make_unique<test::WorldSession>();
    // A client of its own (the game connection keeps its client's worker),
    // signed in and in the world, whose failures read in the player's language.
    activity->api = std::make_shared<Api>(session->world.base(), activity->i18n);
    // The order matters: signing in yields the token, the token is stored on the client, and then
    // the character is started and the world entered.
    const JSONObject signedIn =
        activity->api->call("/api/login", Json::obj("username", "orvek", "password", "orvek123"));
    {
      // The token is shared between threads, hence the lock. It ends with its block so that it is
      // not held across the network call that follows.
      std::lock_guard<std::mutex> lock(activity->api->csrfMutex);
      activity->api->csrfToken = signedIn.getString("csrf");
    }
    activity->api->call("/api/game/start", Json::obj("characterId", "c1"));
    enterWorld(*session);
    // The catalog comes from the local world's own generated file, so the offer ids the window
    // shows are ones that world can sell.
    activity->setCatalog(JSONObject(droid::Files::readString(droid::File(
        std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/catalog.json"))));
  }
  // The activity leaves the world and drops its connection while the server still runs; the
  // session goes last. A test that released the activity skips the first part.
  void TearDown() override {
    if (activity) {
      leaveWorld();
      activity->socket.reset();
    }
    RealmShopTest::TearDown();
    session.reset();
  }
  // The world log's shop requests of the operation.
  std::vector<JSONObject> shopRequests(const std::string& operation) {
    // The log covers the whole session, so the result holds the operation's requests since the
    // start of the test, in the order they were logged.
    std::vector<JSONObject> out;
    for (const JSONObject& e : session->world.log()) {
      if (e.optString("kind") == "http" && e.optString("path") == "/api/game/shop" &&
          e.optString("operation") == operation) {
        out.push_back(e);
      }
    }
    return out;
  }
  // The count is a total since the session began, not a number of new requests: a caller that
  // expects one more has to add it to those already made.
  bool waitForRequests(const std::string& operation, size_t count) {
    return waitFor([&] { return shopRequests(operation).size() >= count; }, 10000);
  }
  void click(const std::string& tag) {
    droid::View* v = view(tag);
    // A fatal assertion in a helper returns from the helper alone; the test is marked as failed
    // but carries on after the call.
    ASSERT_TRUE(v) << tag;
    v->performClick();
  }
  // The answers of the API worker have all come back to the UI thread.
  void drain(const std::string& operation, size_t count) {
    // First the request must have reached the world, then its reply must be taken in, then the
    // window laid out. Waiting for replies before the request is known to be sent could finish too
    // early.
    ASSERT_TRUE(waitForRequests(operation, count)) << operation;
    ASSERT_TRUE(repliesTakenIn()) << operation;
    settle();
  }

  test::ContentStore store;
  std::unique_ptr<test::WorldSession> session;
};

// Pages of the local world's payment host are payable only in a build for it.
#ifdef ORVEK_LOCAL_WORLD_BUILD
TEST_F(RealmShopLocalWorld, AnOrderIsCreatedOnceOpenedPaidAndClaimedOnce) {
  // Opening the shop sends the first list request; the window appears when its reply comes, so the
  // test waits for the key.
  activity->merchants();
  ASSERT_TRUE(waitFor([&] { return activity->windowKey == "merchants"; }, 10000))
      << test::takeNotice(*activity);
  settle();
  ASSERT_TRUE(view("realmShop.buy.hunt-ticket"));
  // A double click makes one order and opens one page.
  click("realmShop.buy.hunt-ticket");
  // This click falls while the first create is still running and must be ignored.
  click("realmShop.buy.hunt-ticket");
  drain("create", 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(shopRequests("create").size(), 1u);
  // Searching backwards from position 0 can match at the start only, so this is a test for the
  // prefix.
  EXPECT_EQ(
      opened[0].rfind("https://127.0.0.1:" + std::to_string(session->world.port) + "/pay/", 0), 0u)
      << opened[0];
  // The page's last path segment is the order id: an address ending in /pay/o1 gives o1, which is
  // also the end of the claim button's tag.
  const std::string order = opened[0].substr(opened[0].rfind('/') + 1);

  // The window lists the new order at once, waiting for its claim, and a
  // notice says what to do.
  drain("list", 2);
  EXPECT_NE(test::takeNotice(*activity).find(activity->t("realmShop.ordered")), std::string::npos);
  ASSERT_TRUE(view("realmShop.claim." + order));
  // The order is not paid yet, so this claim must answer with the pending notice and leave the
  // order open.
  click("realmShop.claim." + order);
  drain("claim", 1);
  EXPECT_NE(test::takeNotice(*activity).find(activity->t("realmShop.pending")), std::string::npos);

  // The stand-in for the browser opens the page, which pays the order.
  HttpURLConnection page(opened[0]);
  // Asking for the response code is what sends the request, and the visit is what marks the order
  // as paid in the local world.
  ASSERT_EQ(page.getResponseCode(), 200);
  page.disconnect();
  click("realmShop.claim." + order);
  click("realmShop.claim." + order);
  drain("claim", 2);
  // The third list of the test: one on opening, one after the order, and this one after delivery,
  // which removes the claim button.
  drain("list", 3);
  EXPECT_EQ(shopRequests("claim").size(), 2u) << "one claim while one runs";
  EXPECT_EQ(activity->windowKey, "merchants");
  EXPECT_FALSE(view("realmShop.claim." + order)) << "delivered";
  size_t paidClaims = 0;
  // The unpaid claim counts too: the world answers it with 200 like the paid one, so the client
  // must tell pending from delivered by the reply's content and not by its status.
  for (const JSONObject& e : shopRequests("claim")) paidClaims += e.optInt("status", 0) == 200;
  EXPECT_EQ(paidClaims, 2u);

  // The window closed while the list that follows an order is on its way
  // stays closed: by the shell, and by Escape, whose dismissal reaches the
  // shell only after the list's reply may have been taken in.
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "the shell");
    const size_t lists = shopRequests("list").size();
    click("realmShop.buy.hunt-ticket");
    // Create requests add up over the test: one from the first part, the second from the round
    // closed by the shell, the third from the Escape round.
    ASSERT_TRUE(waitForRequests("create", byEscape ? 3 : 2));
    ASSERT_TRUE(activity->windows().shows("merchants"));
    if (byEscape) {
      // A reference of its own keeps the dialog alive through its cancelling, during which the
      // activity may let go of its pointer.
      const std::shared_ptr<droid::Dialog> shop = activity->openDialog;
      shop->cancel();
      EXPECT_FALSE(activity->windows().shows("merchants")) << "dismissed, its closing posted";
    } else {
      activity->closeDialog();
    }
    // The list after the order is still requested and answered although the shop is closed; its
    // reply must not open the window again.
    drain("list", lists + 1);
    EXPECT_EQ(activity->windowKey, "");
    EXPECT_FALSE(activity->openDialog) << "the list reopened the shop";
    // The next open shows it again.
    activity->merchants();
    // Closing must not block the shop for good: a new open sends its own list, two more than
    // before the round, and this reply does show the window.
    drain("list", lists + 2);
    ASSERT_TRUE(activity->windows().shows("merchants"));
  }
}
#endif

TEST_F(RealmShopLocalWorld, AFailedRequestShowsTheErrorAndLeavesTheWindow) {
  catalog(1);
  RealmShop::show(merchants(), JSONObject("{}"));
  settle();
  droid::View* before = view("realmShop.buy.of0");
  ASSERT_TRUE(before);
  test::takeNotice(*activity);
  bool settled = false;
  // On a failure the reply callback is skipped, while the last one runs either way, so it marks
  // the end of the request. The world refuses the claim for order o404.
  RealmShop::request(
      merchants(), Json::obj("operation", "claim", "order", "o404"),
      [](const JSONObject&) { ADD_FAILURE() << "no reply on a failure"; },
      droid::Runnable([&settled] { settled = true; }));
  ASSERT_TRUE(waitFor([&] { return settled; }, 10000));
  const std::string notice = test::takeNotice(*activity);
  EXPECT_EQ(notice.rfind("error:", 0), 0u) << notice;
  // The prefix "error:" is six characters long, so anything longer carries a message after it.
  EXPECT_GT(notice.size(), 6u) << "the API's localized text";
  // The same view object as before, not merely the same tag: a failure must leave the window alone
  // and not rebuild it.
  EXPECT_EQ(view("realmShop.buy.of0"), before);
}

TEST_F(RealmShopLocalWorld, AReplyAfterTheActivityIsGoneRunsNothing) {
  bool ran = false;
  RealmShop::request(merchants(), Json::obj("operation", "list"),
                     [&ran](const JSONObject&) { ran = true; });
  // The request reaches the world first: an activity released before its
  // worker sent it takes the request with it.
  ASSERT_TRUE(waitForRequests("list", 1));
  // The callback holds a reference to the local flag, and the activity that would receive the
  // reply is gone from here on.
  release();
  // The main looper is run by hand for at least 200 ms, 20 turns of 10 ms, so that a reply still
  // on its way has time to arrive and be seen to run nothing.
  for (int i = 0; i < 20; ++i) {
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(ran);
}

TEST_F(RealmShopLocalWorld, ServiceItemsAskTheirChoiceAndUseItOnTheReply) {
  const JSONObject player = Json::object(activity->snapshot, "player");
  // Starts as a null object, which tests as false, so the assertion after the loop tells whether
  // the inventory held the item.
  JSONObject service{nullptr};
  for (const JSONObject& row : Json::list(Json::array(player, "inventory"))) {
    if (row.optString("baseId") == "name-change") service = row;
  }
  ASSERT_TRUE(service);
  ASSERT_EQ(service.optString("kind"), "service");
  bool done = false;
  // Using the item sends nothing yet: it opens a dialog for the new name and keeps the completion
  // until the world has answered.
  activity->commands().useItem(service, droid::Runnable([&done] { done = true; }));
  advance(0);
  const auto& windows = host->windows();
  // The prompt is looked up as the topmost window of the host, since it is not found through the
  // shop's tags.
  ASSERT_FALSE(windows.empty());
  auto* field = dynamic_cast<droid::EditText*>(
      host->decorOf(windows.back().get())
          ->findViewWithTag(droid::Obj(std::string("realmShop.newName"))));
  ASSERT_TRUE(field);
  // The blanks around the name must be trimmed before it is sent; the world's log is checked for
  // "Novo Nome" below.
  field->setText("  Novo Nome  ");
  droid::Button* ok = nullptr;
  // The button is found by its caption among all buttons of the dialog.
  for (droid::Button* b :
       testing_support::ViewTree::allOf<droid::Button>(host->decorOf(windows.back().get()))) {
    if (b->text.toString() == "OK") ok = b;
  }
  ASSERT_TRUE(ok);
  ok->performClick();
  ASSERT_TRUE(waitFor(
      [&] {
        // The click returns before the action reaches the world, so the log is polled until a use
        // action turns up.
        for (const JSONObject& e : session->world.log()) {
          if (e.optString("kind") == "action" && e.optString("type") == "use") return true;
        }
        return false;
      },
      10000));
  JSONObject use{nullptr};
  for (const JSONObject& e : session->world.log()) {
    if (e.optString("kind") == "action" && e.optString("type") == "use") use = e;
  }
  const JSONObject body = Json::object(use, "action");
  EXPECT_EQ(body.optString("itemId"), service.optString("id"));
  EXPECT_EQ(body.optString("name"), "Novo Nome");
  EXPECT_EQ(use.optString("result"), "ok");
  // The world's answer, handed out as the connection would: the completion
  // runs on it.
  EXPECT_FALSE(done);
  // The reply is matched to the action by its id and passed in by hand. The flag is still false
  // just before, although the world has already accepted the action: sending alone must not
  // complete it.
  MainActivityProbe::handOut(*activity, session->until([](const JSONObject&) { return true; }),
                             session->reply(use.optInt("id", 0)), 0, 0);
  advance(0);
  EXPECT_TRUE(done) << "the completion runs on the reply";
}

// An item whose baseId is not the name change gets a choice of two instead of a text field. The
// loop takes one choice per round: female first, then male.
TEST_F(RealmShopLocalWorld, AnyOtherServiceAsksForASex) {
  for (int entry : {0, 1}) {
    RealmShop::activate(activity.get(), JSONObject(R"({"id": "i9", "baseId": "sex-change",
      "name": "Sex"})"),
                        droid::Runnable());
    advance(0);
    const auto& windows = host->windows();
    ASSERT_FALSE(windows.empty());
    // The name field must be missing, which tells this dialog from the one for the name change.
    EXPECT_FALSE(host->decorOf(windows.back().get())
                     ->findViewWithTag(droid::Obj(std::string("realmShop.newName"))));
    droid::View* choice = nullptr;
    const std::string wanted = activity->t(entry == 0 ? "realmShop.female" : "realmShop.male");
    for (droid::TextView* t :
         testing_support::ViewTree::allOf<droid::TextView>(host->decorOf(windows.back().get()))) {
      if (t->text.toString() == wanted) choice = t;
    }
    ASSERT_TRUE(choice) << wanted;
    choice->performClick();
    advance(0);
  }
  std::vector<std::string> sexes;
  ASSERT_TRUE(waitFor(
      [&] {
        // Each poll reads the whole log again, so the list is emptied first; otherwise one action
        // seen twice would count as two.
        sexes.clear();
        for (const JSONObject& e : session->world.log()) {
          if (e.optString("kind") == "action" && e.optString("type") == "use") {
            const JSONObject body = Json::object(e, "action");
            EXPECT_EQ(body.optString("itemId"), "i9");
            sexes.push_back(body.optString("sex"));
          }
        }
        return sexes.size() >= 2;
      },
      10000));
  // The comparison includes the order, so the first choice must also reach the world first.
  EXPECT_EQ(sexes, (std::vector<std::string>{"female", "male"}));
}

}  // namespace
}  // namespace orvek
