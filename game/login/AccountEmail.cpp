/*
 * Compares the typed e-mail texts, packs them into request bodies and recognises one refusal of
 * the server. problem() works on normalized copies and answers with a translation key, or the
 * empty text for success, while the body builders send the typed case unchanged. Nothing here
 * keeps state, so the calls need no order.
 */
#include "game/login/AccountEmail.h"

#include <cstring>
#include <variant>

#include "droid/lang/casemap.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/net/Api.h"

namespace orvek {

const std::string AccountEmail::PATH = "/api/account/email";
const std::string AccountEmail::SIGN_IN_WITH_EMAIL =
    "Esta conta agora entra com o e-mail cadastrado.";

std::string AccountEmail::normalized(const std::string& text) {
  return droid::jstr::toLowerCase(droid::jstr::trim(text), droid::Locale::ROOT);
}

bool AccountEmail::needsNotice(const droid::JSONObject& user) {
  if (!user || !user.has("hasEmail")) return false;
  // Slot 2 of the value holds the boolean, so a text "false" or a null asks for no notice.
  const droid::Obj value = user.opt("hasEmail");
  return value.index() == 2 && !std::get<bool>(value);
}

std::string AccountEmail::problem(const std::string& email, const std::string& confirmation) {
  const std::string a = normalized(email);
  const std::string b = normalized(confirmation);
  // Blanks are tested first, so two empty fields count as unfilled rather than as equal.
  if (a.empty() || b.empty()) return "auth.fill_email";
  if (a != b) return "auth.email_mismatch";
  return "";
}

droid::JSONObject AccountEmail::registerBody(const std::string& username, const std::string& email,
                                             const std::string& confirmation,
                                             const std::string& password) {
  return Json::obj("username", droid::jstr::trim(username), "email", droid::jstr::trim(email),
                   "emailConfirmation", droid::jstr::trim(confirmation), "password", password);
}

droid::JSONObject AccountEmail::body(const std::string& email, const std::string& confirmation) {
  return Json::obj("email", droid::jstr::trim(email), "confirmation",
                   droid::jstr::trim(confirmation));
}

bool AccountEmail::signInWithEmail(const std::exception& failure) {
  // The pointer cast gives null for another exception type, which then counts as no match.
  const auto* http = dynamic_cast<const Api::HttpFailure*>(&failure);
  return http != nullptr && std::strcmp(http->what(), SIGN_IN_WITH_EMAIL.c_str()) == 0;
}

bool AccountEmail::signInWithEmail(std::exception_ptr failure) {
  if (!failure) return false;
  try {
    // An exception_ptr cannot be inspected directly: it is thrown again and caught by reference,
    // which keeps the dynamic type for the cast.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return signInWithEmail(e);
  } catch (...) {
    return false;
  }
}

}  // namespace orvek
