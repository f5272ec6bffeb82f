// The lobby for real: the activity's start-up road, sign-in, the roster,
// creation and deletion against the local world, checked through its log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/login/LoginUI.h"
#include "game/net/local_world.h"
#include "lobby_fixture.h"

namespace orvek::test {
namespace {

// Signs a seeded account in through the real login form before each test, so a test body starts on
// the roster page with no request running. The tests then drive the page through ui and check what
// reached the server through the world's log.
class LocalLobby : public ActivityTest {
 protected:
  // The world is built before the setup is filled, since the base address is asked of it. The
  // trust file lets the client accept the world's own certificate authority.
  void configure(MainActivity::Setup& setup) override {
    world = std::make_unique<LocalWorld>();
    setup.apiBase = world->base();
    setup.trustFile = std::string(ORVEK_BINARY_DIR) + "/local-world/ca.pem";
  }
  void SetUp() override {
    ActivityTest::SetUp();
    ui = MainActivityProbe::accountUI(*activity);
    // The login page is built some time after start-up and accountField is null until then, so
    // filling it at once would dereference null.
    ASSERT_TRUE(waitFor([this] { return ui->accountField != nullptr; }));
    ui->accountField->setText("orvek");
    ui->passwordField->setText("orvek123");
    ui->primaryButton->performClick();
    // Both conditions are needed: the mode names the page, and busy clears only when its request
    // has ended.
    ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }))
        << ui->mode << " " << ui->statusText;
  }
  // The bodies of the world's web requests to the path, in order.
  std::vector<droid::JSONObject> requests(const std::string& method, const std::string& path) {
    // Each match is the whole log entry, so a caller can read its "status" beside its "body".
    std::vector<droid::JSONObject> out;
    for (const droid::JSONObject& entry : world->log()) {
      if (entry.optString("kind") == "http" && entry.optString("method") == method &&
          entry.optString("path") == path) {
        out.push_back(entry);
      }
    }
    return out;
  }
  void TearDown() override {
    // The activity ends first, so the server it talks to is still there while it shuts down.
    ActivityTest::TearDown();
    world.reset();
  }

  std::unique_ptr<LocalWorld> world;
  std::shared_ptr<LoginUI> ui;
};

TEST_F(LocalLobby, CreatesACharacterAndLeavesTheLobbyForTheWorld) {
  ASSERT_EQ(ui->characterCards.size(), 2u);
  EXPECT_EQ(ui->heroName->text.toString(), "Aventureiro");
  EXPECT_EQ(requests("GET", "/api/game/catalog").size(), 1u);
  ui->showCreation();
  // The staff's class of the world's catalogue is not offered.
  EXPECT_EQ(ui->classCards.size(), 6u);
  showing(ui->root.get(), activity->t("realmShop.female"))->performClick();
  ui->classCards["mago"]->performClick();
  ui->nameField->setText(" Sombra ");
  ui->primaryButton->performClick();
  // Success swaps the screen root and a refusal only clears busy. Waiting for either ends the wait
  // on a refusal too, and the next line then fails with the lobby's status text.
  ASSERT_TRUE(waitFor([this] { return activity->screenRoot != ui->root || !ui->busy; }));
  EXPECT_NE(activity->screenRoot, ui->root) << ui->statusText;
  const auto made = requests("POST", "/api/game/characters");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].optInt("status", 0), 200);
  EXPECT_EQ(made[0].getJSONObject("body").optString("name"), "Sombra");
  // The world enters with the character it made, under the id it gave it.
  std::string created;
  // The last creation event wins. With none, created stays empty, which is checked before the
  // comparisons so that two empty ids cannot pass as equal.
  for (const droid::JSONObject& entry : world->log()) {
    if (entry.optString("event") == "character.create") created = entry.optString("character");
  }
  EXPECT_FALSE(created.empty());
  EXPECT_EQ(activity->characterId, created);
  // It is the one played last: the roster and the next sign-in pick it.
  EXPECT_EQ(ui->selectedCharacter, created);
  EXPECT_EQ(activity->preferences->getString("lastCharacter." + activity->account, ""), created);
}

TEST_F(LocalLobby, DeletingTheLastCharacterOpensCreation) {
  // The god goes first: the warrior is left, and the roster stays.
  ui->selectCharacter("c2");
  ui->openDelete();
  // The name is typed in lower case because the match ignores case; without a match the delete
  // button stays disabled.
  ui->deleteNameField->setText("divina");
  ui->deleteCharacterButton->performClick();
  // The click sets busy before it returns, so this waits for the server's reply.
  ASSERT_TRUE(waitFor([this] { return !ui->busy; }));
  EXPECT_EQ(ui->mode, "characters");
  ASSERT_EQ(ui->characterCards.size(), 1u);
  ui->selectCharacter("c1");
  ui->openDelete();
  ui->deleteNameField->setText("aventureiro");
  ui->deleteCharacterButton->performClick();
  ASSERT_TRUE(waitFor([this] { return !ui->busy; }));
  EXPECT_EQ(ui->mode, "create");
  // The message carries the name as the roster spells it, not the "aventureiro" that was typed.
  EXPECT_EQ(ui->statusText, activity->t("auth.character_deleted", "Aventureiro"));
  const auto deleted = requests("POST", "/api/game/characters/delete");
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[1].optInt("status", 0), 200);
  // Back has nowhere to go without characters.
  EXPECT_FALSE(ui->handleBack());
}

// The sex chosen at registration is the one marked on the first creation page.
TEST_F(LocalLobby, TheRegistrationsSexIsPreselectedOnCreation) {
  for (const char* sex : {"male", "female"}) {
    SCOPED_TRACE(sex);
    // Each pass starts signed in, first from SetUp and then from the account just registered, so
    // it must sign out before the registration form can be opened.
    ui->logout();
    ASSERT_TRUE(waitFor([this] { return ui->mode == "login" && !ui->busy; }));
    ui->showRegister();
    // One world serves both passes, so each registers its own account: nova_male, then
    // nova_female.
    const std::string name = std::string("nova_") + sex;
    ui->accountField->setText(name);
    ui->emailField->setText(name + "@example.com");
    ui->emailConfirmationField->setText(name + "@example.com");
    showing(ui->root.get(), activity->t(std::string("realmShop.") + sex))->performClick();
    ui->passwordField->setText("segredo123");
    ui->confirmationField->setText("segredo123");
    ui->primaryButton->performClick();
    // A new account has no characters, so registration lands on the creation page and not on the
    // roster.
    ASSERT_TRUE(waitFor([this] { return ui->mode == "create" && !ui->busy; }))
        << ui->mode << " " << ui->statusText;
    EXPECT_EQ(ui->creationSex, sex);
    EXPECT_TRUE(
        showing(ui->root.get(), activity->t(std::string("realmShop.") + sex))->isSelected());
    // The std::string makes this compare text; two const char pointers would compare addresses.
    const char* other = std::string(sex) == "male" ? "female" : "male";
    EXPECT_FALSE(
        showing(ui->root.get(), activity->t(std::string("realmShop.") + other))->isSelected());
  }
}

// The account card before any sign-in, against the local world.
class LocalAccount : public ActivityTest {
 protected:
  // Same world as LocalLobby's, but with no sign-in, so the test starts on the login page.
  void configure(MainActivity::Setup& setup) override {
    world = std::make_unique<LocalWorld>();
    setup.apiBase = world->base();
    setup.trustFile = std::string(ORVEK_BINARY_DIR) + "/local-world/ca.pem";
  }
  void TearDown() override {
    ActivityTest::TearDown();
    world.reset();
  }
  std::unique_ptr<LocalWorld> world;
};

// The bare account name "orvek" is refused and keeps the reset page with an error; the address
// "orvek@localhost" is accepted and returns to login.
TEST_F(LocalAccount, AResetByTheAccountsEmailSignsInWithTheNewPassword) {
  auto ui = MainActivityProbe::accountUI(*activity);
  ASSERT_TRUE(waitFor([&] { return ui->accountField != nullptr; }));
  const struct {
    const char* account;
    bool done;
  } cases[] = {{"orvek", false}, {"orvek@localhost", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    ui->showReset();
    ui->accountField->setText(c.account);
    ui->passwordField->setText("novasenha1");
    ui->confirmationField->setText("novasenha1");
    ui->primaryButton->performClick();
    // Only the end of the request is awaited, because the two cases finish on different pages.
    ASSERT_TRUE(waitFor([&] { return !ui->busy; }));
    EXPECT_EQ(ui->mode, c.done ? "login" : "reset");
    EXPECT_EQ(ui->statusError, !c.done) << ui->statusText;
    if (c.done) {
      EXPECT_EQ(ui->statusText, activity->t("auth.reset_success"));
    }
  }
  // The login page keeps the address used for the reset, so only the new password has to be typed.
  EXPECT_EQ(ui->accountName, "orvek@localhost");
  ui->passwordField->setText("novasenha1");
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([&] { return ui->mode == "characters" && !ui->busy; }))
      << ui->mode << " " << ui->statusText;
}

}  // namespace
}  // namespace orvek::test
