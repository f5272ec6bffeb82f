// Sign-in, the checks before any request, sign-out and the account windows,
// on the real activity against the scripted test server.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "game/diag/FailureLog.h"
#include "game/login/AccountEmail.h"
#include "game/login/SavedLogin.h"
#include "game/net/Api.h"
#include "game/ui/CartoonSkin.h"
#include "login_fixture.h"

namespace orvek::test {
namespace {

// Runs on the server replies that LoginTest sets up by default. The fixtures further down differ
// by overriding routes() to replace the replies of chosen paths before signing in.
class SignIn : public LoginTest {};

TEST_F(SignIn, StoresTheSessionInMemoryAndOnlyTheAccountInTheResumeRecord) {
  signIn("  Ana ", "pw-123");
  // Sign-in goes on after signIn returns, so the test waits until the characters page is shown and
  // the work has ended. It is an ASSERT because the session values read below exist only after
  // that.
  ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  const auto logins = sent("/api/login");
  ASSERT_EQ(logins.size(), 1u);
  // The name goes out without its surrounding blanks, "  Ana " as "Ana", and the password as
  // typed. The body is compared as text, so the order of the two keys counts as well.
  EXPECT_EQ(logins[0].optString("body"), R"({"username":"Ana","password":"pw-123"})");
  EXPECT_EQ(TestServer::header(logins[0], "Content-Type"), "application/json");
  {
    // The token is read under the mutex that goes with it, and the inner block releases the lock
    // before the test goes on.
    std::lock_guard<std::mutex> lock(activity->api->csrfMutex);
    EXPECT_EQ(activity->api->csrfToken, "tok-1");
  }
  // The roster request carried the session cookie.
  ASSERT_EQ(sent("/api/game/characters").size(), 1u);
  EXPECT_EQ(TestServer::header(sent("/api/game/characters")[0], "Cookie"),
            "orvek_session=secret-cookie");
  // The account id is the server's and differs from the name the player typed, which is kept for
  // display and for the next sign-in.
  EXPECT_EQ(activity->account, "a7");
  EXPECT_EQ(ui->signedInAccount, "Ana");
  EXPECT_EQ(activity->preferences->getString("username", ""), "Ana");
  EXPECT_EQ(ui->savedLogin->password("Ana"), "pw-123");
  EXPECT_TRUE(ui->password.empty());

  droid::SharedPreferences resume = activity->resumeStore();
  EXPECT_EQ(resume.getInt("version", 0), 70);
  EXPECT_EQ(resume.getString("account", ""), "a7");
  // Goes through whatever entries the record holds instead of asking for known keys, so a secret
  // stored under a new key fails here too. The key is printed to show which entry leaked.
  for (const auto& [key, value] : resume.getAll()) {
    const std::string text = value.toString();
    EXPECT_EQ(text.find("secret-cookie"), std::string::npos) << key;
    EXPECT_EQ(text.find("tok-1"), std::string::npos) << key;
    EXPECT_EQ(text.find("pw-123"), std::string::npos) << key;
  }
  // The sealed password belongs in the activity's preferences; the resume record must not get a
  // copy of it.
  EXPECT_FALSE(resume.contains(SavedLogin::SEALED));
  EXPECT_EQ(ui->characterList.length(), 1);
  EXPECT_EQ(ui->selectedCharacter, "c1");
}

TEST_F(SignIn, SignOutForgetsTheSessionTheRecordAndThePassword) {
  signIn("Ana", "pw-123");
  ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  ui->logout();
  ASSERT_TRUE(waitFor([this] { return ui->mode == "login" && !ui->busy; }));
  ASSERT_EQ(sent("/api/logout").size(), 1u);
  // The sign-out request still carries the token, so it has to be built before the token is
  // cleared. Clearing first would fail here, although the checks below would still pass.
  EXPECT_EQ(TestServer::header(sent("/api/logout")[0], "X-CSRF-Token"), "tok-1");
  EXPECT_TRUE(activity->resumeStore().getAll().empty());
  EXPECT_EQ(activity->api->cookie(), "");
  EXPECT_EQ(activity->api->csrfToken, "");
  EXPECT_EQ(ui->savedLogin->password("Ana"), "");
  // Reading back an empty password is not enough: the sealed entry itself must be gone from the
  // preferences.
  EXPECT_FALSE(activity->preferences->contains(SavedLogin::SEALED));
  EXPECT_TRUE(activity->account.empty());
  // The name stays for the next sign-in; the password field is empty.
  EXPECT_EQ(ui->accountField->text.toString(), "Ana");
  EXPECT_EQ(ui->passwordField->text.toString(), "");
}

// The remembered account fills the sign-in form only: a new account's user
// name starts empty, and going back shows the remembered one again.
TEST_F(SignIn, TheRegistrationFormStartsWithoutTheRememberedAccount) {
  signIn("ana@x.org", "pw-123");
  ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  ui->logout();
  ASSERT_TRUE(waitFor([this] { return ui->mode == "login" && !ui->busy; }));
  ASSERT_EQ(ui->accountField->text.toString(), "ana@x.org");
  ui->showRegister();
  EXPECT_EQ(ui->accountField->text.toString(), "");
  ui->accountField->setText("bruna");
  // Sign-out has dropped the stored password, so one is saved again here. Going back then has both
  // a name and a password to fill in, and "bruna", typed on the other form, must not come along.
  ui->savedLogin->save("ana@x.org", "lembrada");
  EXPECT_TRUE(ui->handleBack());
  EXPECT_EQ(ui->accountField->text.toString(), "ana@x.org");
  EXPECT_EQ(ui->passwordField->text.toString(), "lembrada");
  // Opens the form a second time, now that the sign-in fields are filled again, to show that
  // neither the remembered name nor the earlier "bruna" gets into it.
  ui->showRegister();
  EXPECT_EQ(ui->accountField->text.toString(), "");
}

TEST_F(SignIn, ABrokenSealDoesNotUndoTheSignIn) {
  // A key file that cannot be replaced makes every seal fail.
  const std::string files = droid::core::dataFolder() + "/files";
  // The key file has to go first, because create_directories cannot make a directory where a
  // regular file stands. The "blocker" inside makes each directory non-empty, so neither a plain
  // remove nor a rename of a file onto it succeeds.
  std::filesystem::remove(files + "/.seal-key");
  std::filesystem::create_directories(files + "/.seal-key.next/blocker");
  std::filesystem::create_directories(files + "/.seal-key/blocker");
  signIn("Ana", "pw-123");
  // The result is kept in a variable so that the blocking directories are removed before
  // ASSERT_TRUE can leave the test. Otherwise a failure here would leave them behind for whatever
  // uses the same folder next.
  const bool done = waitFor([this] { return ui->mode == "characters" && !ui->busy; });
  std::filesystem::remove_all(files + "/.seal-key.next");
  std::filesystem::remove_all(files + "/.seal-key");
  ASSERT_TRUE(done);
  EXPECT_EQ(activity->account, "a7");
  EXPECT_EQ(activity->resumeStore().getString("account", ""), "a7");
  // With sealing impossible nothing is stored at all; the password is not kept in some other form
  // under this key.
  EXPECT_FALSE(activity->preferences->contains(SavedLogin::SEALED));
}

// The login reply here holds a token but no user, so there is no account id or name to take from
// it.
class SignInWithoutUser : public LoginTest {
  droid::JSONObject routes() override {
    droid::JSONObject r = LoginTest::routes();
    droid::JSONArray login;
    login.put(reply(200, R"({"csrf":"t"})"));
    r.put("/api/login", login);
    return r;
  }
};

TEST_F(SignInWithoutUser, SignsInUnderTheTypedName) {
  signIn(" bob ", "x");
  ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  // The id stays empty instead of being made up from the typed name, while the shown and the
  // remembered name fall back to the typed one, trimmed from " bob " to "bob".
  EXPECT_EQ(activity->account, "");
  EXPECT_EQ(ui->signedInAccount, "bob");
  EXPECT_EQ(activity->preferences->getString("username", ""), "bob");
}

// The catalogue path gets two replies, used in order: the first request fails with 503 and the
// retry gets an empty but valid catalogue.
class CatalogueFails : public LoginTest {
  droid::JSONObject routes() override {
    droid::JSONObject r = LoginTest::routes();
    droid::JSONArray catalog;
    catalog.put(reply(503, R"({"error":"down"})"));
    catalog.put(reply(200, R"({"classes":[]})"));
    r.put("/api/game/catalog", catalog);
    return r;
  }
};

TEST_F(CatalogueFails, TheRetryLoadsTheCatalogueAgainWithoutASecondSignIn) {
  signIn("Ana", "pw");
  // The account is already signed in at this point although the page is still the sign-in card, so
  // the wait looks at signedIn and the failure flag and not at the mode.
  ASSERT_TRUE(waitFor([this] { return ui->signedIn && !ui->busy && ui->statusFailure; }));
  EXPECT_EQ(ui->mode, "login");
  EXPECT_TRUE(ui->statusError);
  EXPECT_EQ(ui->statusText, activity->t("transport.unavailable"));
  auto* caption = dynamic_cast<droid::TextView*>(ui->primaryButton.get());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text.toString(), activity->t("auth.retry"));
  // The same button that sent the sign-in now repeats only the step that failed. In total that
  // makes one login, two catalogue requests and one roster request.
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  EXPECT_EQ(sent("/api/login").size(), 1u);
  EXPECT_EQ(sent("/api/game/catalog").size(), 2u);
  EXPECT_EQ(sent("/api/game/characters").size(), 1u);
}

class Checks : public LoginTest {};

TEST_F(Checks, RefusedFormsSendNothing) {
  // One refused form: what is typed, and the message key expected for it. The first member only
  // labels a failure.
  struct Case {
    const char* what;
    std::string mode;
    std::string name, secret, confirmation, email, sex;
    const char* key;
  };
  const std::string p5(5, 'a'), p6(6, 'a'), p7(7, 'a'), p8(8, 'a');
  // 65 characters (under the inputs' limit of 128) but 129 bytes.
  std::string p129 = "a";
  // Each added letter takes two bytes in UTF-8, so the length is 1 + 64 * 2 = 129 bytes. A check
  // that counted characters would see 65 and let it through.
  for (int i = 0; i < 64; ++i) p129 += "\u00e9";
  // The rows also fix the order of the checks. The all-empty form reports the missing sex, so that
  // comes before the name. In the mismatch rows the first password is long enough, 6 bytes for
  // registering and 8 for a reset, so only the confirmation can be at fault.
  const Case cases[] = {
      {"all empty", "register", "", "", "", "", "", "auth.character_sex"},
      {"no name", "register", "", p6, p6, "a@b", "female", "auth.fill_credentials"},
      {"blank name", "register", "   ", p6, p6, "a@b", "female", "auth.fill_credentials"},
      {"no e-mail", "register", "ana", p6, p6, "  ", "female", "auth.fill_email"},
      {"mismatch", "register", "ana", p6, p7, "a@b", "male", "auth.password_mismatch"},
      {"5 bytes", "register", "ana", p5, p5, "a@b", "male", "auth.registration_password_length"},
      {"129 bytes", "register", "ana", p129, p129, "a@b", "male",
       "auth.registration_password_length"},
      {"sign-in blank", "login", " \t", "pw", "", "", "", "auth.fill_credentials"},
      {"reset 7", "reset", "ana", p7, p7, "", "", "auth.password_length"},
      {"reset 129", "reset", "ana", p129, p129, "", "", "auth.password_length"},
      {"reset mismatch", "reset", "ana", p8, p7, "", "", "auth.password_mismatch"},
  };
  for (const Case& c : cases) {
    if (c.mode == "register") {
      ui->showRegister();
    } else if (c.mode == "reset") {
      ui->showReset();
    } else {
      ui->showLogin();
    }
    ui->registrationSex = c.sex;
    ui->accountField->setText(c.name);
    ui->passwordField->setText(c.secret);
    // The sign-in form has no confirmation or e-mail fields, so these pointers are tested before
    // use. Both e-mail fields get the same text, which keeps an e-mail mismatch from hiding the
    // refusal under test.
    if (ui->confirmationField) ui->confirmationField->setText(c.confirmation);
    if (ui->emailField) {
      ui->emailField->setText(c.email);
      ui->emailConfirmationField->setText(c.email);
    }
    ui->primaryButton->performClick();
    // Read straight after the click without waiting: a refusal is decided within the click itself,
    // and busy is never left set.
    EXPECT_EQ(ui->statusMessageKey, c.key) << c.what;
    EXPECT_TRUE(ui->statusError) << c.what;
    EXPECT_FALSE(ui->busy) << c.what;
  }
  EXPECT_TRUE(server->requests().size() <= 1u);  // at most the manifest
  EXPECT_TRUE(sent("/api/register").empty());
  EXPECT_TRUE(sent("/api/reset-password").empty());
}

// A password outside the form's rule turns the grey rule above the status
// line red, instead of repeating the rule in red under it; another refusal
// shows on the status line and leaves the rule grey.
TEST_F(Checks, ABrokenPasswordRuleTurnsRedInsteadOfRepeatingItself) {
  struct Case {
    bool reset;
    std::string secret, confirmation;
    bool ruleRed;
  };
  // Five letters break the registration minimum of 6, and seven the reset minimum of 8, so both
  // turn the rule red. The middle case has two valid six-letter passwords that differ, which is a
  // mismatch and leaves the rule grey.
  for (const Case& c : {Case{false, "abcde", "abcde", true}, Case{false, "abcdef", "abcdeg", false},
                        Case{true, "abcdefg", "abcdefg", true}}) {
    SCOPED_TRACE(c.secret + (c.reset ? " reset" : " register"));
    if (c.reset) {
      ui->showReset();
    } else {
      ui->showRegister();
      ui->registrationSex = "female";
      ui->emailField->setText("a@b.c");
      ui->emailConfirmationField->setText("a@b.c");
    }
    ui->accountField->setText("ana");
    ui->passwordField->setText(c.secret);
    ui->confirmationField->setText(c.confirmation);
    ui->primaryButton->performClick();
    ASSERT_TRUE(ui->statusError);
    ASSERT_NE(ui->ruleView, nullptr);
    const int bad = ui->skin->palette.bad, help = ui->skin->palette.help;
    EXPECT_EQ(ui->ruleView->getCurrentTextColor(), c.ruleRed ? bad : help);
    // When the rule is red the status line is hidden altogether, although statusError is still
    // set; a maintainer cannot take the flag to mean that the line is visible.
    EXPECT_EQ(ui->statusView->getVisibility(),
              c.ruleRed ? droid::View::GONE : droid::View::VISIBLE);
    // The page drawn again keeps it so.
    ui->render();
    EXPECT_EQ(ui->ruleView->getCurrentTextColor(), c.ruleRed ? bad : help);
    EXPECT_EQ(ui->statusView->getVisibility(),
              c.ruleRed ? droid::View::GONE : droid::View::VISIBLE);
  }
}

// The keyboard alone registers: Tab goes from field to field and stops at
// the sex choices, Enter presses one and the caret goes on to the first
// empty field, Shift+Tab steps back, and Enter in the last field sends.
TEST_F(Checks, TabAndEnterAloneFinishTheRegistration) {
  // The landscape card of a desktop window.
  host->setSurfaceSize(1280, 720, 1.0f);
  // The new surface size has to be laid out before the form is opened; the assertion on compact
  // below confirms that the landscape card is the one being tested.
  ui->relayout();
  ui->showRegister();
  frame();
  ASSERT_TRUE(ui->compact);
  // Sends a key as a down and an up event, both with Shift if asked, then lets pending work and a
  // frame run so that focus is read only after the key has taken effect.
  const auto press = [&](int key, bool shift = false) {
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent event(action, key);
      if (shift) event.metaState = droid::KeyEvent::META_SHIFT_ON;
      host->dispatchKey(event);
    }
    advance(0);
    frame();
  };
  // Finds a button by its translated caption, walking the whole view tree on each call, so no
  // pointer is kept across a redraw. It returns null when nothing matches, which is why the first
  // use is checked before it is dereferenced.
  const auto choice = [&](const std::string& key) -> droid::View* {
    droid::View* found = nullptr;
    std::function<void(droid::View*)> walk = [&](droid::View* v) {
      if (auto* b = dynamic_cast<droid::Button*>(v); b && b->text.toString() == activity->t(key))
        found = v;
      if (auto* g = dynamic_cast<droid::ViewGroup*>(v)) {
        for (int i = 0; i < g->getChildCount(); ++i) walk(g->getChildAt(i));
      }
    };
    walk(ui->root.get());
    return found;
  };
  ASSERT_TRUE(ui->accountField->requestFocus());
  ui->accountField->setText("ana");
  press(droid::KeyEvent::KEYCODE_TAB);
  ASSERT_TRUE(ui->emailField->isFocused());
  ui->emailField->setText("ana@b.c");
  press(droid::KeyEvent::KEYCODE_TAB);
  ASSERT_TRUE(ui->emailConfirmationField->isFocused());
  ui->emailConfirmationField->setText("ana@b.c");
  press(droid::KeyEvent::KEYCODE_TAB);
  ASSERT_NE(choice("realmShop.female"), nullptr);
  ASSERT_TRUE(choice("realmShop.female")->isFocused());
  // The focused choice shows it: its caption is underlined.
  const auto underlined = [&](const std::string& key) {
    return (static_cast<droid::TextView*>(choice(key))->paint.getFlags() &
            droid::Paint::UNDERLINE_TEXT_FLAG) != 0;
  };
  EXPECT_TRUE(underlined("realmShop.female"));
  press(droid::KeyEvent::KEYCODE_TAB);
  ASSERT_TRUE(choice("realmShop.male")->isFocused());
  EXPECT_TRUE(underlined("realmShop.male"));
  EXPECT_FALSE(underlined("realmShop.female"));
  // Steps back from the second choice to the first, so the Enter that follows must pick "female"
  // and not the choice reached last.
  press(droid::KeyEvent::KEYCODE_TAB, true);
  ASSERT_TRUE(choice("realmShop.female")->isFocused());
  press(droid::KeyEvent::KEYCODE_ENTER);
  EXPECT_EQ(ui->registrationSex, "female");
  // The account and both e-mail fields are filled, so the first empty field is the password. The
  // caret skips the other sex choice on its way there.
  ASSERT_TRUE(ui->passwordField->isFocused());
  ui->passwordField->setText("segredo");
  press(droid::KeyEvent::KEYCODE_TAB);
  ASSERT_TRUE(ui->confirmationField->isFocused());
  ui->confirmationField->setText("segredo");
  press(droid::KeyEvent::KEYCODE_ENTER);
  // Waits only until the request has been sent, since the test looks at its body and not at the
  // reply.
  ASSERT_TRUE(waitFor([this] { return !sent("/api/register").empty(); }));
  EXPECT_EQ(droid::JSONObject(sent("/api/register")[0].optString("body")).optString("sex"),
            "female");
}

// The counterpart of the refused forms: 6 and 128 bytes for registering, 8 and 128 for a reset,
// must all get past the checks and send a request.
TEST_F(Checks, TheBoundsThemselvesAreAccepted) {
  const struct {
    std::string mode;
    std::string secret;
    const char* progress;
  } cases[] = {{"register", std::string(6, 'a'), "auth.creating_account"},
               {"register", std::string(128, 'a'), "auth.creating_account"},
               {"reset", std::string(8, 'a'), "auth.resetting"},
               {"reset", std::string(128, 'a'), "auth.resetting"}};
  for (const auto& c : cases) {
    if (c.mode == "register") {
      ui->showRegister();
      ui->registrationSex = "female";
      ui->emailField->setText("a@b");
      // Differs from the address above in case and by a trailing blank, and still counts as the
      // same. The request below shows that only the blank is removed: "A@B " goes out as "A@B".
      ui->emailConfirmationField->setText("A@B ");
    } else {
      ui->showReset();
    }
    ui->accountField->setText("ana");
    ui->passwordField->setText(c.secret);
    ui->confirmationField->setText(c.secret);
    ui->primaryButton->performClick();
    EXPECT_EQ(ui->statusMessageKey, c.progress) << c.mode << c.secret.size();
    EXPECT_TRUE(ui->busy);
    // Each request has to finish before the next form is opened, or the busy state of one case
    // would run into the following one.
    ASSERT_TRUE(idle());
  }
  const auto registrations = sent("/api/register");
  ASSERT_EQ(registrations.size(), 2u);
  // The first registration is the one with six letters. The expected text is parsed and written
  // out again like the sent body, so both sides have the same formatting.
  EXPECT_EQ(droid::JSONObject(registrations[0].optString("body")).toString(),
            droid::JSONObject(R"({"username":"ana","email":"a@b","emailConfirmation":"A@B",)"
                              R"("password":"aaaaaa","sex":"female"})")
                .toString());
  EXPECT_EQ(sent("/api/reset-password").size(), 2u);
}

// Refuses the login with the application's own constant as the error text, so the reply stays
// equal to what the code compares with. Building the body as a JSON object takes care of any
// quoting.
class EmailRefusal : public LoginTest {
  droid::JSONObject routes() override {
    droid::JSONObject r = LoginTest::routes();
    droid::JSONArray login;
    droid::JSONObject body;
    body.put("error", AccountEmail::SIGN_IN_WITH_EMAIL);
    login.put(reply(403, body.toString()));
    r.put("/api/login", login);
    return r;
  }
};

TEST_F(EmailRefusal, AsksForTheEmailAndRecordsNothing) {
  // The failures of the account stage recorded so far, by earlier tests of
  // the process too (one entry per kind, counted).
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  signIn("ana", "pw");
  ASSERT_TRUE(idle());
  EXPECT_EQ(ui->statusMessageKey, "auth.email_login_required");
  EXPECT_TRUE(ui->statusError);
  EXPECT_FALSE(ui->signedIn);
  // The test expects something not to happen, so there is no event to wait for. The pause gives a
  // log entry written late the time to reach the file before it is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  size_t after = 0;
  // A log file that does not exist means that nothing was recorded, and the count stays at zero.
  if (log.exists()) {
    for (const droid::JSONObject& entry : FailureLog::read(log)) {
      if (entry.optString("stage") == "account") ++after;
    }
  }
  EXPECT_EQ(after, 0u);
}

}  // namespace
}  // namespace orvek::test

namespace orvek::test {
namespace {

// Starts each test signed in as "Ana" with "pw-123" remembered. The deletion path refuses the
// first request and accepts the second, so one test can go through both outcomes in that order.
class Account : public LoginTest {
 protected:
  droid::JSONObject routes() override {
    droid::JSONObject r = LoginTest::routes();
    droid::JSONArray email;
    email.put(reply(200, R"({"email":"ana@x.org"})"));
    r.put("/api/account/email", email);
    droid::JSONArray remove;
    remove.put(reply(403, R"({"error":"Senha incorreta."})"));
    remove.put(reply(200, "{}"));
    r.put("/api/account/delete", remove);
    return r;
  }
  void SetUp() override {
    // The base set-up has to run first, because signIn works on what it creates. If the wait below
    // fails, googletest does not run the test body.
    LoginTest::SetUp();
    signIn("Ana", "pw-123");
    ASSERT_TRUE(waitFor([this] { return ui->mode == "characters" && !ui->busy; }));
  }
};

TEST_F(Account, EmailEntriesGoOutTrimmedAndMoveTheRememberedLogin) {
  ui->openEmail();
  ASSERT_TRUE(ui->emailField);
  EXPECT_TRUE(ui->emailField->isFocused());  // the window opened takes the typing
  ui->emailField->setText("   ");
  ui->emailConfirmationField->setText("   ");
  // An entry of blanks counts as empty and is refused before any request, so the later count of
  // one request covers the valid entry alone.
  ui->saveEmail();
  EXPECT_EQ(ui->statusMessageKey, "auth.fill_email");
  EXPECT_TRUE(sent("/api/account/email").empty());

  ui->emailField->setText("  Ana@X.org ");
  ui->emailConfirmationField->setText("ana@x.org");
  ui->saveEmail();
  ASSERT_TRUE(waitFor([this] { return !ui->busy && !ui->emailOpen; }));
  const auto requests = sent("/api/account/email");
  ASSERT_EQ(requests.size(), 1u);
  // Both entries are trimmed but keep their capitals, and a difference in case alone does not
  // count as a mismatch.
  EXPECT_EQ(requests[0].optString("body"), R"({"email":"Ana@X.org","confirmation":"ana@x.org"})");
  EXPECT_EQ(ui->statusMessageKey, "auth.email_saved");
  EXPECT_EQ(activity->preferences->getString("username", ""), "ana@x.org");
  EXPECT_EQ(ui->savedLogin->password("ana@x.org"), "pw-123");
}

TEST_F(Account, DeletionEndsOnTheSignInCardAndForgetsTheAccount) {
  ui->openAccountDelete();
  ASSERT_TRUE(ui->deleteAccountButton);
  EXPECT_TRUE(ui->deletePasswordField->isFocused());
  EXPECT_FALSE(ui->deleteAccountButton->isEnabled());
  ui->deletePasswordField->setText("wrong");
  // The button follows the password field at once, with no redraw in between: disabled while it is
  // empty, enabled as soon as it holds text, right or wrong.
  EXPECT_TRUE(ui->deleteAccountButton->isEnabled());
  ui->deleteAccountButton->performClick();
  // Waits for the work to end and not for a change of mode, because a refused deletion leaves the
  // player where they were.
  ASSERT_TRUE(idle());
  // Refused: the window stays, with the server's text.
  EXPECT_TRUE(ui->accountDeleteOpen);
  EXPECT_TRUE(ui->statusError);
  EXPECT_TRUE(ui->deletePasswordField->isFocused());
  EXPECT_EQ(activity->preferences->getString("username", ""), "Ana");

  ui->deletePasswordField->setText("pw-123");
  ui->deleteAccountButton->performClick();
  ASSERT_TRUE(waitFor([this] { return ui->mode == "login" && !ui->busy; }));
  ASSERT_EQ(sent("/api/account/delete").size(), 2u);
  EXPECT_EQ(sent("/api/account/delete")[1].optString("body"), R"({"password":"pw-123"})");
  EXPECT_EQ(ui->statusMessageKey, "auth.account_deleted");
  EXPECT_EQ(ui->statusView->text.toString(), activity->t("auth.account_deleted"));
  // Unlike sign-out, which keeps the name for the next sign-in, deletion forgets the name too,
  // along with the sealed password, the resume record and the session cookie.
  EXPECT_FALSE(activity->preferences->contains("username"));
  EXPECT_FALSE(activity->preferences->contains(SavedLogin::SEALED));
  EXPECT_TRUE(activity->resumeStore().getAll().empty());
  EXPECT_EQ(activity->api->cookie(), "");
  EXPECT_FALSE(ui->accountDeleteOpen);
  EXPECT_TRUE(ui->accountField->isFocused());  // the sign-in card takes the typing again
}

}  // namespace
}  // namespace orvek::test
