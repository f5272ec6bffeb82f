/*
 * Checks the e-mail rules of the account forms: the comparison of the two entries, the JSON bodies
 * sent, the notice for accounts without an address, and the recognition of one server refusal.
 * Comparing ignores case and outer blanks, whereas the bodies only lose the blanks.
 */
#include "game/login/AccountEmail.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "droid/lang/exceptions.h"
#include "game/net/Api.h"

namespace orvek {
namespace {

// The expected value is a message key, or empty when the entries agree. An entry that is blank
// after trimming is reported before a mismatch, so "a@b" with "" asks for the e-mail.
TEST(AccountEmail, ProblemNormalisesBothEntries) {
  const struct {
    const char* email;
    const char* confirmation;
    const char* expected;
  } cases[] = {
      {" Ana@Example.org ", "ana@example.org", ""},
      {"   ", "a@b", "auth.fill_email"},
      {"a@b", "", "auth.fill_email"},
      {"a@b", "a@c", "auth.email_mismatch"},
      // Unicode spaces are not trimmed.
      {"a@b\u00a0", "a@b", "auth.email_mismatch"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccountEmail::problem(c.email, c.confirmation), c.expected) << c.email;
  }
  // Lowercasing reaches beyond ASCII, and a tab is trimmed like a space.
  EXPECT_EQ(AccountEmail::normalized("  Ä@B.Org\t"), "ä@b.org");
}

// The password keeps its blanks, since they may belong to it.
TEST(AccountEmail, BodiesTrimButKeepTheCase) {
  EXPECT_EQ(AccountEmail::body(" Ana@X.org ", "ana@x.org\n").toString(),
            R"({"email":"Ana@X.org","confirmation":"ana@x.org"})");
  EXPECT_EQ(AccountEmail::registerBody(" ana ", " A@x ", "a@x ", " pw ").toString(),
            R"({"username":"ana","email":"A@x","emailConfirmation":"a@x","password":" pw "})");
}

// A missing, null, numeric or string hasEmail gives no notice, nor does a null user.
TEST(AccountEmail, NoticeOnlyForTheBooleanFalse) {
  EXPECT_TRUE(AccountEmail::needsNotice(droid::JSONObject(R"({"hasEmail":false})")));
  for (const char* user : {R"({})", R"({"hasEmail":true})", R"({"hasEmail":0})",
                           R"({"hasEmail":"false"})", R"({"hasEmail":null})"}) {
    EXPECT_FALSE(AccountEmail::needsNotice(droid::JSONObject(user))) << user;
  }
  EXPECT_FALSE(AccountEmail::needsNotice(droid::JSONObject(nullptr)));
}

TEST(AccountEmail, SignInWithEmailIsTheExactServerText) {
  EXPECT_TRUE(AccountEmail::signInWithEmail(
      std::make_exception_ptr(Api::HttpFailure(403, AccountEmail::SIGN_IN_WITH_EMAIL))));
  EXPECT_FALSE(AccountEmail::signInWithEmail(std::make_exception_ptr(
      Api::HttpFailure(403, "Esta conta agora entra com o e-mail cadastrado"))));
  // The right text in another exception type does not count, nor does a thrown int or an empty
  // exception_ptr.
  EXPECT_FALSE(AccountEmail::signInWithEmail(
      std::make_exception_ptr(droid::IOException(AccountEmail::SIGN_IN_WITH_EMAIL))));
  EXPECT_FALSE(AccountEmail::signInWithEmail(std::make_exception_ptr(42)));
  EXPECT_FALSE(AccountEmail::signInWithEmail(std::exception_ptr()));
}

}  // namespace
}  // namespace orvek
