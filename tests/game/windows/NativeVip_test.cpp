// The friends window through the real activity: its signature and when the
// state hand-out builds it again, the header, the empty list, the pages and
// their places, and what its rows and pager do.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "game/chat/NativeChatPopover.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18nCatalog.h"
#include "game/social/VipModel.h"
#include "game/windows/social_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

class Vip : public test::SocialTest {
 protected:
  std::vector<std::string> rowNames() {
    std::vector<std::string> out;
    for (droid::View* v : tagged("vip.name.")) {
      out.push_back(static_cast<droid::TextView*>(v)->text.toString());
    }
    return out;
  }
  // Hands the snapshot in as a state message would.
  void handOut() {
    MainActivityProbe::handOut(*activity, activity->snapshot, JSONObject(), 0, 0);
    settle();
  }
};

TEST_F(Vip, TheSignatureDecidesWhenTheHandOutBuildsTheWindowAgain) {
  vip(R"([{"key": "p-a/a", "name": "Ana", "devizu": true, "classId": "mago"},
          {"key": "p-b/b", "name": "Bia", "classId": "arqueiro", "note": "x"}])");
  NativeVip::open(activity.get());
  settle();
  const std::vector<JSONObject> entries = VipModel::entries(activity->snapshot);
  const std::string expected =
      "[" + entries[0].toString() + ", " + entries[1].toString() + "]|0|false";
  EXPECT_EQ(NativeVip::lastSignature, expected);
  EXPECT_EQ(NativeVip::signature(activity.get()), expected);
  droid::View* header = view("vip.count");
  ASSERT_NE(header, nullptr);

  // Other parts of the state change nothing; a key the window does not show does.
  activity->snapshot.put("player", JSONObject(R"({"hp": 3})"));
  handOut();
  EXPECT_EQ(view("vip.count"), header);
  Json::object(activity->snapshot, "social").getJSONArray("vip").getJSONObject(1).put("note", "y");
  handOut();
  EXPECT_NE(view("vip.count"), header);
  header = view("vip.count");

  // Online: the dot, the name and the detail take the online colours.
  const CartoonPalette palette = activity->cartoon()->palette;
  auto* name = static_cast<droid::TextView*>(view("vip.name.p-b/b"));
  EXPECT_EQ(name->getCurrentTextColor(), palette.label);
  Json::object(activity->snapshot, "social")
      .getJSONArray("vip")
      .getJSONObject(1)
      .put("devizu", true);
  handOut();
  name = static_cast<droid::TextView*>(view("vip.name.p-b/b"));
  EXPECT_EQ(name->getCurrentTextColor(), palette.ink);
  EXPECT_EQ(static_cast<droid::TextView*>(view("vip.detail.p-b/b"))->getCurrentTextColor(),
            palette.good);
  EXPECT_EQ(text("vip.detail.p-b/b"),
            activity->t("vip.detail", "1", "Archer", activity->t("vip.devizu")));
  const std::string shown = NativeVip::lastSignature;

  // Another window, or a "vip" dialog that no longer shows: the hand-out
  // leaves it.
  Json::object(activity->snapshot, "social").put("vip", droid::JSONArray("[]"));
  activity->windowKey = "skills";
  handOut();
  EXPECT_EQ(NativeVip::lastSignature, shown);
  const std::shared_ptr<droid::Dialog> dialog = activity->openDialog;
  dialog->dismiss();
  settle();
  activity->openDialog = dialog;
  activity->windowKey = "vip";
  handOut();
  EXPECT_EQ(NativeVip::lastSignature, shown);
  activity->openDialog.reset();
  activity->windowKey.clear();
}

TEST_F(Vip, AnEmptyListShowsItsTextWithoutRowsOrPager) {
  vip("[]");
  NativeVip::open(activity.get());
  settle();
  EXPECT_EQ(activity->windowKey, "vip");
  EXPECT_EQ(text("vip.count"), activity->t("vip.count", "0", "100", "0"));
  EXPECT_EQ(text("vip.empty"), activity->t("vip.empty"));
  EXPECT_TRUE(tagged("vip.row.").empty());
  EXPECT_EQ(view("vip.page"), nullptr);
  EXPECT_EQ(NativeVip::lastSignature, "[]|0|false");
}

TEST_F(Vip, PagesByOrientation) {
  struct Case {
    int width, height, count;
    float pagerY;
    std::vector<size_t> rows;
  };
  const Case cases[] = {
      {720, 1280, 8, 0, {8}},
      {720, 1280, 9, 1180, {8, 1}},
      {1280, 720, 6, 756, {5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.count));
    screen(c.width, c.height);
    vip(friends(c.count));
    NativeVip::open(activity.get());
    settle();
    EXPECT_EQ(text("vip.count"), activity->t("vip.count", std::to_string(c.count), "100",
                                             std::to_string((c.count + 1) / 2)));
    if (c.rows.size() == 1) {
      EXPECT_EQ(view("vip.page"), nullptr);
      EXPECT_EQ(tagged("vip.row.").size(), c.rows[0]);
      continue;
    }
    ASSERT_NE(view("vip.page"), nullptr);
    EXPECT_EQ(top(view("vip.page")), p(c.pagerY));
    EXPECT_EQ(tagged("vip.row.").size(), c.rows[0]);
    // The previous button on the first page stays there.
    view("vip.previous")->performClick();
    EXPECT_EQ(NativeVip::page, 0);
    view("vip.next")->performClick();
    settle();
    EXPECT_EQ(NativeVip::page, 1);
    EXPECT_EQ(text("vip.page"), activity->t("trade.page", "2", "2"));
    const std::vector<droid::View*> rows = tagged("vip.row.");
    ASSERT_EQ(rows.size(), c.rows[1]);
    EXPECT_EQ(top(rows[0]), p(150));
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Friend " + std::to_string(c.count - 1)});
    view("vip.next")->performClick();
    EXPECT_EQ(NativeVip::page, 1);
    EXPECT_TRUE(droid::jstr::endsWith(NativeVip::lastSignature,
                                      c.width < c.height ? "|1|true" : "|1|false"));
  }
}

// The header names the online friends with the rows' own word, in the
// rows' case, and stands inside the window's page, above the first row.
TEST_F(Vip, TheHeaderSpeaksAsTheRowsDoInsideThePage) {
  for (const char* language : {"en", "pt-BR", "es"}) {
    for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
      activity->i18n->setLanguage(language);
      screen(width, height);
      vip(friends(2));
      NativeVip::open(activity.get());
      settle();
      const std::string online = text("vip.detail.p-f0/f0");
      const std::string offline = text("vip.detail.p-f1/f1");
      const std::string word = online.substr(online.rfind(" \u00B7 ") + 4);
      const std::string other = offline.substr(offline.rfind(" \u00B7 ") + 4);
      EXPECT_TRUE(droid::jstr::endsWith(text("vip.count"), " " + word)) << word;
      EXPECT_EQ(std::islower(static_cast<unsigned char>(word[0])) != 0,
                std::islower(static_cast<unsigned char>(other[0])) != 0)
          << word << " / " << other;
      droid::View* header = view("vip.count");
      ASSERT_NE(header, nullptr);
      // The page begins 114 design pixels down; the rows at 150.
      EXPECT_GE(top(header), p(114));
      EXPECT_LE(top(header) + header->getHeight(), p(150));
    }
  }
}

TEST_F(Vip, APageBeyondTheEndAndOpenStartAgainFromTheFirst) {
  screen(1280, 720);
  vip(friends(7));
  NativeVip::open(activity.get());
  view("vip.next")->performClick();
  ASSERT_EQ(NativeVip::page, 1);
  // The list shrinks to one page: the next state shows page 0.
  vip(friends(3));
  handOut();
  EXPECT_EQ(NativeVip::page, 0);
  EXPECT_TRUE(droid::jstr::endsWith(NativeVip::lastSignature, "]|0|false"));
  vip(friends(7));
  handOut();
  view("vip.next")->performClick();
  ASSERT_EQ(NativeVip::page, 1);
  NativeVip::open(activity.get());
  EXPECT_EQ(NativeVip::page, 0);
  EXPECT_EQ(rowNames().front(), "Friend 0");
}

TEST_F(Vip, ARowTapClosesTheWindowAndOpensThePrivateChat) {
  vip(R"([{"key": "p-a/a", "name": "", "classId": "mago"}])");
  NativeVip::open(activity.get());
  settle();
  droid::View* open = view("vip.open.p-a/a");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->contentDescription, activity->t("vip.message", ""));
  open->performClick();
  advance(0);
  EXPECT_EQ(activity->windowKey, "");
  const auto popover = NativeChatPopover::open(activity.get());
  ASSERT_NE(popover, nullptr);
  EXPECT_EQ(popover->recipient, "p-a/a");
  EXPECT_EQ(NativeChatPopover::shownTab(activity.get()), std::optional<std::string>("private"));
  NativeChatPopover::forget(activity.get());
}

TEST_F(Vip, AFriendOfAClassTheCatalogueLacksCostsOnlyItself) {
  vip(friends(3));
  NativeVip::open(activity.get());
  settle();
  const std::string signature = NativeVip::lastSignature;
  // A failure text is told once per process: each run names a class of its own.
  static int run = 0;
  const std::string missing = "x" + std::to_string(9 + run++);
  const droid::JSONArray rows = Json::object(activity->snapshot, "social").getJSONArray("vip");
  rows.getJSONObject(0).put("classId", missing);
  rows.getJSONObject(2).put("classId", droid::JsonNull());
  handOut();
  handOut();
  // Every friend still shows; the odd ones with their class id.
  EXPECT_NE(NativeVip::lastSignature, signature);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Friend 0", "Friend 1", "Friend 2"}));
  const auto detail = [this](const char* key) {
    droid::View* v = view(std::string("vip.detail.") + key);
    return v ? static_cast<droid::TextView*>(v)->text.toString() : std::string();
  };
  EXPECT_NE(detail("p-f0/f0").find(missing), std::string::npos) << detail("p-f0/f0");
  EXPECT_NE(detail("p-f1/f1"), "");
  EXPECT_NE(detail("p-f2/f2"), "");
  EXPECT_EQ(failuresWith("game", "VIP class missing from the catalog: " + missing), 1);
}

TEST_F(Vip, AFriendsLevelShowsInRange) {
  const struct {
    const char* level;
    long long shown;
  } cases[] = {
      {"9223372036854775807", 999999999},  // as the low 32 bits: -1
      {"4294967297", 999999999},           // as the low 32 bits: 1
      {"1e300", 999999999},
      {"-9223372036854775808", 0},
      {"12", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    std::string list = friends(1);
    const std::string one = R"("level": 1)";
    list.replace(list.find(one), one.size(), std::string(R"("level": )") + c.level);
    vip(list);
    NativeVip::open(activity.get());
    settle();
    droid::View* v = view("vip.detail.p-f0/f0");
    ASSERT_TRUE(v);
    // The level, up to where the class follows.
    std::string level = activity->t("vip.detail", activity->i18n->integer(c.shown), "\x01", "");
    level.resize(level.find('\x01'));
    EXPECT_EQ(static_cast<droid::TextView*>(v)->text.toString().rfind(level, 0), 0u)
        << static_cast<droid::TextView*>(v)->text.toString();
  }
}

// A friend's class reads in her own gender, as on her target card; an entry
// that tells no sex keeps the catalogue's name.
TEST_F(Vip, AWomansClassReadsInTheFeminine) {
  activity->i18n->setLanguage("pt-BR");
  activity->localizedCatalog = std::make_shared<I18nCatalog::Localized>(
      JSONObject(R"({"classes": [{"id": "mago", "name": "Mago"}]})"), activity->i18n);
  activity->catalog.put("classes", activity->localizedCatalog->catalog.getJSONArray("classes"));
  vip(R"([{"key": "p-a/a", "name": "Ana", "classId": "mago", "level": 7, "sex": "female"},
          {"key": "p-b/b", "name": "Beto", "classId": "mago", "level": 7, "sex": "male"},
          {"key": "p-c/c", "name": "Cris", "classId": "mago", "level": 7}])");
  NativeVip::open(activity.get());
  settle();
  const std::string state = activity->t("vip.offline");
  EXPECT_EQ(text("vip.detail.p-a/a"), activity->t("vip.detail", "7", "Maga", state));
  EXPECT_EQ(text("vip.detail.p-b/b"), activity->t("vip.detail", "7", "Mago", state));
  EXPECT_EQ(text("vip.detail.p-c/c"), activity->t("vip.detail", "7", "Mago", state));
  activity->closeDialog();
  activity->i18n->setLanguage("en");
}

}  // namespace
}  // namespace orvek
