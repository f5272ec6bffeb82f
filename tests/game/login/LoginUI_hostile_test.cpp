// The lobby against a server whose every text is a megabyte long: the roster
// of thirteen characters and a catalogue whose classes the bundles cannot
// translate. The replies reach the lobby through the real web API client,
// which cuts every text as it reads them: sign-in goes on, the cards lay out
// their names cut, and a character can still be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/graphics/text_shape.h"
#include "game/common/PlainText.h"
#include "game/diag/FailureLog.h"
#include "lobby_fixture.h"

namespace droid::gfx {
void resetShapeCacheForTesting();
}

namespace orvek::test {
namespace {

const std::string& megabyte() {
  static const std::string text(1 << 20, 'W');
  return text;
}

class HostileLobby : public LobbyTest {
 protected:
  // How many characters the roster holds.
  virtual int characters() const { return 13; }
  std::vector<droid::JSONObject> rosters() override {
    std::vector<droid::JSONObject> characters;
    for (int i = 0; i < this->characters(); ++i) {
      characters.push_back(hero("c" + std::to_string(i), megabyte() + std::to_string(i)));
    }
    return {reply(200, roster(characters, "female"))};
  }
  void more(droid::JSONObject& r) override {
    // Every class's name and description a megabyte long.
    droid::JSONObject catalog(lobbyCatalog());
    for (droid::JSONObject record : Json::list(catalog.getJSONArray("classes"))) {
      record.put("name", record.optString("name") + megabyte());
      record.put("description", record.optString("description") + megabyte());
    }
    r.put("/api/game/catalog", droid::JSONArray().put(reply(200, catalog.toString())));
  }
  // The longest text shaped while the lobby is drawn.
  long long longestDrawn() {
    droid::gfx::resetShapeCacheForTesting();
    frame();
    return droid::gfx::shapeStats().longest;
  }
};

TEST_F(HostileLobby, TheRosterShowsItsNamesCut) {
  ASSERT_EQ(ui->mode, "characters");
  // The account's six; the line under them counts the other seven.
  EXPECT_EQ(ui->characterCards.size(), 6u);
  EXPECT_NE(showing(ui->root.get(), activity->t("auth.roster_left_out", "7")), nullptr);
  const std::string name = std::string(plaintext::kNameUnits, 'W') + "\u2026";
  EXPECT_EQ(ui->heroName->text.toString(), name);
  EXPECT_NE(showing(ui->root.get(), name), nullptr);
  // A name and the class's name with the lobby's own words around them.
  EXPECT_LE(longestDrawn(), plaintext::kLineUnits);
}

class HostileCreation : public HostileLobby {
 protected:
  int characters() const override { return 2; }
};

TEST_F(HostileCreation, TheClassesShowAsSentCutAndACharacterCanBeMade) {
  // The classes the bundles do not know show as the server sent them, cut;
  // the miss is told once.
  ui->showCreation();
  ASSERT_EQ(ui->mode, "create");
  EXPECT_EQ(ui->classCards.size(), 6u);
  ui->classCards["mago"]->performClick();
  EXPECT_EQ(ui->selectedClass, "mago");
  EXPECT_EQ(ui->classDescription->text.toString().rfind("Domina o fogo e o gelo", 0), 0u);
  EXPECT_LE(longestDrawn(), plaintext::kTextUnits);
  // The description keeps to its box: the look and the create button stay
  // on the screen below it.
  frame();
  EXPECT_LE(ui->classDescription->getLineCount(), 2);
  const int screen = ui->root->getRootView()->getHeight();
  for (droid::View* below :
       {ui->root->findViewWithTag(droid::Obj(std::string("create.appearance"))),
        static_cast<droid::View*>(ui->primaryButton.get())}) {
    ASSERT_NE(below, nullptr);
    int at[2] = {0, 0};
    below->getLocationOnScreen(at);
    EXPECT_GT(below->getHeight(), 0);
    EXPECT_LE(at[1] + below->getHeight(), screen);
  }
  ui->nameField->setText("Sombra");
  EXPECT_TRUE(ui->primaryButton->isEnabled());
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  int told = 0;
  EXPECT_TRUE(waitFor([&] {
    told = 0;
    if (!log.exists()) return false;
    for (const droid::JSONObject& entry : FailureLog::read(log)) {
      if (entry.optString("stage") == "catalog") ++told;
    }
    return told > 0;
  }));
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace orvek::test
