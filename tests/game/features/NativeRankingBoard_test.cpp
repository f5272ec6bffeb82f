// The ranking board through the activity's feature routing: the podium over
// the first seven rows and the later screens of seven, the page label's range, the arrows and
// what they ask for, the category tabs, the guild mode and the jump to the player's own place.
#include "game/features/NativeRankingBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/view/buttons.h"
#include "game/art/CharacterView.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/npc_fixture.h"
#include "game/i18n/I18nCatalog.h"
#include "game/support/hostile.h"
#include "game/support/text_fit.h"

namespace orvek {
namespace {

using droid::JSONObject;

class RankingTest : public test::NpcTest {
 protected:
  // `count` rows ranked from `first`, of the class when one is given.
  static std::string rows(int count, int first, const std::string& classId = "guerreiro") {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
      const int rank = first + i;
      out += std::string(i ? "," : "") + R"({"rank": )" + std::to_string(rank) + R"(, "name": "P)" +
             std::to_string(rank) + R"(", "score": )" + std::to_string(1000 - rank) +
             R"(, "members": )" + std::to_string(rank + 100) + R"(, "wardrobe": {"character": )" +
             std::to_string(rank % 12) + R"(, "hue": 0, "saturation": 100, "brightness": 100})" +
             (classId.empty() ? "" : R"(, "classId": ")" + classId + "\"") + "}";
    }
    return out + "]";
  }
  void page(const std::string& data) {
    MainActivityProbe::feature(*activity,
                               JSONObject(R"({"view": "ranking", "data": )" + data + "}"));
    settle();
  }
  static std::string data(int page, int pages, const std::string& mode, const std::string& list,
                          const std::string& extra = "") {
    return R"({"page": )" + std::to_string(page) + R"(, "pages": )" + std::to_string(pages) +
           R"(, "mode": ")" + mode + R"(", "rows": )" + list + (extra.empty() ? "" : ", " + extra) +
           "}";
  }
  std::string label(int page, int pages) {
    return activity->t("main.ranking.page", std::to_string(page), std::to_string(pages));
  }
  // The pages a press asked the world for, in order.
  std::vector<long long> asked(test::WorldSession& world, const std::function<void()>& press) {
    const int before = probe();
    press();
    const int after = probe();
    std::vector<long long> out;
    for (int id = before + 1; id < after; ++id) {
      const JSONObject sent = Json::object(world.action(id), "action");
      if (sent.optString("type") == "socialView") out.push_back(sent.optLong("page", 0));
    }
    return out;
  }
  // Views on the skin's pale group panel.
  int panels() {
    int count = 0;
    walk(root(), [&](droid::View* v) {
      const auto* box = dynamic_cast<const droid::GradientDrawable*>(v->getBackground().get());
      count += box != nullptr && static_cast<uint32_t>(box->solidColor) == 0xFFFBF3DAu;
    });
    return count;
  }
  int portraits() {
    int count = 0;
    walk(root(), [&](droid::View* v) { count += dynamic_cast<CharacterView*>(v) != nullptr; });
    return count;
  }
};

TEST_F(RankingTest, APodiumOfTwoLeavesTheTableEmpty) {
  page(data(1, 1, "level", rows(2, 1)));
  ASSERT_EQ(activity->windowKey, "ranking");
  EXPECT_TRUE(hasText("P1"));
  EXPECT_TRUE(hasText("P2"));
  // Table lines show their ranks; the podium does not.
  EXPECT_FALSE(hasText("1"));
  EXPECT_FALSE(hasText("2"));
  EXPECT_TRUE(hasText(label(1, 1)));
  EXPECT_TRUE(hasText(activity->t("training.characterLevel", "999")));
  EXPECT_FALSE(view("ranking.next"));
  EXPECT_FALSE(view("ranking.previous"));
  EXPECT_EQ(portraits(), 2);
}

TEST_F(RankingTest, ElevenRowsMakeTwoSectionsWithTheRangeInTheLabel) {
  page(data(1, 1, "experience", rows(11, 1)));
  for (int rank = 4; rank <= 10; ++rank) EXPECT_TRUE(hasText(std::to_string(rank))) << rank;
  EXPECT_FALSE(hasText("11"));
  // The label counts the screens the arrows turn: two on this page.
  EXPECT_TRUE(hasText("4\u201310  \u00b7  " + label(1, 2)));
  EXPECT_FALSE(view("ranking.previous"));
  // The next section needs no request.
  ASSERT_TRUE(view("ranking.next"));
  click("ranking.next");
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 1);
  EXPECT_TRUE(hasText("11"));
  EXPECT_FALSE(hasText("4"));
  EXPECT_TRUE(hasText("11\u201311  \u00b7  " + label(2, 2)));
  EXPECT_FALSE(view("ranking.next"));
  ASSERT_TRUE(view("ranking.previous"));
  click("ranking.previous");
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 0);
}

TEST_F(RankingTest, ALaterScreenHasAPanelForThePodiumAndAsksForThePageItNeeds) {
  test::WorldSession world;
  activity->socket = world.socket;
  // The last page is asked for at once, for the total.
  EXPECT_EQ(asked(world, [&] { page(data(1, 3, "pvp", rows(20, 1))); }), std::vector<long long>{3});
  const int firstPage = panels();
  const std::string head = activity->t("royal.ranking.frags");
  ASSERT_TRUE(textView(root(), head));
  const int firstHead = textView(root(), head)->getTop();
  const int firstRow = textView(root(), "P4")->getTop();
  // Ranks 11 to 17 stay on the first page; the second is not asked for.
  EXPECT_TRUE(asked(world, [&] { click("ranking.next"); }).empty());
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 1);
  // No podium on a later screen: a pale panel where it stood, the table's
  // head and its seven rows where they stand on the first.
  EXPECT_EQ(panels(), firstPage + 1);
  ASSERT_TRUE(textView(root(), head));
  EXPECT_EQ(textView(root(), head)->getTop(), firstHead);
  ASSERT_TRUE(textView(root(), "P11"));
  EXPECT_EQ(textView(root(), "P11")->getTop(), firstRow);
  for (int rank = 11; rank <= 17; ++rank) EXPECT_TRUE(hasText("P" + std::to_string(rank))) << rank;
  EXPECT_FALSE(hasText("P10"));
  EXPECT_FALSE(hasText("P18"));
  // Ranks 18 to 24 run into the second page.
  const JSONObject next = sentBy(world, [&] { click("ranking.next"); });
  ASSERT_TRUE(next);
  EXPECT_EQ(next.optString("type"), "socialView");
  EXPECT_EQ(next.optString("view"), "ranking");
  EXPECT_EQ(next.optString("mode"), "pvp");
  EXPECT_EQ(next.optLong("page", 0), 2);
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 2);
  page(data(2, 3, "pvp", rows(20, 21)));
  // The last page tells the total; the page already had is not asked again.
  EXPECT_TRUE(asked(world, [&] { page(data(3, 3, "pvp", rows(5, 41))); }).empty());
  const std::string range = "18\u201324  \u00b7  " + label(3, 6);
  ASSERT_TRUE(textView(root(), range));
  // The last row ends above the page label.
  const droid::TextView* lastRow = textView(root(), "P24");
  ASSERT_TRUE(lastRow);
  EXPECT_LE(lastRow->getBottom(), textView(root(), range)->getTop());
  EXPECT_TRUE(asked(world, [&] { click("ranking.previous"); }).empty());
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 1);
  activity->socket.reset();
}

// The table's lines read at 11 px or more on the smallest screen, and stand
// inside their plates on every screen.
TEST_F(RankingTest, TheTablesLinesAreLegibleOnEveryScreen) {
  for (const auto& [width, height] : {std::pair{800, 600}, {1280, 720}, {720, 1280}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    host->setSurfaceSize(width, height, 1.0f);
    activity->closeDialog();
    page(data(1, 1, "pvp", rows(10, 1)));
    for (const char* shown : {"P4", "P10", "10", "996"}) {
      const droid::TextView* line = textView(root(), shown);
      ASSERT_TRUE(line) << shown;
      EXPECT_GE(test::text_fit::drawnSize(line), 11.0f) << shown;
      // Inside the plate's face: its outline above and its outline and rim
      // below take a quarter of its height.
      ASSERT_TRUE(line->layout) << shown;
      EXPECT_LE(line->layout->getHeight(), line->getHeight() * 3 / 4) << shown;
    }
  }
}

// However the server cuts its pages, the screens run over the whole ranking:
// every one but the last is full and the label's total holds on each, both
// ways.
TEST_F(RankingTest, ScreensRunAcrossTheServersPages) {
  test::WorldSession world;
  activity->socket = world.socket;
  const struct {
    int rows;
    int perPage;
    int screens;
  } cases[] = {{45, 20, 6}, {49, 13, 7}, {50, 6, 7}, {36, 10, 5}, {37, 20, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.perPage) + " a page");
    const int pages = (c.rows + c.perPage - 1) / c.perPage;
    const auto serve = [&](long long p) {
      const int first = static_cast<int>(p - 1) * c.perPage + 1;
      page(data(static_cast<int>(p), pages, "pvp",
                rows(std::min(c.perPage, c.rows - first + 1), first),
                "\"perPage\": " + std::to_string(c.perPage)));
    };
    // A press, then each page it asks for answered, until none is asked.
    int answered = 0;
    const auto press = [&](const std::function<void()>& act) {
      std::vector<long long> wanted = asked(world, act);
      while (!wanted.empty() && answered <= pages) {
        const long long p = wanted.front();
        wanted.erase(wanted.begin());
        ++answered;
        for (const long long more : asked(world, [&] { serve(p); })) wanted.push_back(more);
      }
    };
    const auto shows = [&](int screen) {
      // Seven under the podium, then seven a screen.
      const int first = 4 + 7 * screen;
      const int last = std::min(c.rows, first + 6);
      EXPECT_TRUE(hasText(std::to_string(first) + "\u2013" + std::to_string(last) + "  \u00b7  " +
                          label(screen + 1, c.screens)))
          << "screen " << screen << ": " << texts(root());
      for (int rank = first; rank <= last; ++rank) {
        EXPECT_TRUE(hasText(std::to_string(rank))) << rank;
      }
    };
    activity->closeDialog();
    press([&] { serve(1); });
    for (int screen = 0; screen < c.screens; ++screen) {
      shows(screen);
      if (screen + 1 < c.screens) press([&] { click("ranking.next"); });
    }
    EXPECT_FALSE(view("ranking.next"));
    for (int screen = c.screens - 2; screen >= 0; --screen) {
      press([&] { click("ranking.previous"); });
      shows(screen);
    }
    // Each page was asked for once.
    EXPECT_EQ(answered, pages - 1);
  }
  activity->socket.reset();
}

TEST_F(RankingTest, TheHuntersPageSelectsNoTabAndGuildsShowMembers) {
  page(data(1, 1, "hunters", rows(4, 1)));
  EXPECT_TRUE(hasText(activity->t("hunt.points")));
  for (const std::string& mode : NativeRankingBoard::MODES) {
    ASSERT_TRUE(view("ranking.tab." + mode)) << mode;
    EXPECT_FALSE(view("ranking.tab." + mode)->isSelected()) << mode;
  }
  EXPECT_TRUE(hasText("999")) << "a plain podium score";
  page(data(1, 1, "guilds", rows(4, 1, "")));
  EXPECT_TRUE(view("ranking.tab.guilds")->isSelected());
  EXPECT_TRUE(hasText(activity->t("royal.ranking.guild")));
  EXPECT_TRUE(hasText(activity->t("royal.ranking.members")));
  EXPECT_TRUE(hasText("104")) << "the fourth guild's members";
  EXPECT_EQ(portraits(), 0);
}

TEST_F(RankingTest, AClassOutsideTheKnownSixDrawsNoArtAndTheBoardShows) {
  // "gm" is in the catalogue but has no cell in the class strip.
  page(data(2, 2, "level", rows(2, 21, "gm")));
  ASSERT_EQ(activity->windowKey, "ranking");
  EXPECT_TRUE(hasText("Master"));
  EXPECT_EQ(portraits(), 0);
  page(data(2, 2, "level", rows(2, 21, "nobody")));
  EXPECT_TRUE(hasText("21"));
  EXPECT_EQ(NativeRankingBoard::classCell("ladino"), 5);
  EXPECT_EQ(NativeRankingBoard::classCell("gm"), -1);
}

TEST_F(RankingTest, TheOwnLineJumpsToItsPageOrSection) {
  test::WorldSession world;
  activity->socket = world.socket;
  struct Case {
    const char* self;
    long long page;  // asked for, 0: none
    int section;     // after the press
    bool offered;
  } cases[] = {
      // Rank 25 shows on the fourth screen, of the second page.
      {R"({"rank": 25}, "perPage": 20)", 2, 3, true},
      // Rank 12 shows on the second screen, all of the first page.
      {R"({"rank": 12}, "perPage": 20)", 0, 1, true},
      {R"({"rank": 0}, "perPage": 20)", 0, 0, false},
      {R"({"rank": 2}, "perPage": 20)", 0, 0, false},
      // A page size below 1 is the usual 20.
      {R"({"rank": 25}, "perPage": 0)", 2, 3, true},
  };
  for (const Case& c : cases) {
    activity->closeDialog();
    page(data(1, 3, "general", rows(11, 1), std::string(R"("self": )") + c.self));
    ASSERT_EQ(activity->windowKey, "ranking") << c.self;
    EXPECT_EQ(view("ranking.mine") != nullptr, c.offered) << c.self;
    if (!c.offered) continue;
    const JSONObject sent = sentBy(world, [&] { click("ranking.mine"); });
    EXPECT_EQ(sent ? sent.optLong("page", 0) : 0, c.page) << c.self;
    EXPECT_EQ(MainActivityProbe::rankingSection(*activity), c.section) << c.self;
  }
  activity->socket.reset();
}

// The player's own entry names her class in her own gender; the others keep
// the catalogue's name.
TEST_F(RankingTest, TheOwnEntryNamesAWomansClassInTheFeminine) {
  activity->i18n->setLanguage("pt-BR");
  activity->localizedCatalog = std::make_shared<I18nCatalog::Localized>(
      JSONObject(R"({"classes": [{"id": "guerreiro", "name": "Guerreiro"}]})"), activity->i18n);
  activity->catalog.put("classes", activity->localizedCatalog->catalog.getJSONArray("classes"));
  JSONObject player = activity->snapshot.getJSONObject("player");
  player.put("sex", "female");
  const std::string self =
      R"("self": {"rank": 30, "name": "Ana", "score": 5, "classId": "guerreiro", "self": true,
                  "wardrobe": {"character": 1, "hue": 0, "saturation": 100, "brightness": 100}})";
  page(data(2, 2, "level", rows(2, 21), self));
  EXPECT_TRUE(hasText("Guerreira"));
  EXPECT_TRUE(hasText("Guerreiro"));
  player.put("sex", "male");
  page(data(2, 2, "level", rows(2, 21), self));
  EXPECT_FALSE(hasText("Guerreira"));
  activity->i18n->setLanguage("en");
}

TEST_F(RankingTest, HostileNumbersShowNoPageOutsideTheReading) {
  const std::string word = activity->t("main.ranking.page", "@", "@").substr(0, 4);
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const char* key : {"page", "pages", "perPage", "rank", "score"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      activity->closeDialog();
      JSONObject given(data(1, 3, "general", rows(11, 1), R"("self": {"rank": 25})"));
      const std::string k = key;
      if (k == "rank" || k == "score") {
        if (!test::put(given.optJSONObject("self"), key, hostile.value)) continue;
        test::put(given.optJSONArray("rows").optJSONObject(4), key, hostile.value);
      } else if (!test::put(given, key, hostile.value)) {
        continue;
      }
      MainActivityProbe::feature(*activity, Json::obj("view", "ranking", "data", given));
      settle();
      ASSERT_EQ(activity->windowKey, "ranking");
      // A text reads as the default (1); a page count past the int range as
      // its largest; every other page or count is outside the reading.
      const std::string name = hostile.name;
      const bool paged = (k != "page" && k != "pages") || name == "text" ||
                         (k == "pages" && (name == "1e300" || name == "2^63-1"));
      const std::string shown = texts(root());
      EXPECT_EQ(shown.find(word) != std::string::npos, paged) << shown;
      if (k == "perPage" || k == "score") {
        EXPECT_NE(shown.find(activity->t("main.ranking.page", "1", "")), std::string::npos);
      }
      if (!paged) {
        EXPECT_FALSE(view("ranking.mine"));
      }
    }
  }
  // Page and pages within the reading still show.
  activity->closeDialog();
  page(data(3, 3, "general", rows(7, 41)));
  EXPECT_TRUE(hasText("41\u201345  \u00b7  " + label(6, 7)));
}

TEST_F(RankingTest, LongNamesAreCutBeforeTheyAreDrawnAndTheOtherRowsShow) {
  // A megabyte of name on the podium, in the table and on the own line.
  const std::string huge(1 << 20, 'W');
  JSONObject given(data(1, 1, "general", rows(11, 1), R"("self": {"rank": 5})"));
  for (int at : {0, 5}) given.optJSONArray("rows").optJSONObject(at).put("name", huge);
  given.optJSONObject("self").put("name", huge);
  MainActivityProbe::feature(*activity, Json::obj("view", "ranking", "data", given));
  settle();
  ASSERT_EQ(activity->windowKey, "ranking");
  size_t longest = 0;
  walk(root(), [&](droid::View* each) {
    if (auto* t = dynamic_cast<droid::TextView*>(each)) {
      longest = std::max(longest, t->text.toString().size());
    }
  });
  EXPECT_LE(longest, 256u);
  EXPECT_TRUE(hasText("P2"));
  EXPECT_TRUE(hasText("P5"));
  EXPECT_TRUE(hasText("P7"));
}

}  // namespace
}  // namespace orvek
