/*
 * Seals a password with DPAPI and stores it with its account name in a preferences file. save
 * draws fresh random bytes, uses them and the account name as extra entropy for the seal, and
 * writes the random and the sealed part as one value; password takes that value apart and reverses
 * the steps. The keys are read through slotKey, and a slot that cannot be opened is emptied, so a
 * later call finds no login rather than the same failure. move is password followed by save and
 * shares the rules of both.
 */
#include "game/login/SavedLogin.h"

#include <exception>
#include <utility>
#include <vector>

#include "droid/content/data_protection.h"
#include "droid/data/codec.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/diag/FailureLog.h"

namespace orvek {

const std::string SavedLogin::ACCOUNT = "savedLoginAccount";
const std::string SavedLogin::SEALED = "savedLoginPassword";
const std::string SavedLogin::KEY = "orvek-online-login";

namespace {

constexpr int RANDOM_BYTES = 12;
const char* const TAG = "OrvekLogin";

// The account name is part of the entropy, so a sealed value opens only together with the name it
// was saved for. save and password have to build the same bytes: 12 random ones and "ana" give 15.
std::vector<uint8_t> entropy(const std::vector<uint8_t>& random, const std::string& account) {
  std::vector<uint8_t> out(random);
  out.insert(out.end(), account.begin(), account.end());
  return out;
}

// "java.security.GeneralSecurityException" -> "GeneralSecurityException".
std::string shortName(const std::exception& e) {
  const auto* throwable = dynamic_cast<const droid::Throwable*>(&e);
  std::string name = throwable ? throwable->javaName() : "Exception";
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

SavedLogin::SavedLogin(droid::SharedPreferences preferences, droid::File failures)
    : preferences(std::move(preferences)), failures(std::move(failures)) {}

std::string SavedLogin::slotKey(const std::string& key) {
  try {
    return preferences.getString(key, "");
  } catch (const droid::RuntimeException&) {
    // A key of another type leaves a slot that cannot be opened: it is
    // recorded (the store names the key, never a value) and emptied.
    FailureLog::record(
        failures, "game",
        droid::IllegalStateException("unreadable saved login " + key, std::current_exception()));
    preferences.edit().remove(SEALED).remove(ACCOUNT).apply();
    return "";
  }
}

void SavedLogin::save(const std::string& account, const std::string& secret) {
  std::vector<uint8_t> random(RANDOM_BYTES);
  if (!droid::DataProtection::random(random.data(), random.size())) {
    throw droid::IllegalStateException("DPAPI could not seal the login password");
  }
  std::vector<uint8_t> bytes(secret.begin(), secret.end());
  std::vector<uint8_t> sealed;
  unsigned long code = 0;
  bool failed = false;
  try {
    sealed =
        droid::DataProtection::protect(bytes, droid::jstr::toU16(KEY), entropy(random, account));
  } catch (const droid::DataProtection::Failure& failure) {
    failed = true;
    code = failure.code;
  }
  // Wiped before the failure is thrown, so this plain copy is cleared on both outcomes; that is
  // why the catch above notes the code instead of throwing.
  droid::DataProtection::wipe(bytes);
  if (failed) {
    throw droid::IllegalStateException("DPAPI could not seal the login password (" +
                                       std::to_string(code) + ")");
  }
  // Base64 has no colon in its alphabet, so the first colon parts the two pieces again. One edit
  // writes both keys, which keeps name and secret together.
  preferences.edit()
      .putString(ACCOUNT, account)
      .putString(SEALED, droid::Base64::encode(random, false, true) + ":" +
                             droid::Base64::encode(sealed, false, true))
      .apply();
}

std::string SavedLogin::password(const std::string& account) {
  const std::string stored = slotKey(SEALED);
  if (stored.empty() || account.empty()) return "";
  // Another account's login is left in place: being asked for a different name is no reason to
  // empty the slot.
  if (slotKey(ACCOUNT) != account) return "";
  try {
    const size_t colon = stored.find(':');
    if (colon == std::string::npos) throw droid::GeneralSecurityException("Malformed saved login");
    const std::vector<uint8_t> random = droid::Base64::decode(stored.substr(0, colon), false);
    const std::vector<uint8_t> sealed = droid::Base64::decode(stored.substr(colon + 1), false);
    std::vector<uint8_t> plain;
    try {
      plain = droid::DataProtection::unprotect(sealed, droid::jstr::toU16(KEY),
                                               entropy(random, account));
    } catch (const droid::DataProtection::Failure& failure) {
      // Turned into a type the handlers below catch, so a seal DPAPI cannot open ends like
      // malformed text: logged by class name and discarded.
      throw droid::GeneralSecurityException("Login key is missing from DPAPI (" +
                                            std::to_string(failure.code) + ")");
    }
    std::string text(plain.begin(), plain.end());
    droid::DataProtection::wipe(plain);
    return text;
  } catch (const droid::GeneralSecurityException& e) {
    droid::Log::w(TAG, "Saved password discarded: " + shortName(e));
  } catch (const droid::IOException& e) {
    droid::Log::w(TAG, "Saved password discarded: " + shortName(e));
  } catch (const droid::IllegalArgumentException& e) {
    droid::Log::w(TAG, "Saved password discarded: " + shortName(e));
  }
  preferences.edit().remove(SEALED).remove(ACCOUNT).apply();
  return "";
}

void SavedLogin::forget(const std::string& account) {
  if (slotKey(ACCOUNT) != account) return;
  preferences.edit().remove(SEALED).remove(ACCOUNT).apply();
}

void SavedLogin::move(const std::string& from, const std::string& to) {
  // With nothing remembered for `from`, save is not called, and a login stored for another account
  // stays.
  const std::string secret = password(from);
  if (!secret.empty()) save(to, secret);
}

}  // namespace orvek
