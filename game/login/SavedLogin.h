#pragma once
// The remembered login: one account name and one secret sealed for the
// current user of this machine, in two keys of a preferences file. A secret
// that can no longer be opened is discarded quietly, as if nothing had been
// remembered. One slot per file: remembering for one account replaces the
// other. A key stored as another type is recorded in the failure log of the
// folder `failures`, and the slot is emptied.

#include <string>

#include "droid/content/preferences.h"
#include "droid/data/io.h"

namespace orvek {

class SavedLogin {
 public:
  static const std::string ACCOUNT;  // "savedLoginAccount"
  static const std::string SEALED;   // "savedLoginPassword"
  static const std::string KEY;      // "orvek-online-login", the seal's description

  SavedLogin(droid::SharedPreferences preferences, droid::File failures);

  // The secret remembered for exactly this account name, else "". A slot
  // that cannot be opened is emptied and "" returned.
  std::string password(const std::string& account);
  // Seals the secret for the account and stores both keys.
  // IllegalStateException when sealing is impossible; nothing is stored then.
  void save(const std::string& account, const std::string& secret);
  // Empties the slot when it names exactly this account.
  void forget(const std::string& account);
  // Re-seals the secret remembered for `from` under `to`, when there is one.
  void move(const std::string& from, const std::string& to);

  droid::SharedPreferences preferences;
  droid::File failures;

 private:
  // The text of one of the two keys; "" for none.
  std::string slotKey(const std::string& key);
};

}  // namespace orvek
