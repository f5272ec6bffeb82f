// The lobby's creation page and the character deletion window on the real
// activity against the scripted server, and the golden pictures of the
// roster and the creation page.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/grid_layout.h"
#include "droid/view/progress.h"
#include "droid/view/view_misc.h"
#include "game/i18n/I18n.h"
#include "game/screens/CharacterEditor.h"
#include "game/support/text_fit.h"
#include "lobby_fixture.h"
#include "support/window_golden.h"

namespace orvek::test {
namespace {

class Creation : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia")}, "male"))};
  }
  void SetUp() override {
    LobbyTest::SetUp();
    ui->showCreation();
    ASSERT_EQ(ui->mode, "create");
  }
};

TEST_F(Creation, OffersEveryClassButTheStaffs) {
  EXPECT_EQ(ui->classCards.size(), 6u);
  EXPECT_EQ(ui->classCards.count("guardiao"), 0u);
  // The class after the staff's takes its cell: the third of the first row.
  auto* cell = ui->classCards["arqueiro"]->getParent();
  auto* params = dynamic_cast<droid::GridLayout::LayoutParams*>(
      static_cast<droid::View*>(cell)->getLayoutParams().get());
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->rowSpec.start, 0);
  EXPECT_EQ(params->columnSpec.start, 2);
  EXPECT_EQ(ui->role("arqueiro"), t("auth.role.arqueiro"));
  EXPECT_THROW(ui->role("bardo"), droid::IllegalArgumentException);
  // The sex comes from the roster's default.
  EXPECT_EQ(ui->creationSex, "male");
  ui->classCards["mago"]->performClick();
  EXPECT_EQ(ui->selectedClass, "mago");
  EXPECT_EQ(ui->classDescription->text.toString(), "Domina o fogo e o gelo à distância.");
  EXPECT_EQ(ui->classChecks["mago"]->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(ui->classChecks["ladino"]->getVisibility(), droid::View::INVISIBLE);
}

TEST_F(Creation, TheButtonWaitsForAClassAndThreeLetters) {
  const struct {
    const char* cls;
    const char* name;
    bool enabled;
  } cases[] = {
      {"", "Sombra", false}, {"mago", "ab  ", false}, {"mago", "  abc ", true},
      {"mago", "", false},   {"ladino", "abc", true},
  };
  for (const auto& c : cases) {
    ui->selectClass(c.cls);
    ui->nameField->setText(c.name);
    EXPECT_EQ(ui->primaryButton->isEnabled(), c.enabled) << c.cls << " '" << c.name << "'";
  }
  // The field takes at most 32 characters.
  ui->nameField->setText(std::string(40, 'a'));
  EXPECT_EQ(ui->nameField->text.toString().size(), 32u);
}

TEST_F(Creation, ChoicesSurviveARebuild) {
  droid::TextView* female = showing(ui->root.get(), t("realmShop.female"));
  ASSERT_NE(female, nullptr);
  female->performClick();
  ui->classCards["ladino"]->performClick();
  ui->nameField->setText("Sombra");
  ui->relayout();
  EXPECT_EQ(ui->creationSex, "female");
  EXPECT_TRUE(showing(ui->root.get(), t("realmShop.female"))->isSelected());
  EXPECT_EQ(ui->selectedClass, "ladino");
  EXPECT_EQ(ui->nameField->text.toString(), "Sombra");
  EXPECT_TRUE(ui->classCards["ladino"]->isSelected());
  EXPECT_TRUE(ui->primaryButton->isEnabled());
  // The page's one field keeps the typing, after the name typed so far.
  EXPECT_TRUE(ui->nameField->isFocused());
  host->dispatchChar(U'x');
  EXPECT_EQ(ui->nameField->text.toString(), "Sombrax");
}

class Create : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia")}, defaultSexOf()))};
  }
  virtual std::string defaultSexOf() { return "female"; }
  droid::JSONObject routes() override {
    droid::JSONObject r = LobbyTest::routes();
    // The roster first, then the refusal of the new character.
    droid::JSONArray characters = r.getJSONArray("/api/game/characters");
    characters.put(reply(409, R"({"error":"Já existe um personagem com este nome."})"));
    return r;
  }
  std::vector<droid::JSONObject> creations() {
    std::vector<droid::JSONObject> out;
    for (const auto& request : sent("/api/game/characters")) {
      if (request.optString("method") == "POST") out.push_back(request);
    }
    return out;
  }
  void fill() {
    ui->showCreation();
    ui->classCards["mago"]->performClick();
    ui->nameField->setText("  Sombra ");
  }
};

TEST_F(Create, SendsTheTrimmedNameTheSexAndTheDefaultLook) {
  fill();
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([this] { return !creations().empty() && !ui->busy; }));
  EXPECT_EQ(creations()[0].optString("body"),
            R"({"classId":"mago","name":"Sombra","sex":"female",)"
            R"("wardrobe":{"character":0,"hue":0,"saturation":100,"brightness":100}})");
  // The refusal keeps the page with everything typed.
  EXPECT_EQ(ui->mode, "create");
  EXPECT_TRUE(ui->statusError);
  EXPECT_EQ(ui->statusText, serverText("Já existe um personagem com este nome."));
  EXPECT_EQ(ui->nameField->text.toString(), "  Sombra ");
  EXPECT_EQ(ui->selectedClass, "mago");
}

class CreateWithoutSex : public Create {
 protected:
  std::string defaultSexOf() override { return ""; }
};

TEST_F(CreateWithoutSex, AsksForTheSexAndSendsNothing) {
  fill();
  ui->primaryButton->performClick();
  EXPECT_EQ(ui->statusMessageKey, "auth.character_sex");
  EXPECT_TRUE(ui->statusError);
  EXPECT_FALSE(ui->busy);
  EXPECT_TRUE(creations().empty());
}

// The appearance overlay of the creation page: the editor with the caption
// "character.pc.use", whose save only hands the look to the page.
class Appearance : public Create {
 protected:
  droid::View* tagged(const std::string& tag) {
    return ui->root ? ui->root->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  void press(const std::string& tag) {
    droid::View* view = tagged(tag);
    ASSERT_NE(view, nullptr) << tag;
    ASSERT_TRUE(view->performClick()) << tag;
    frame();
  }
  // Drags the hue bar's knob past its right end.
  void hueToTheEnd() {
    auto* bar = dynamic_cast<droid::SeekBar*>(tagged("character.pc.hue"));
    ASSERT_NE(bar, nullptr);
    const float y = static_cast<float>(bar->getHeight()) / 2;
    for (int action : {0, 2, 1}) {
      const float x = action == 0 ? 1.0f : static_cast<float>(bar->getWidth() + 40);
      bar->onTouchEvent(*droid::MotionEvent::obtain(0, 0, action, x, y, 0));
    }
  }
};

TEST_F(Appearance, TheChosenLookIsTheNewCharactersWardrobe) {
  fill();
  frame();
  const size_t requests = server->requests().size();
  press("create.appearance");
  ASSERT_TRUE(ui->appearanceOpen);
  ASSERT_TRUE(ui->appearanceEditor);
  auto* use = dynamic_cast<droid::Button*>(tagged("character.save"));
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->text.toString(), t("character.pc.use"));
  press("character.option.3");
  hueToTheEnd();
  // A rebuild while it is open carries the edit into the new editor.
  // The old editor is held while the two are compared, so that the new one
  // cannot be given its freed place.
  std::shared_ptr<CharacterEditor> before = ui->appearanceEditor;
  ui->relayout();
  frame();
  ASSERT_NE(ui->appearanceEditor, before);
  before.reset();
  EXPECT_EQ(ui->appearanceEditor->state.look, (CharacterLook{3, 359, 100, 100}));
  press("character.save");
  EXPECT_FALSE(ui->appearanceOpen);
  EXPECT_FALSE(ui->appearanceEditor);
  EXPECT_EQ(ui->look, (CharacterLook{3, 359, 100, 100}));
  EXPECT_EQ(server->requests().size(), requests);
  EXPECT_EQ(ui->nameField->text.toString(), "  Sombra ");

  // Its back button and the Back key close it and keep the look.
  press("create.appearance");
  press("character.option.6");
  droid::TextView* back = showing(ui->root.get(), t("auth.email_back"));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->performClick());
  EXPECT_FALSE(ui->appearanceOpen);
  press("create.appearance");
  EXPECT_EQ(ui->appearanceEditor->state.look, (CharacterLook{3, 359, 100, 100}));
  press("character.option.7");
  EXPECT_TRUE(ui->handleBack());
  EXPECT_FALSE(ui->appearanceOpen);
  EXPECT_FALSE(ui->appearanceEditor);
  EXPECT_EQ(ui->look, (CharacterLook{3, 359, 100, 100}));

  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([this] { return !creations().empty() && !ui->busy; }));
  EXPECT_EQ(creations()[0].optString("body"),
            R"({"classId":"mago","name":"Sombra","sex":"female",)"
            R"("wardrobe":{"character":3,"hue":359,"saturation":100,"brightness":100}})");
  // A new creation page starts from the plain look, closed.
  press("create.appearance");
  ui->showCreation();
  EXPECT_FALSE(ui->appearanceOpen);
  EXPECT_EQ(ui->look, (CharacterLook{0, 0, 100, 100}));
}

// A new account's lobby: its empty roster leads to the creation page.
class FirstCreation : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override { return {reply(200, roster({}))}; }
  bool landed() override { return ui->mode == "create" && !ui->busy; }
};

// The points that the end-to-end run clicks at 1280 x 720 lie on their
// controls: the creation page's and its appearance overlay's.
TEST_F(FirstCreation, TheEndToEndPointsHitTheirControls) {
  const droid::JSONObject points =
      droid::JSONObject(droid::Files::readString(
                            droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/e2e/points.json")))
          .getJSONObject("points");
  const auto inside = [](const std::string& point, droid::View* view) {
    EXPECT_TRUE(onControl(point, view));
  };
  const auto tagged = [&](const std::string& tag) {
    return ui->root->findViewWithTag(droid::Obj(tag));
  };
  frame();
  ASSERT_TRUE(ui->compact);
  inside("creation.male", showing(ui->root.get(), t("realmShop.male")));
  inside("creation.class.guerreiro", ui->classCards["guerreiro"].get());
  inside("creation.name", ui->nameField.get());
  inside("creation.appearance", tagged("create.appearance"));
  ASSERT_TRUE(tagged("create.appearance")->performClick());
  frame();
  inside("appearance.option.1", tagged("character.option.1"));
  inside("appearance.hue", tagged("character.pc.hue"));
  inside("appearance.use", tagged("character.save"));
  // The drag ends right of the bar's track, on the same line.
  droid::View* bar = tagged("character.pc.hue");
  int at[2];
  bar->getLocationInWindow(at);
  EXPECT_GE(points.getJSONObject("appearance.hueEnd").getInt("x"), at[0] + bar->getWidth());
  EXPECT_EQ(points.getJSONObject("appearance.hueEnd").getInt("y"),
            points.getJSONObject("appearance.hue").getInt("y"));
}

// The deletion window over a roster of two, then of one.
class Deletion : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia"), hero("c2", "Sombra")}))};
  }
  void more(droid::JSONObject& r) override {
    droid::JSONArray deletions;
    deletions.put(reply(200, roster({hero("c1", "Lia")})));
    deletions.put(reply(200, R"({})"));
    r.put("/api/game/characters/delete", deletions);
  }
  void open(const std::string& id) {
    ui->selectCharacter(id);
    ui->openDelete();
    ASSERT_TRUE(ui->deleteOpen);
    ASSERT_TRUE(ui->deleteNameField);
    EXPECT_TRUE(ui->deleteNameField->isFocused());  // the window opened takes the typing
  }
};

TEST_F(Deletion, TheTypedNameMustMatchInAnyCase) {
  open("c2");
  const struct {
    const char* typed;
    bool enabled;
  } cases[] = {{"", false},      {"Sombr", false},   {"Sombras", false},
               {"sombra", true}, {" SOMBRA ", true}, {"Sombra", true}};
  for (const auto& c : cases) {
    ui->deleteNameField->setText(c.typed);
    EXPECT_EQ(ui->deleteCharacterButton->isEnabled(), c.enabled) << "'" << c.typed << "'";
    EXPECT_EQ(ui->deleteNamed(), c.enabled) << "'" << c.typed << "'";
  }
  ui->deleteNameField->setText("Sombr");
  ui->deleteCharacter();
  EXPECT_TRUE(sent("/api/game/characters/delete").empty());

  ui->deleteNameField->setText(" SOMBRA ");
  ui->deleteCharacterButton->performClick();
  EXPECT_TRUE(ui->busy);
  ui->closeDelete();  // ignored while the request runs
  EXPECT_TRUE(ui->deleteOpen);
  ASSERT_TRUE(waitFor([this] { return !ui->busy; }));
  ASSERT_EQ(sent("/api/game/characters/delete").size(), 1u);
  EXPECT_EQ(sent("/api/game/characters/delete")[0].optString("body"),
            R"({"characterId":"c2","name":"SOMBRA"})");
  EXPECT_FALSE(ui->deleteOpen);
  EXPECT_EQ(ui->mode, "characters");
  EXPECT_EQ(ui->selectedCharacter, "c1");
  EXPECT_EQ(ui->characterCards.size(), 1u);
  EXPECT_EQ(ui->statusText, activity->t("auth.character_deleted", "Sombra"));

  // The last one: the reply without "characters" opens the creation page.
  open("c1");
  ui->deleteNameField->setText("lia");
  ui->deleteCharacterButton->performClick();
  ASSERT_TRUE(waitFor([this] { return !ui->busy; }));
  EXPECT_EQ(ui->mode, "create");
  EXPECT_EQ(ui->statusMessageKey, "auth.character_deleted");
  EXPECT_EQ(ui->statusText, activity->t("auth.character_deleted", "Lia"));
  EXPECT_FALSE(ui->statusError);
}

TEST_F(Deletion, BackClosesTheWindow) {
  open("c1");
  ui->deleteNameField->setText("Li");
  EXPECT_TRUE(ui->handleBack());
  EXPECT_FALSE(ui->deleteOpen);
  EXPECT_TRUE(ui->deleteConfirmName.empty());
  EXPECT_FALSE(ui->deleteNameField);
}

// The lobby as a player sees it, in pt-BR.
class LobbyPictures : public LobbyTest {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia", "mago", "female", 12),
                               hero("c2", "Sombra", "ladino", "male", 3),
                               hero("c3", "Tito", "paladino", "male", 27)}))};
  }
  void SetUp() override {
    LobbyTest::SetUp();
    host->setSurfaceSize(1280, 900, 1.0f);
    ui->relayout();
  }
  void check(const std::string& name) {
    // A glyph drawn for the first time is filled from its outline and later
    // from its mask: each picture starts from an empty cache.
    droid::gfx::clearGlyphCache();
    ui->relayout();
    EXPECT_TRUE(testing_support::windowMatchesGolden(*host, "tests/game/login/golden", name));
  }
};

TEST_F(LobbyPictures, RosterAndCreationPage) {
  ASSERT_EQ(activity->i18n->code(), "pt-BR");
  ASSERT_FALSE(ui->compact);
  ui->selectCharacter("c2");
  check("roster_lobby");
  ui->showCreation();
  ui->classCards["sacerdote"]->performClick();
  ui->nameField->setText("Aurora");
  check("creation_lobby");
}

// The creation page in each language, with a sex preselected by the roster
// and the priest chosen: chosen marks inside their buttons, role texts
// inside their cards, the account card on one line.
class CreationPictures : public LobbyPictures {
 protected:
  std::vector<droid::JSONObject> rosters() override {
    return {reply(200, roster({hero("c1", "Lia", "mago", "female", 12)}, "female"))};
  }
};

TEST_F(CreationPictures, EveryLanguage) {
  for (const char* code : {"pt-BR", "en", "es"}) {
    SCOPED_TRACE(code);
    activity->changeLanguage(code);
    ui->showCreation();
    ASSERT_EQ(ui->creationSex, "female");
    ui->classCards["sacerdote"]->performClick();
    ui->nameField->setText("Aurora");
    check(std::string("creation_") + code);
    auto* badge = dynamic_cast<droid::TextView*>(
        ui->root->findViewWithTag(droid::Obj(std::string("auth.account.status"))));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getLineCount(), 1);
    host->setSurfaceSize(1280, 720, 1.0f);
    ui->relayout();
    ASSERT_TRUE(ui->compact);
    check(std::string("creation_compact_") + code);
    host->setSurfaceSize(1280, 900, 1.0f);
  }
}

// The roster and the creation page read whole in every language at every
// screen size, nothing on them under 11 pixels.
TEST_F(LobbyPictures, TheLobbyReadsWholeInEveryLanguageAndSize) {
  std::vector<std::string> found;
  constexpr float smallest = 11.0f;
  const auto look = [&](const std::string& where) {
    ui->relayout();
    frame();
    const Screen screen{host->surfaceWidth(), host->surfaceHeight(), smallest};
    for (const Misfit& m : misfits(ui->root.get(), 9.0f, 2.0f, nullptr, screen)) {
      found.push_back(where + ": \"" + m.text + "\" " + m.what);
    }
  };
  struct Size {
    int width, height;
  };
  for (const auto& [width, height] : {Size{1280, 720}, Size{1920, 1080}, Size{1280, 900},
                                      Size{720, 1280}, Size{1024, 640}, Size{800, 600}}) {
    host->setSurfaceSize(width, height, 1.0f);
    for (const char* code : I18n::CODES) {
      activity->changeLanguage(code);
      const std::string where =
          std::string(code) + " " + std::to_string(width) + "x" + std::to_string(height);
      ui->selectCharacter("c2");
      look(where + " roster");
      ui->showCreation();
      ui->classCards["sacerdote"]->performClick();
      look(where + " creation");
      ui->handleBack();
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

}  // namespace
}  // namespace orvek::test
