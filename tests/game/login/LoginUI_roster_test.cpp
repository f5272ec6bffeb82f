// The lobby's roster on the real activity against the scripted server:
// loading, the limit of six, the kept choice, session expiry and failures,
// the sex question, the rename demand and a start that cannot be taken in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/lang/unicode.h"
#include "droid/view/buttons.h"
#include "game/art/CharacterView.h"
#include "game/diag/FailureLog.h"
#include "lobby_fixture.h"
#include "support/view_tree.h"

namespace orvek::test {
namespace {

std::string caption(const std::shared_ptr<droid::View>& view) {
  auto* text = dynamic_cast<droid::TextView*>(view.get());
  return text ? text->text.toString() : std::string();
}

// A lobby laid out again at 800 x 600 and 1280 x 720 in each language.
class Relaid : public LobbyTest {
 protected:
  void eachSizeAndLanguage(const std::function<void()>& check) {
    for (const auto& [width, height] : {std::pair{800, 600}, {1280, 720}}) {
      for (const char* code : {"pt-BR", "en", "es"}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << " " << code);
        host->setSurfaceSize(width, height, 1.0f);
        activity->changeLanguage(code);
        ui->relayout();
        frame();
        check();
      }
    }
  }
  // Where each line of a laid-out text but the last ends, in UTF-16 units.
  static std::vector<size_t> breaks(const droid::TextView& text) {
    std::vector<size_t> ends;
    if (!text.layout) return ends;
    for (int line = 0; line + 1 < text.layout->getLineCount(); ++line)
      ends.push_back(static_cast<size_t>(text.layout->getLineEnd(line)));
    return ends;
  }
};

class Roster : public Relaid {};

TEST_F(Roster, ShowsTheCardsAndTheChosenHero) {
  EXPECT_EQ(ui->mode, "characters");
  EXPECT_EQ(ui->characterCards.size(), 2u);
  EXPECT_EQ(ui->selectedCharacter, "c1");
  EXPECT_EQ(ui->heroName->text.toString(), "Lia");
  EXPECT_EQ(ui->details(Json::find(ui->characterList, "c2")), "Guerreiro · Nível\u00a07");
  EXPECT_NE(dynamic_cast<CharacterView*>(ui->portraitFrame->getChildAt(0)), nullptr);
  EXPECT_EQ(ui->characterChecks["c1"]->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(ui->characterChecks["c2"]->getVisibility(), droid::View::INVISIBLE);

  ui->characterCards["c2"]->performClick();
  EXPECT_EQ(ui->selectedCharacter, "c2");
  EXPECT_EQ(ui->heroDetails->text.toString(), "Guerreiro · Nível\u00a07");
  EXPECT_TRUE(ui->characterCards["c2"]->isSelected());
  EXPECT_FALSE(ui->characterCards["c1"]->isSelected());
  EXPECT_EQ(ui->characterChecks["c1"]->getVisibility(), droid::View::INVISIBLE);
  EXPECT_EQ(caption(ui->primaryButton), t("auth.enter_world"));
  EXPECT_TRUE(ui->primaryButton->isEnabled());

  // While a reload runs the cards and the button are inert.
  ui->showCharacters();
  EXPECT_TRUE(ui->busy);
  EXPECT_FALSE(ui->primaryButton->isEnabled());
  EXPECT_FALSE(ui->characterCards["c1"]->isEnabled());
  ASSERT_TRUE(settled());
}

// A long one-word name keeps to one line in the hero panel at every size,
// shrunk where the panel is narrow but never under the smallest size.
TEST_F(Roster, TheHerosNameIsNeverBrokenInsideAWord) {
  for (const auto& [width, height] : {std::pair{800, 600}, {1280, 720}, {720, 1280}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    host->setSurfaceSize(width, height, 1.0f);
    Json::find(ui->characterList, "c1").put("name", "Aventureirona");
    ui->relayout();
    ui->selectCharacter("c1");
    frame();
    ASSERT_EQ(ui->heroName->text.toString(), "Aventureirona");
    EXPECT_EQ(ui->heroName->getLineCount(), 1);
    EXPECT_GE(ui->heroName->effectiveTextSize(), 11.0f);
    // Whole: the word's width at the size drawn fits the view.
    const droid::TextView& name = *ui->heroName;
    EXPECT_LE(name.paint.measureText("Aventureirona"),
              static_cast<float>(name.getWidth() - name.getPaddingLeft() - name.getPaddingRight()));
  }
}

// A card's class and level break before the middle dot, never after it: the
// dot and its spaces go with the level, at every size and in every language.
class LongClass : public Relaid {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia", "arquissacerdotisa", "female", 5001)}))};
  }
  void more(droid::JSONObject& r) override {
    droid::JSONObject catalog(lobbyCatalog());
    catalog.getJSONArray("classes").put(
        Json::obj("id", "arquissacerdotisa", "name", "Arquissacerdotisa"));
    droid::JSONArray catalogs;
    catalogs.put(reply(200, catalog.toString()));
    r.put("/api/game/catalog", catalogs);
  }
};

TEST_F(LongClass, TheCardNeverBreaksRightAfterTheMiddleDot) {
  eachSizeAndLanguage([&] {
    droid::TextView* detail = nullptr;
    testing_support::ViewTree::walk(ui->characterCards["c1"].get(), [&](droid::View* v) {
      auto* text = dynamic_cast<droid::TextView*>(v);
      if (text && text->text.toString().find("\u00B7") != std::string::npos) detail = text;
    });
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->layout, nullptr);
    const std::u16string shown = droid::jstr::toU16(detail->text.toString());
    for (const size_t end : breaks(*detail)) {
      std::u16string head = shown.substr(0, end);
      while (!head.empty() && head.back() == u' ') head.pop_back();
      EXPECT_NE(head.back(), u'\u00B7') << detail->text.toString();
    }
  });
}

// The hero panel's class and level, narrow at 800 x 600, never leave the
// level's number alone on a line: it keeps with its word.
TEST_F(Roster, TheLevelKeepsItsNumberWithItsWord) {
  ui->selectCharacter("c2");
  eachSizeAndLanguage([&] {
    for (droid::TextView* detail :
         {ui->heroDetails.get(), showing(ui->characterCards["c2"].get(),
                                         ui->details(Json::find(ui->characterList, "c2")))}) {
      ASSERT_NE(detail, nullptr);
      ASSERT_NE(detail->layout, nullptr);
      const std::u16string shown = droid::jstr::toU16(detail->text.toString());
      for (const size_t next : breaks(*detail)) {
        ASSERT_LT(next, shown.size());
        EXPECT_FALSE(shown[next] >= u'0' && shown[next] <= u'9') << detail->text.toString();
      }
    }
  });
}

TEST_F(Roster, BothCardsOfferTheDeletionLinkOnce) {
  for (const int height : {900, 720}) {
    host->setSurfaceSize(1280, height, 1.0f);
    ui->relayout();
    EXPECT_EQ(ui->compact, height == 720);
    int links = 0;
    testing_support::ViewTree::walk(ui->root.get(), [&](droid::View* v) {
      auto* text = dynamic_cast<droid::TextView*>(v);
      links += text && text->text.toString() == t("auth.delete_character");
    });
    EXPECT_EQ(links, 1) << height;
    showing(ui->root.get(), t("auth.delete_character"))->performClick();
    EXPECT_TRUE(ui->deleteOpen);
    EXPECT_TRUE(ui->deleteNameField);
    ui->closeDelete();
  }
}

// How many characters, and what the page offers beside the enter button.
class RosterSize : public LobbyTest, public testing::WithParamInterface<int> {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    std::vector<droid::JSONObject> list;
    for (int i = 1; i <= GetParam(); ++i) {
      list.push_back(hero("c" + std::to_string(i), "Heroi" + std::to_string(i)));
    }
    return {reply(200, roster(list))};
  }
};

TEST_P(RosterSize, OffersANewCharacterUpToFive) {
  const int count = GetParam();
  if (count == 0) {
    // An account without characters goes straight to the creation page,
    // which then has no way back.
    EXPECT_EQ(ui->mode, "create");
    EXPECT_EQ(showing(ui->root.get(), t("auth.your_characters")), nullptr);
    return;
  }
  const std::string limit = serverText("Esta conta já possui 6 personagens.");
  ASSERT_NE(limit, Api::errorKey("Esta conta já possui 6 personagens."));
  EXPECT_EQ(showing(ui->root.get(), t("auth.new_character")) != nullptr, count <= 5);
  EXPECT_EQ(showing(ui->root.get(), limit) != nullptr, count > 5);
  // At most the account's six cards; a line counts the characters past them.
  EXPECT_EQ(ui->characterCards.size(), static_cast<size_t>(std::min(count, 6)));
  EXPECT_EQ(ui->characterList.length(), std::min(count, 6));
  const std::string rest =
      activity->t("auth.roster_left_out", activity->i18n->integer(std::max(count - 6, 0)));
  EXPECT_EQ(showing(ui->root.get(), rest) != nullptr, count > 6);
  ui->showCreation();
  if (count > 5) {
    EXPECT_EQ(ui->mode, "characters");
    EXPECT_TRUE(ui->statusError);
    EXPECT_EQ(ui->statusText, limit);
  } else {
    EXPECT_EQ(ui->mode, "create");
    EXPECT_NE(showing(ui->root.get(), t("auth.your_characters")), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, RosterSize, testing::Values(0, 5, 6, 7, 5001));

class Reloads : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    const auto a = hero("c1", "Lia"), b = hero("c2", "Sombra"), c = hero("c3", "Tito");
    return {reply(200, roster({a, b, c})), reply(200, roster({a, b, c})),
            reply(200, roster({c, a}))};
  }
};

TEST_F(Reloads, KeepTheChoiceWhileItExists) {
  ui->selectCharacter("c2");
  ui->showCharacters();
  ASSERT_TRUE(settled());
  EXPECT_EQ(ui->selectedCharacter, "c2");
  // Gone from the list: the first one is chosen.
  ui->showCharacters();
  ASSERT_TRUE(settled());
  EXPECT_EQ(ui->selectedCharacter, "c3");
  EXPECT_EQ(ui->heroName->text.toString(), "Tito");
}

// A roster seen afresh (a new start of the client) picks the character the
// account entered the world with last, while it is still there.
TEST_F(Reloads, AFreshRosterPicksTheLastCharacterPlayed) {
  ui->selectCharacter("c2");
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([this] { return !sent("/api/game/start").empty() && !ui->busy; }));
  ui->selectedCharacter.clear();
  ui->showCharacters();
  ASSERT_TRUE(settled());
  EXPECT_EQ(ui->selectedCharacter, "c2");
  // Gone from the roster: the first one.
  ui->selectedCharacter.clear();
  ui->showCharacters();
  ASSERT_TRUE(settled());
  EXPECT_EQ(ui->selectedCharacter, "c3");
}

TEST_F(Reloads, ComingBackAsksOnlyForTheRoster) {
  const size_t catalogs = sent("/api/game/catalog").size();
  const size_t rosters = sent("/api/game/characters").size();
  ui->showCharacters();
  ASSERT_TRUE(settled());
  EXPECT_EQ(sent("/api/game/catalog").size(), catalogs);
  EXPECT_EQ(sent("/api/game/characters").size(), rosters + 1);
}

class RosterStatus : public LobbyTest, public testing::WithParamInterface<int> {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(GetParam(), R"({"error":"falhou"})"), reply(200, roster({hero("c1", "Lia")}))};
  }
  bool landed() override { return !sent("/api/game/characters").empty() && !ui->busy; }
};

TEST_P(RosterStatus, ExpirySignsOutOtherFailuresOfferARetry) {
  if (GetParam() == 401) {
    EXPECT_EQ(ui->mode, "login");
    EXPECT_TRUE(activity->resumeStore().getAll().empty());
    EXPECT_TRUE(activity->account.empty());
    return;
  }
  EXPECT_EQ(ui->mode, "characters");
  EXPECT_FALSE(ui->characterList);
  EXPECT_TRUE(ui->statusError);
  EXPECT_EQ(ui->statusText, t("transport.unavailable"));
  droid::TextView* retry = showing(ui->root.get(), t("auth.retry"));
  ASSERT_NE(retry, nullptr);
  retry->performClick();
  ASSERT_TRUE(settled());
  EXPECT_EQ(sent("/api/game/characters").size(), 2u);
  EXPECT_EQ(ui->characterCards.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RosterStatus, testing::Values(401, 500));

// A roster the server got wrong still shows every character.
class OddRoster : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    droid::JSONObject broken = hero("c1", "Lia");
    broken.put("wardrobe", Json::obj("character", "x"));
    droid::JSONObject strange = hero("c2", "Nix", "bardo");
    droid::JSONArray list;
    list.put(broken);
    list.put(strange);
    // No "vipUntil" at all.
    return {reply(200, Json::obj("characters", list).toString())};
  }
};

TEST_F(OddRoster, DrawsAPlaceholderAndANameWithoutAClass) {
  EXPECT_EQ(ui->mode, "characters");
  ASSERT_EQ(ui->characterCards.size(), 2u);
  EXPECT_EQ(ui->vipUntil, 0);
  ASSERT_EQ(ui->portraitFrame->getChildCount(), 1);
  EXPECT_EQ(dynamic_cast<CharacterView*>(ui->portraitFrame->getChildAt(0)), nullptr);
  ui->selectCharacter("c2");
  EXPECT_NE(dynamic_cast<CharacterView*>(ui->portraitFrame->getChildAt(0)), nullptr);
  EXPECT_EQ(ui->heroDetails->text.toString(), " · Nível\u00a01");
}

// A level as the server sent it and as the card shows it: held to nine
// digits and never below 0.
class RosterLevel : public LobbyTest,
                    public testing::WithParamInterface<std::pair<long long, std::string>> {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    droid::JSONObject character = hero("c1", "Lia", "bardo");
    character.put("level", GetParam().first);
    return {reply(200, roster({character}))};
  }
};

TEST_P(RosterLevel, IsShownInRange) {
  EXPECT_EQ(ui->heroDetails->text.toString(), std::string(" · Nível\u00a0") + GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RosterLevel,
    testing::Values(std::pair<long long, std::string>{7, "7"},
                    std::pair<long long, std::string>{2147483647, "999.999.999"},
                    std::pair<long long, std::string>{-2147483648LL, "0"},
                    std::pair<long long, std::string>{9223372036854775807LL, "999.999.999"}));

// World entry of a character the server has no sex for.
class SexFirst : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia", "mago", "")}))};
  }
  void more(droid::JSONObject& r) override {
    droid::JSONArray sex;
    sex.put(reply(200, roster({hero("c1", "Lia", "mago", "female")})));
    r.put("/api/game/characters/sex", sex);
    droid::JSONArray start;
    start.put(reply(503, R"({"error":"fora"})"));
    r.put("/api/game/start", start);
  }
};

TEST_F(SexFirst, TheFirstItemPostsFemaleAndEntersWithoutASecondPress) {
  EXPECT_EQ(caption(ui->primaryButton), t("auth.character_sex"));
  ui->primaryButton->performClick();
  ASSERT_TRUE(ui->sexDialog);
  EXPECT_TRUE(sent("/api/game/characters/sex").empty());
  droid::TextView* female = showing(ui->sexDialog->window.getDecorView(), t("realmShop.female"));
  ASSERT_NE(female, nullptr);
  EXPECT_NE(showing(ui->sexDialog->window.getDecorView(), t("realmShop.male")), nullptr);
  female->performClick();
  ASSERT_TRUE(waitFor([this] { return !sent("/api/game/start").empty() && !ui->busy; }));
  ASSERT_EQ(sent("/api/game/characters/sex").size(), 1u);
  EXPECT_EQ(sent("/api/game/characters/sex")[0].optString("body"),
            R"({"characterId":"c1","sex":"female"})");
  EXPECT_EQ(sent("/api/game/start")[0].optString("body"), R"({"characterId":"c1"})");
  EXPECT_EQ(activity->characterId, "c1");
  // The refused start leaves the roster with its error.
  EXPECT_EQ(ui->mode, "characters");
  EXPECT_TRUE(ui->statusError);
}

class RenameFirst : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    droid::JSONObject flagged = hero("c1", "Xx");
    flagged.put("nameChangeRequired", true);
    return {reply(200, roster({flagged})), reply(200, roster({hero("c1", "Novo")}))};
  }
  void more(droid::JSONObject& r) override {
    droid::JSONArray rename;
    rename.put(reply(200, "{}"));
    r.put("/api/game/characters/rename", rename);
  }
};

TEST_F(RenameFirst, TheRenameFormSendsTheTrimmedNameAndReloads) {
  EXPECT_EQ(caption(ui->primaryButton), t("auth.rename_character"));
  const size_t before = server->requests().size();
  ui->primaryButton->performClick();
  EXPECT_EQ(ui->mode, "rename");
  EXPECT_EQ(server->requests().size(), before);
  ui->nameField->setText("   ");
  ui->primaryButton->performClick();
  EXPECT_FALSE(ui->busy);
  ui->nameField->setText("  Novo ");
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  ASSERT_EQ(sent("/api/game/characters/rename").size(), 1u);
  EXPECT_EQ(sent("/api/game/characters/rename")[0].optString("body"),
            R"({"characterId":"c1","name":"Novo"})");
  EXPECT_EQ(sent("/api/game/characters").size(), 2u);
  EXPECT_EQ(ui->heroName->text.toString(), "Novo");
}

// A start reply that is not a world entry is a failure of the start.
class BadStart : public LobbyTest {
 protected:
  void more(droid::JSONObject& r) override {
    droid::JSONArray start;
    start.put(reply(200, R"({"unexpected":true})"));
    r.put("/api/game/start", start);
  }
};

TEST_F(BadStart, StaysInTheLobbyAndIsRecordedUnderStart) {
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([this] { return !sent("/api/game/start").empty() && !ui->busy; }));
  EXPECT_EQ(ui->mode, "characters");
  EXPECT_EQ(activity->screenRoot, ui->root);
  EXPECT_TRUE(ui->statusError);
  EXPECT_FALSE(ui->statusText.empty());
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  EXPECT_TRUE(waitFor([&] {
    if (!log.exists()) return false;
    for (const droid::JSONObject& entry : FailureLog::read(log)) {
      if (entry.optString("stage") == "start") return true;
    }
    return false;
  }));
}

// The roster's answer is still on its way when the activity ends.
class RosterInFlight : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    droid::JSONObject silent;
    silent.put("mode", "stallHead");
    silent.put("seconds", 1);
    return {silent};
  }
  bool landed() override { return !sent("/api/game/characters").empty(); }
};

TEST_F(RosterInFlight, AnAnswerAfterTheActivityIsGoneIsDropped) {
  ASSERT_TRUE(ui->busy);
  const std::weak_ptr<MainActivity> ended = activity;
  const std::weak_ptr<Api> api = activity->api;
  ui.reset();
  release();
  // The request in flight does not keep the activity alive...
  EXPECT_TRUE(ended.expired());
  // ...and its callback, which lets go of the web API once it has run on the
  // worker, touches nothing of it (a freed activity is an ASan report).
  EXPECT_TRUE(waitFor([&] { return api.expired(); }));
}

}  // namespace
}  // namespace orvek::test
