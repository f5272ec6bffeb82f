/*
 * Exercises the one-slot store of a remembered sign-in: an account name and its sealed password,
 * kept as two entries of one preferences file. Tests save through SavedLogin, then either read
 * back through it or edit the raw entries to imitate damage. The two entries live and die
 * together, so a slot that cannot be opened must lose both. Log checks compare the log file before
 * and after a read, because that file outlives a single test.
 */
#include "game/login/SavedLogin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "droid/content/data_protection.h"
#include "droid/content/preferences.h"
#include "droid/lang/system.h"

namespace orvek {
namespace {

// Reads the whole log afresh on every call. A log that does not exist yet gives an empty text, so
// the first comparison still works.
std::string logText() {
  std::ifstream in(droid::core::dataFolder() + "/logs/orvek-devizu.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts overlapping matches too, as the search resumes one character further on: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SavedLoginTest : public ::testing::Test {
 protected:
  // All tests share one preferences name, so a slot left by an earlier test has to go first.
  void SetUp() override { prefs.edit().clear().commit(); }
  droid::SharedPreferences prefs = droid::detail::preferences("saved-login-test");
  // Built from prefs, which must therefore stay declared above it.
  SavedLogin login{prefs, droid::File(droid::core::dataFolder())};
};

TEST_F(SavedLoginTest, RoundTripIsExactAboutTheAccountName) {
  login.save("Ana", "s3nha:ç");
  EXPECT_EQ(prefs.getString(SavedLogin::ACCOUNT, ""), "Ana");
  EXPECT_EQ(prefs.getString(SavedLogin::SEALED, "").find("s3nha"), std::string::npos);
  EXPECT_EQ(login.password("Ana"), "s3nha:ç");
  // Another letter case is another account: nothing, and the slot stays.
  EXPECT_EQ(login.password("ana"), "");
  EXPECT_EQ(login.password(""), "");
  EXPECT_EQ(login.password("Ana"), "s3nha:ç");
  // A second instance over the same file sees the same slot.
  EXPECT_EQ(SavedLogin(prefs, login.failures).password("Ana"), "s3nha:ç");

  // Saving had to create the key, so its file exists by now. The mask drops the file type bits and
  // leaves the permissions: read and write for the owner alone.
  struct stat st {};
  ASSERT_EQ(::stat(droid::DataProtection::keyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SavedLoginTest, TwoSavesOfOneSecretDifferAndBothOpen) {
  login.save("bob", "pw");
  const std::string first = prefs.getString(SavedLogin::SEALED, "");
  login.save("bob", "pw");
  const std::string second = prefs.getString(SavedLogin::SEALED, "");
  EXPECT_NE(first, second);
  // 12 random bytes are 16 Base64 characters.
  EXPECT_EQ(first.find(':'), 16u);
  EXPECT_EQ(login.password("bob"), "pw");
  // Puts the older text back. It still opens because each sealed text carries its own nonce and
  // the second save did not replace the key.
  prefs.edit().putString(SavedLogin::SEALED, first).commit();
  EXPECT_EQ(login.password("bob"), "pw");
}

TEST_F(SavedLoginTest, AnEmptySecretSavesAndReadsAsNothing) {
  login.save("bob", "");
  EXPECT_EQ(login.password("bob"), "");
  EXPECT_EQ(prefs.getString(SavedLogin::ACCOUNT, ""), "bob");
}

TEST_F(SavedLoginTest, DamagedSlotsAreDiscardedWithTheFailureClassOnly) {
  login.save("conta", "segredo-do-teste");
  const std::string good = prefs.getString(SavedLogin::SEALED, "");
  const size_t colon = good.find(':');
  // Swaps one character for another valid Base64 letter, so the text still decodes and only the
  // seal's own check can reject it. The text is taken by value, which leaves good intact for the
  // next case.
  auto flip = [](std::string text, size_t at) {
    text[at] = text[at] == 'A' ? 'B' : 'A';
    return text;
  };
  struct Case {
    const char* what;
    std::string stored;
    std::string storedAccount;
    const char* failure;
  };
  const Case cases[] = {
      {"no colon", "QUJD", "conta", "GeneralSecurityException"},
      {"two colons", good.substr(0, colon) + ":" + good.substr(colon + 1) + ":x", "conta",
       "IllegalArgumentException"},
      {"tampered nonce", flip(good, 0), "conta", "GeneralSecurityException"},
      {"tampered tag", flip(good, good.size() - 3), "conta", "GeneralSecurityException"},
      {"tampered ciphertext", flip(good, colon + 17), "conta", "GeneralSecurityException"},
  };
  for (const Case& c : cases) {
    // Both entries are written again for each case, since the read before removed them.
    prefs.edit()
        .putString(SavedLogin::SEALED, c.stored)
        .putString(SavedLogin::ACCOUNT, c.storedAccount)
        .commit();
    const std::string before = logText();
    EXPECT_EQ(login.password("conta"), "") << c.what;
    EXPECT_FALSE(prefs.contains(SavedLogin::SEALED)) << c.what;
    EXPECT_FALSE(prefs.contains(SavedLogin::ACCOUNT)) << c.what;
    // Only what this read appended counts; earlier cases logged the same words.
    const std::string added = logText().substr(before.size());
    EXPECT_EQ(count(added, std::string("Saved password discarded: ") + c.failure), 1u)
        << c.what << ": " << added;
    EXPECT_NE(added.find("OrvekLogin"), std::string::npos) << c.what;
    EXPECT_EQ(added.find("segredo"), std::string::npos) << c.what;
    EXPECT_EQ(added.find("conta"), std::string::npos) << c.what;
  }
}

TEST_F(SavedLoginTest, ASlotSealedForAnotherAccountDoesNotOpenUnderARenamedOne) {
  // The account name is bound into the seal: editing the stored name breaks it.
  login.save("conta", "pw");
  // The stored name now equals the one asked for, so the name comparison passes and only the seal
  // can refuse.
  prefs.edit().putString(SavedLogin::ACCOUNT, "outra").commit();
  EXPECT_EQ(login.password("outra"), "");
  EXPECT_FALSE(prefs.contains(SavedLogin::SEALED));
}

TEST_F(SavedLoginTest, AKeyOfAnotherTypeEmptiesTheSlotForEveryUse) {
  const std::function<void(droid::SharedPreferences::Editor&)> damages[] = {
      [](auto& e) { e.putInt(SavedLogin::SEALED, 1); },
      [](auto& e) { e.putBoolean(SavedLogin::ACCOUNT, true); },
  };
  const std::function<void()> uses[] = {[this] { EXPECT_EQ(login.password("a"), ""); },
                                        [this] { login.forget("a"); },
                                        [this] { login.move("a", "b"); }};
  // Two damages times three uses make six rounds, each with a fresh save because the round before
  // emptied the slot.
  for (const auto& damage : damages) {
    for (const auto& use : uses) {
      login.save("a", "pw");
      auto editor = prefs.edit();
      damage(editor);
      editor.commit();
      use();
      EXPECT_FALSE(prefs.contains(SavedLogin::SEALED));
      EXPECT_FALSE(prefs.contains(SavedLogin::ACCOUNT));
    }
  }
}

TEST_F(SavedLoginTest, ForgetAndMove) {
  login.save("a", "pw");
  login.forget("b");
  EXPECT_EQ(login.password("a"), "pw");
  // The name is part of the seal, so a move has to seal the password again under the new name, not
  // just rename the entry.
  login.move("a", "a@x.org");
  EXPECT_EQ(prefs.getString(SavedLogin::ACCOUNT, ""), "a@x.org");
  EXPECT_EQ(login.password("a@x.org"), "pw");
  EXPECT_EQ(login.password("a"), "");
  login.forget("a@x.org");
  EXPECT_FALSE(prefs.contains(SavedLogin::SEALED));
  EXPECT_FALSE(prefs.contains(SavedLogin::ACCOUNT));
  // With an empty slot, move does nothing.
  login.move("a@x.org", "c");
  EXPECT_FALSE(prefs.contains(SavedLogin::ACCOUNT));
}

}  // namespace
}  // namespace orvek
