// The sign-in cards on the real UI host: the card choice, the widget kit, the
// language picker, the status line across a language change, Back, and two
// golden pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "game/i18n/I18n.h"
#include "game/login/SavedLogin.h"
#include "game/support/content_store.h"
#include "login_fixture.h"
#include "support/golden_image.h"

namespace orvek::test {
namespace {

// Every view below the root, depth first.
void walk(droid::View* view, const std::function<void(droid::View*)>& visit) {
  visit(view);
  if (auto* group = dynamic_cast<droid::ViewGroup*>(view)) {
    for (int i = 0; i < group->getChildCount(); ++i) walk(group->getChildAt(i), visit);
  }
}

droid::View* described(droid::View* root, const std::string& description) {
  droid::View* found = nullptr;
  walk(root, [&](droid::View* v) {
    if (!found && v->contentDescription == description) found = v;
  });
  return found;
}

class Cards : public LoginTest {
 protected:
  void resize(int width, int height) {
    host->setSurfaceSize(width, height, 1.0f);
    ui->relayout();
  }
  LoginUI::CardFit* fit() {
    LoginUI::CardFit* found = nullptr;
    walk(ui->root.get(), [&](droid::View* v) {
      if (!found) found = dynamic_cast<LoginUI::CardFit*>(v);
    });
    return found;
  }
};

TEST_F(Cards, TheWindowChoosesTheCard) {
  const struct {
    int width, height;
    bool compact;
    int margin;
  } cases[] = {
      {1280, 720, true, 8},    // landscape, at most 899 dp high
      {1280, 900, false, 24},  // the wide lobby card
      {700, 1000, false, 12},  // portrait, narrow
      {760, 1000, false, 24},  // portrait at 760 dp: wide
  };
  for (const auto& c : cases) {
    resize(c.width, c.height);
    EXPECT_EQ(ui->compact, c.compact) << c.width << "x" << c.height;
    ASSERT_NE(fit(), nullptr);
    EXPECT_EQ(fit()->marginX, c.margin) << c.width << "x" << c.height;
    frame();
    EXPECT_GT(ui->primaryButton->getWidth(), 0) << c.width << "x" << c.height;
  }
}

TEST_F(Cards, KitFieldsAndThePicker) {
  EXPECT_EQ(ui->passwordField->inputType, 129);
  EXPECT_EQ(ui->accountField->inputType, 524289);
  EXPECT_EQ(ui->passwordField->filters.size(), 1u);
  EXPECT_EQ(ui->accountField->filters.size(), 1u);

  activity->changeLanguage("en");
  const std::string english = activity->t("lang.english");
  droid::View* selected = described(ui->root.get(), activity->i18n->tv("lang.selected", {english}));
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->isSelected());
  // The second of the three choices.
  auto* choices = selected->getParent();
  ASSERT_EQ(choices->getChildCount(), 3);
  EXPECT_EQ(choices->getChildAt(1), selected);
  EXPECT_FALSE(choices->getChildAt(0)->isSelected());
  EXPECT_EQ(choices->getChildAt(0)->contentDescription,
            activity->i18n->tv("lang.select", {activity->t("lang.portuguese")}));
}

TEST_F(Cards, ALanguageSwitchKeepsTheTypedRegistration) {
  ui->showRegister();
  ui->accountField->setText("ana");
  ui->emailField->setText("ana@x.org");
  ui->passwordField->setText("segredo");
  droid::View* spanish =
      described(ui->root.get(), activity->i18n->tv("lang.select", {activity->t("lang.spanish")}));
  ASSERT_NE(spanish, nullptr);
  spanish->performClick();
  EXPECT_EQ(activity->i18n->code(), "es");
  EXPECT_EQ(ui->mode, "register");
  EXPECT_EQ(ui->accountField->text.toString(), "ana");
  EXPECT_EQ(ui->emailField->text.toString(), "ana@x.org");
  EXPECT_EQ(ui->passwordField->text.toString(), "segredo");
}

TEST_F(Cards, AKeyedStatusFollowsTheLanguageWithoutARequest) {
  const size_t before = server->requests().size();
  ui->statusKey("auth.fill_credentials", true);
  EXPECT_EQ(ui->statusView->text.toString(), "Preencha usuário e senha.");
  activity->changeLanguage("en");
  ASSERT_TRUE(ui->statusView);
  EXPECT_EQ(ui->statusView->text.toString(), "Fill in username and password.");
  EXPECT_EQ(server->requests().size(), before);
}

TEST_F(Cards, BackWhileBusyIsNotConsumed) {
  ui->showRegister();
  ui->setBusy(true);
  EXPECT_FALSE(ui->handleBack());
  EXPECT_EQ(ui->mode, "register");
  ui->setBusy(false);
  EXPECT_TRUE(ui->handleBack());
  EXPECT_EQ(ui->mode, "login");
  // On the sign-in card itself Back is not the interface's.
  EXPECT_FALSE(ui->handleBack());
}

TEST_F(Cards, SwitchingFormsClearsOrKeepsTheTexts) {
  ui->accountField->setText("ana");
  ui->passwordField->setText("pw");
  ui->showLogin();  // the mode already shown keeps everything
  EXPECT_EQ(ui->passwordField->text.toString(), "pw");
  ui->showRegister();
  EXPECT_EQ(ui->accountField->text.toString(), "");
  EXPECT_EQ(ui->passwordField->text.toString(), "");
  ui->savedLogin->save("ana", "lembrada");
  ui->showLogin();
  EXPECT_EQ(ui->accountField->text.toString(), "ana");
  EXPECT_EQ(ui->passwordField->text.toString(), "lembrada");
}

// The cards as a player sees them first, with the branding artwork.
class CardPictures : public Cards {
 protected:
  void configure(MainActivity::Setup& setup) override {
    Cards::configure(setup);
    store.putFixture("/game-assets/branding/orvek-devizu.webp");
    setup.updater = store.install();
  }
  ContentStore store;
};

TEST_F(CardPictures, CompactSignInAndWideRegistration) {
  ASSERT_TRUE(ui->illustration());
  resize(1280, 720);
  frame();
  EXPECT_TRUE(testing_support::matchesGolden(
      *host->layer(),
      std::string(ORVEK_SOURCE_DIR) + "/tests/game/login/golden/sign_in_compact.png",
      "sign_in_compact"));
  resize(1280, 900);
  ui->showRegister();
  frame();
  EXPECT_TRUE(testing_support::matchesGolden(
      *host->layer(), std::string(ORVEK_SOURCE_DIR) + "/tests/game/login/golden/register_lobby.png",
      "register_lobby"));
}

// A branding picture that does not decode leaves the card without artwork.
class CorruptArtwork : public Cards {
 protected:
  void configure(MainActivity::Setup& setup) override {
    Cards::configure(setup);
    store.put("/game-assets/branding/orvek-devizu.webp", {'R', 'I', 'F', 'F', 0, 1, 2, 3});
    setup.updater = store.install();
  }
  ContentStore store;
};

TEST_F(CorruptArtwork, TheCardIsDrawnWithoutIt) {
  EXPECT_FALSE(ui->illustration());
  ASSERT_TRUE(ui->root);
  EXPECT_EQ(activity->screenRoot, ui->root);
  resize(1280, 900);
  frame();
  EXPECT_GT(ui->primaryButton->getWidth(), 0);
}

}  // namespace
}  // namespace orvek::test
