// The sign-in cards on the real UI host: the card choice, the widget kit, the
// language picker, the status line across a language change, Back, and two
// golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/casemap.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "game/i18n/I18n.h"
#include "game/login/SavedLogin.h"
#include "game/support/content_store.h"
#include "game/support/text_fit.h"
#include "login_fixture.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek::test {
namespace {

droid::View* described(droid::View* root, const std::string& description) {
  return testing_support::ViewTree::find(
      root, [&](droid::View* v) { return v->contentDescription == description; });
}

class Cards : public LoginTest {
 protected:
  void resize(int width, int height) {
    host->setSurfaceSize(width, height, 1.0f);
    ui->relayout();
  }
  LoginUI::CardFit* fit() {
    return testing_support::ViewTree::firstOf<LoginUI::CardFit>(ui->root.get());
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

// On the landscape card the sign-in, registration and reset pages share one
// arrangement: the picture keeps its width and the language choices their
// row, through a tab and a language press; the field with the caret keeps
// it through the language press.
TEST_F(Cards, EveryAccountPageKeepsOneArrangement) {
  resize(1280, 720);
  ASSERT_TRUE(ui->compact);
  const auto arrangement = [&] {
    frame();
    droid::View* art = ui->root->findViewWithTag(droid::Obj(std::string("account.artwork")));
    if (!art) return std::make_pair(-1, -1);
    // The row of the language choices holds the English one.
    const std::string english = activity->t("lang.english");
    droid::View* choice = described(ui->root.get(), activity->i18n->tv("lang.select", {english}));
    if (!choice) choice = described(ui->root.get(), activity->i18n->tv("lang.selected", {english}));
    auto* choices = choice ? dynamic_cast<droid::LinearLayout*>(choice->getParent()) : nullptr;
    return std::make_pair(art->getWidth(), choices ? choices->getOrientation() : -1);
  };
  ui->showLogin();
  const auto signIn = arrangement();
  ASSERT_GT(signIn.first, 0);
  EXPECT_EQ(signIn.second, droid::LinearLayout::HORIZONTAL);
  ui->showRegister();
  EXPECT_EQ(arrangement(), signIn);
  ASSERT_TRUE(ui->passwordField->requestFocus());
  droid::View* spanish =
      described(ui->root.get(), activity->i18n->tv("lang.select", {activity->t("lang.spanish")}));
  ASSERT_NE(spanish, nullptr);
  spanish->performClick();
  EXPECT_EQ(arrangement(), signIn);
  EXPECT_TRUE(ui->passwordField->isFocused());
  ui->showReset();
  EXPECT_EQ(arrangement(), signIn);
}

// Choosing a sex shows a check mark on the chosen button: the row keeps its
// arrangement and its captions their size, so nothing moves under the
// pointer, at every size and in every language.
TEST_F(Cards, ChoosingASexMovesNothing) {
  struct Size {
    int width, height;
  };
  for (const auto& [width, height] : {Size{1280, 720}, Size{1024, 640}, Size{800, 600}}) {
    resize(width, height);
    for (const char* code : I18n::CODES) {
      activity->changeLanguage(code);
      ui->registrationSex.clear();
      ui->showRegister();
      frame();
      const std::string female = activity->t("realmShop.female");
      const std::string male = activity->t("realmShop.male");
      const auto row = [&] {
        std::vector<int> seen;
        for (const std::string& caption : {female, male}) {
          droid::TextView* choice = testing_support::ViewTree::textView(ui->root.get(), caption);
          if (!choice) return std::vector<int>{};
          int x = 0, y = 0;
          for (droid::View* v = choice; v && v != ui->root.get(); v = v->getParent()) {
            x += v->getLeft();
            y += v->getTop();
          }
          seen.insert(seen.end(), {x, y, choice->getWidth(), choice->getHeight(),
                                   static_cast<int>(choice->effectiveTextSize() * 2)});
        }
        return seen;
      };
      const std::vector<int> before = row();
      const std::string where =
          std::string(code) + " " + std::to_string(width) + "x" + std::to_string(height);
      ASSERT_EQ(before.size(), 10u) << where;
      testing_support::ViewTree::textView(ui->root.get(), female)->performClick();
      frame();
      EXPECT_EQ(ui->registrationSex, "female") << where;
      EXPECT_EQ(row(), before) << where;
    }
  }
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

// A player with a mouse presses the account tabs: the tab pressed stays under
// the pointer whatever the height of the form it opens (and when a status line
// grows the form), and the form turned to takes the typing in its first empty
// field, which keeps it when the card is made again.
TEST_F(Cards, ATabPressedStaysUnderThePointerAndItsFormTakesTheTyping) {
  const auto tab = [this](int i) {
    auto* tabs = dynamic_cast<droid::ViewGroup*>(ui->tabsRow.lock().get());
    return tabs ? tabs->getChildAt(i) : nullptr;
  };
  const auto top = [](droid::View* view) {
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    return at[1];
  };
  const auto press = [&](droid::View* view) {
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    const float x = static_cast<float>(at[0] + view->getWidth() / 2);
    const float y = static_cast<float>(at[1] + view->getHeight() / 2);
    droid::MotionEvent down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, x, y,
                                                 droid::MotionEvent::BUTTON_PRIMARY);
    host->dispatchMotion(down);
    droid::MotionEvent up = droid::test::mouse(droid::MotionEvent::ACTION_UP, x, y);
    host->dispatchMotion(up);
    advance(0);  // the click runs from the main looper
    frame();
  };

  // The tall card: the registration form is so much taller than the sign-in
  // form that it moves up once, as far as it must to fit, and the sign-in
  // form then keeps its place. (A card too tall for the window is drawn
  // scaled to it, centred.)
  resize(1600, 1200);
  frame();
  ASSERT_TRUE(tab(1));
  const int tallSignIn = top(tab(1));
  press(tab(1));
  ASSERT_EQ(ui->mode, "register");
  const int tallRegister = top(tab(1));
  EXPECT_LT(tallRegister, tallSignIn);
  EXPECT_EQ(fit()->getChildAt(0)->getBottom(), 1200 - fit()->marginY);
  press(tab(0));
  ASSERT_EQ(ui->mode, "login");
  EXPECT_EQ(top(tab(0)), tallRegister);

  // The low, wide card keeps them in place from the first press.
  resize(1280, 720);
  frame();
  const int tabsTop = top(tab(1));
  EXPECT_TRUE(ui->accountField->isFocused());
  press(tab(1));
  ASSERT_EQ(ui->mode, "register");
  EXPECT_EQ(top(tab(1)), tabsTop);
  EXPECT_TRUE(ui->accountField->isFocused());
  host->dispatchChar(U'b');
  EXPECT_EQ(ui->accountField->text.toString(), "b");

  ui->statusKey("auth.fill_credentials", true);
  frame();
  EXPECT_EQ(top(tab(1)), tabsTop);
  ui->emailField->requestFocus();
  activity->changeLanguage("es");  // the card is made again
  frame();
  EXPECT_EQ(top(tab(0)), tabsTop);
  EXPECT_TRUE(ui->emailField->isFocused());

  // The points the end-to-end run clicks lie on their controls.
  resize(1280, 720);
  activity->changeLanguage("en");
  ui->showLogin();
  frame();
  EXPECT_TRUE(onControl("signin.registerTab", tab(1)));
  EXPECT_TRUE(onControl("signin.password", ui->passwordField.get()));
  press(tab(1));
  EXPECT_TRUE(onControl("register.username", ui->accountField.get()));
  EXPECT_TRUE(onControl("register.email", ui->emailField.get()));
  EXPECT_TRUE(onControl("register.emailConfirmation", ui->emailConfirmationField.get()));
  EXPECT_TRUE(onControl("register.password", ui->passwordField.get()));
  EXPECT_TRUE(onControl("register.confirmation", ui->confirmationField.get()));

  // The sign-in name typed before comes back with the sign-in form, so the
  // password takes the typing.
  ui->showLogin();
  frame();
  ui->accountField->setText("ana");
  press(tab(1));
  press(tab(0));
  ASSERT_EQ(ui->mode, "login");
  EXPECT_EQ(top(tab(0)), tabsTop);
  EXPECT_EQ(ui->accountField->text.toString(), "ana");
  EXPECT_TRUE(ui->passwordField->isFocused());
}

// The full card says where the adventure starts once, in its eyebrow: no
// other text on it says so again, in any language or form.
TEST_F(Cards, TheFullCardSaysWhereToStartOnce) {
  resize(720, 1280);
  for (const char* code : I18n::CODES) {
    activity->changeLanguage(code);
    const droid::Locale locale(code);
    const std::string eyebrow = droid::jstr::toLowerCase(activity->t("auth.start_here"), locale);
    for (const char* mode : {"login", "register", "reset"}) {
      if (std::string(mode) == "login") ui->showLogin();
      if (std::string(mode) == "register") ui->showRegister();
      if (std::string(mode) == "reset") ui->showReset();
      frame();
      ASSERT_FALSE(ui->compact);
      int saying = 0;
      testing_support::ViewTree::walk(ui->root.get(), [&](droid::View* v) {
        auto* text = dynamic_cast<droid::TextView*>(v);
        if (!text || text->getVisibility() != droid::View::VISIBLE) return;
        const std::string shown = droid::jstr::toLowerCase(text->text.toString(), locale);
        if (shown.find(eyebrow) != std::string::npos) ++saying;
      });
      EXPECT_EQ(saying, 1) << code << " " << mode;
    }
  }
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

TEST_F(CardPictures, CompactSignInWideRegistrationAndPortraitSignIn) {
  ASSERT_TRUE(ui->illustration());
  resize(1280, 720);
  EXPECT_TRUE(
      testing_support::windowMatchesGolden(*host, "tests/game/login/golden", "sign_in_compact"));
  resize(1280, 900);
  ui->showRegister();
  EXPECT_TRUE(
      testing_support::windowMatchesGolden(*host, "tests/game/login/golden", "register_lobby"));
  resize(720, 1280);
  ui->showLogin();
  EXPECT_TRUE(
      testing_support::windowMatchesGolden(*host, "tests/game/login/golden", "sign_in_portrait"));
}

// In portrait the artwork stands wholly inside the card's frame: clear of
// its rim (49 of the frame art's 90-pixel border, drawn at the corner's
// size) on the top and both sides, in every card.
TEST_F(CardPictures, InPortraitTheArtworkStandsInsideTheFrame) {
  std::vector<std::string> found;
  struct Size {
    int width, height;
  };
  for (const auto& [width, height] : {Size{720, 1280}, Size{700, 1000}, Size{760, 1000}}) {
    resize(width, height);
    for (const char* mode : {"login", "register", "reset"}) {
      if (std::string(mode) == "login") ui->showLogin();
      if (std::string(mode) == "register") ui->showRegister();
      if (std::string(mode) == "reset") ui->showReset();
      frame();
      const std::string where =
          std::to_string(width) + "x" + std::to_string(height) + " " + mode + ": ";
      droid::View* plate = testing_support::ViewTree::withTag(ui->root.get(), "account.artwork");
      if (!plate || !plate->getParent() || !plate->getParent()->getParent()) {
        found.push_back(where + "no artwork");
        continue;
      }
      const droid::View* card = plate->getParent()->getParent();
      const float density = activity->getResources().getDisplayMetrics().density;
      const int corner = std::min(static_cast<int>(std::floor(40 * density + 0.5f)),
                                  std::min(card->getWidth(), card->getHeight()) / 2);
      const int rim = static_cast<int>(std::ceil(static_cast<float>(corner) * 49 / 90));
      int c[2] = {0, 0}, a[2] = {0, 0};
      card->getLocationOnScreen(c);
      plate->getLocationOnScreen(a);
      const int left = a[0] - c[0], top = a[1] - c[1];
      const int right = c[0] + card->getWidth() - (a[0] + plate->getWidth());
      if (plate->getWidth() <= 0 || left < rim || top < rim || right < rim) {
        found.push_back(where + std::to_string(left) + "/" + std::to_string(top) + "/" +
                        std::to_string(right) + " px from the card's left, top and right, under " +
                        std::to_string(rim));
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// The sign-in, registration and reset cards read whole in every language at
// every screen size, nothing in them under 11 pixels: a card with no room
// for its texts at that size scrolls rather than shrinking them.
TEST_F(CardPictures, EveryCardReadsWholeInEveryLanguageAndSize) {
  std::vector<std::string> found;
  struct Size {
    int width, height;
  };
  constexpr float smallest = 11.0f;
  for (const auto& [width, height] : {Size{1280, 720}, Size{1920, 1080}, Size{1280, 900},
                                      Size{720, 1280}, Size{1024, 640}, Size{800, 600}}) {
    resize(width, height);
    for (const char* code : I18n::CODES) {
      activity->changeLanguage(code);
      for (const char* mode : {"login", "register", "reset"}) {
        if (std::string(mode) == "login") ui->showLogin();
        if (std::string(mode) == "register") ui->showRegister();
        if (std::string(mode) == "reset") ui->showReset();
        frame();
        for (const test::Misfit& m :
             test::misfits(ui->root.get(), 9.0f, 2.0f, nullptr, {width, height, smallest})) {
          found.push_back(std::string(code) + " " + std::to_string(width) + "x" +
                          std::to_string(height) + " " + mode + ": \"" + m.text + "\" " + m.what);
        }
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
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
