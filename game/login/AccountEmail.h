#pragma once
// The rules for the account's e-mail text shared by sign-in, registration and
// the e-mail window, and the recognition of the server's refusal that tells
// that an account now signs in with its e-mail.

#include <exception>
#include <string>

#include "droid/data/json.h"

namespace orvek {

class AccountEmail {
 public:
  static const std::string PATH;                // "/api/account/email"
  static const std::string SIGN_IN_WITH_EMAIL;  // the server's refusal text

  // Trimmed and lower-cased (root locale).
  static std::string normalized(const std::string& text);
  // True only when "hasEmail" is the JSON boolean false.
  static bool needsNotice(const droid::JSONObject& user);
  // "auth.fill_email", "auth.email_mismatch", or "" when both are usable.
  static std::string problem(const std::string& email, const std::string& confirmation);
  // {"username", "email", "emailConfirmation" (trimmed), "password" (as is)}.
  static droid::JSONObject registerBody(const std::string& username, const std::string& email,
                                        const std::string& confirmation,
                                        const std::string& password);
  // {"email", "confirmation"}, both trimmed.
  static droid::JSONObject body(const std::string& email, const std::string& confirmation);
  // An Api::HttpFailure whose text is SIGN_IN_WITH_EMAIL, byte for byte.
  static bool signInWithEmail(const std::exception& failure);
  static bool signInWithEmail(std::exception_ptr failure);
};

}  // namespace orvek
