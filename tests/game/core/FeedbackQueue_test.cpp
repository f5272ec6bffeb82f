#include "game/core/FeedbackQueue.h"

#include <gtest/gtest.h>

#include <string>

#include "game/common/Json.h"

namespace orvek {
namespace {

constexpr int64_t T0 = 100000;

droid::JSONObject none() { return droid::JSONObject(nullptr); }

std::string shownText(FeedbackQueue& q, int64_t now) {
  auto entry = q.current(now);
  return entry ? entry->text : std::string("<none>");
}

TEST(FeedbackQueueTest, DurationsOfBothKinds) {
  EXPECT_EQ(FeedbackQueue::duration(false), 2400);
  EXPECT_EQ(FeedbackQueue::duration(true), 4200);
}

TEST(FeedbackQueueTest, AnOfferOnAnEmptyScreenIsCurrentAtOnce) {
  for (bool error : {false, true}) {
    SCOPED_TRACE(error);
    FeedbackQueue q;
    ASSERT_TRUE(q.offer("hit", error, false, T0, none()));
    auto entry = q.current(T0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, "hit");
    EXPECT_EQ(entry->key, error ? "error:hit" : "info:hit");
    EXPECT_EQ(q.shownUntil, T0 + (error ? 4200 : 2400));
    // The display time counts from the moment it is on screen; at exactly
    // shownUntil it is over.
    EXPECT_EQ(q.current(q.shownUntil - 1), entry);
    EXPECT_FALSE(q.current(q.shownUntil));
  }
}

TEST(FeedbackQueueTest, RepeatsAreRefusedWithinThreeSecondsOfTheLastAcceptedOffer) {
  FeedbackQueue q;
  ASSERT_TRUE(q.offer("a", false, false, T0, none()));
  // On screen, then gone from screen and queue but within the window.
  EXPECT_FALSE(q.offer("a", false, false, T0 + 1000, none()));
  EXPECT_FALSE(q.offer("a", false, false, T0 + 2999, none()));
  // The refusals did not move the window.
  EXPECT_TRUE(q.offer("a", false, false, T0 + 3000, none()));
  EXPECT_EQ(q.recent.size(), 1u);
  EXPECT_EQ(q.recent[0].offeredAt, T0 + 3000);
}

TEST(FeedbackQueueTest, OneTextAsInformationAndAsErrorIsTwoMessages) {
  FeedbackQueue q;
  EXPECT_TRUE(q.offer("a", false, false, T0, none()));
  EXPECT_TRUE(q.offer("a", true, false, T0, none()));
}

TEST(FeedbackQueueTest, ForcedAndPayloadOffersSkipTheFilterButStillBlockOrdinaryOnes) {
  FeedbackQueue q;
  ASSERT_TRUE(q.offer("loot", false, false, T0, none()));
  EXPECT_TRUE(q.offer("loot", false, true, T0 + 1, none()));
  EXPECT_TRUE(q.offer("loot", false, false, T0 + 2, droid::JSONObject()));
  EXPECT_EQ(q.recent.size(), 1u);
  EXPECT_EQ(q.recent[0].offeredAt, T0);
  // Long after the window: the forced copy waiting still matches the key.
  FeedbackQueue r;
  ASSERT_TRUE(r.offer("x", false, false, T0, none()));
  ASSERT_TRUE(r.offer("y", false, true, T0, none()));
  EXPECT_FALSE(r.offer("y", false, false, T0 + 1, none()));
}

// Bags collected together give one receipt: a receipt with the text and
// title of the one on screen (or last in line) adds itself to it, and the
// merged receipt's time starts again; any other message stays its own.
TEST(FeedbackQueueTest, ReceiptsOfOneTextAddUpIntoOne) {
  const droid::JSONObject bag1(R"({"title": "Loot", "items": [
      {"id": "pocao", "baseId": "pocao", "count": 2}, {"id": "osso", "baseId": "osso"}],
      "detail": "+12 coins"})");
  const droid::JSONObject bag2(R"({"title": "Loot", "items": [
      {"id": "pocao", "baseId": "pocao", "count": 3}], "more": 1, "detail": "+5 coins"})");
  FeedbackQueue q;
  ASSERT_TRUE(q.offer("Loot collected.", false, false, T0, bag1));
  const auto first = q.current(T0);
  ASSERT_TRUE(q.offer("Loot collected.", false, false, T0 + 1000, bag2));
  const auto merged = q.current(T0 + 1000);
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(merged, first) << "a new entry, so that it is drawn again";
  EXPECT_TRUE(q.waiting.empty());
  EXPECT_EQ(q.shownUntil, T0 + 1000 + FeedbackQueue::INFO_MS);
  EXPECT_EQ(merged->payload.toString(),
            R"({"title":"Loot","items":[{"id":"pocao","baseId":"pocao","count":5},)"
            R"({"id":"osso","baseId":"osso","count":1}],"more":1,"detail":"+17 coins"})");

  // Another text, another title or an error is a message of its own.
  const droid::JSONObject other(R"({"title": "Purchase", "items": []})");
  ASSERT_TRUE(q.offer("Loot collected.", false, false, T0 + 1100, other));
  ASSERT_TRUE(q.offer("Bought.", false, false, T0 + 1200, bag2));
  ASSERT_TRUE(q.offer("Loot collected.", true, false, T0 + 1300, bag2));
  EXPECT_EQ(q.waiting.size(), 2u);
  EXPECT_TRUE(q.current(T0 + 1300)->error);

  // Details that are not one number apart stay side by side; counts and
  // lists stay bounded.
  struct Case {
    const char* a;
    const char* b;
    const char* detail;
  };
  for (const Case& c : {Case{"+1.200 coins", "+5 coins", "+1.200 coins \u00B7 +5 coins"},
                        Case{"Rare!", "Rare!", "Rare!"}, Case{"", "+5 coins", "+5 coins"},
                        Case{"+5 coins", "+5 coins", "+10 coins"},
                        Case{"+2147483647 coins", "+5 coins", "+2147483647 coins \u00B7 +5 coins"},
                        Case{"+999999999 coins", "+999999999 coins", "+1999999998 coins"}}) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(FeedbackQueue::mergeReceipts(Json::obj("detail", std::string(c.a)),
                                           Json::obj("detail", std::string(c.b)))
                  .optString("detail"),
              c.detail);
  }
  droid::JSONArray many;
  for (int i = 0; i < 12; ++i) many.put(Json::obj("baseId", "b" + std::to_string(i)));
  droid::JSONObject full;
  full.put("items", droid::Obj(many));
  full.put("more", 2147483647LL);
  const droid::JSONObject bounded = FeedbackQueue::mergeReceipts(full, bag2);
  EXPECT_EQ(bounded.optJSONArray("items").length(), FeedbackQueue::RECEIPT_ITEMS);
  EXPECT_EQ(bounded.optLong("more", 0), 2147483647LL);
}

TEST(FeedbackQueueTest, AnErrorReplacesInformationAtOnceAndErrorsWaitNewestFirst) {
  FeedbackQueue q;
  ASSERT_TRUE(q.offer("info", false, false, T0, none()));
  ASSERT_TRUE(q.offer("e1", true, false, T0 + 10, none()));
  EXPECT_EQ(shownText(q, T0 + 10), "e1");
  EXPECT_EQ(q.shownUntil, T0 + 10 + 4200);
  // The replaced information is lost.
  ASSERT_TRUE(q.offer("i2", false, false, T0 + 20, none()));
  ASSERT_TRUE(q.offer("e2", true, false, T0 + 30, none()));
  ASSERT_TRUE(q.offer("e3", true, false, T0 + 40, none()));
  ASSERT_EQ(q.waiting.size(), 3u);
  int64_t now = q.shownUntil;
  EXPECT_EQ(shownText(q, now), "e3");
  now = q.shownUntil;
  EXPECT_EQ(shownText(q, now), "e2");
  // "i2" waited more than 4000 ms by now: skipped, nothing left.
  now = q.shownUntil;
  EXPECT_EQ(shownText(q, now), "<none>");
}

TEST(FeedbackQueueTest, ANinthWaitingEntryEvicts) {
  struct Case {
    const char* name;
    bool errorsWaiting;
    bool newError;
    const char* evicted;
  };
  const Case cases[] = {
      {"info waiting, new info", false, false, "w0"},
      {"info waiting, new error", false, true, "w0"},
      {"errors waiting, new info", true, false, "w7"},
      {"errors waiting, new error", true, true, "w7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedbackQueue q;
    ASSERT_TRUE(q.offer("screen", true, false, T0, none()));
    for (int i = 0; i < 8; ++i)
      ASSERT_TRUE(q.offer("w" + std::to_string(i), c.errorsWaiting, false, T0 + i, none()));
    ASSERT_EQ(q.waiting.size(), 8u);
    ASSERT_TRUE(q.offer("new", c.newError, false, T0 + 9, none()));
    ASSERT_EQ(q.waiting.size(), 8u);
    for (const auto& entry : q.waiting) EXPECT_NE(entry->text, c.evicted);
  }
}

TEST(FeedbackQueueTest, StaleEntriesAreSkippedWhenTheirTurnComes) {
  struct Case {
    bool error;
    int64_t age;
    const char* shown;
  };
  // "old" and then "fresh" (information, 1 ms younger) wait behind a message
  // of the same kind; the queue is asked when "old" is `age` ms old.
  const Case cases[] = {
      {false, 4000, "old"}, {false, 4001, "fresh"}, {true, 12000, "old"}, {true, 12001, "<none>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.error << " " << c.age);
    FeedbackQueue q;
    ASSERT_TRUE(q.offer("screen", c.error, false, T0, none()));
    ASSERT_TRUE(q.offer("old", c.error, false, T0 + 1, none()));
    ASSERT_TRUE(q.offer("fresh", false, false, T0 + 2, none()));
    EXPECT_EQ(shownText(q, T0 + 1 + c.age), c.shown);
  }
}

TEST(FeedbackQueueTest, NothingFreshMeansNothingShown) {
  FeedbackQueue q;
  ASSERT_TRUE(q.offer("screen", true, false, T0, none()));
  ASSERT_TRUE(q.offer("old", false, false, T0, none()));
  EXPECT_FALSE(q.current(T0 + 5000));
}

TEST(FeedbackQueueTest, ClearForgetsEverything) {
  FeedbackQueue q;
  ASSERT_TRUE(q.offer("a", false, false, T0, none()));
  ASSERT_TRUE(q.offer("b", false, false, T0, none()));
  q.clear();
  EXPECT_FALSE(q.current(T0));
  EXPECT_EQ(q.shownUntil, 0);
  EXPECT_TRUE(q.offer("a", false, false, T0 + 1, none()));
}

TEST(FeedbackQueueTest, TheThirtyThirdKeyPushesTheFirstOut) {
  FeedbackQueue q;
  // Forced offers never touch the memory.
  ASSERT_TRUE(q.offer("forced", false, true, T0, none()));
  EXPECT_TRUE(q.recent.empty());
  for (int i = 0; i < 32; ++i) {
    q.shown.reset();
    ASSERT_TRUE(q.offer("k" + std::to_string(i), false, false, T0 + i, none()));
  }
  const int64_t later = T0 + 10000;
  q.shown.reset();
  ASSERT_TRUE(q.offer("k0", false, false, later, none()));  // renewed, keeps its place
  ASSERT_EQ(q.recent.size(), 32u);
  EXPECT_EQ(q.recent.front().key, "info:k0");
  EXPECT_EQ(q.recent.front().offeredAt, later);
  q.shown.reset();
  ASSERT_TRUE(q.offer("k32", false, false, later, none()));
  ASSERT_EQ(q.recent.size(), 32u);
  EXPECT_EQ(q.recent.front().key, "info:k1");
  // "k0" went out although it was renewed just now: accepted again at once,
  // while "k32", remembered at the same time, is refused.
  q.shown.reset();
  EXPECT_FALSE(q.offer("k32", false, false, later + 1, none()));
  q.shown.reset();
  EXPECT_TRUE(q.offer("k0", false, false, later + 1, none()));
}

}  // namespace
}  // namespace orvek
