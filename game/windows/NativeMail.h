#pragma once
// The in-game mail (window key "mail"): the inbox and the sent letters by
// page, the reading view of one letter (marked read on the server when an
// unread inbox letter is first opened), deleting inbox letters, and the
// composer with its contact picker and one draft.
//
// Fed by the server's "feature" messages of view "mail" through receive();
// every change the player makes leaves as a game action ("socialView",
// "mailRead", "mailDelete", "mailSend"). The state is the process's and
// belongs to the character in play: another account or character starts
// from an empty mailbox, the inbox list and no draft. Every build of the
// window is its own failure boundary: a failure leaves the window as it
// was and is recorded once per text (never with a player's text).
//
// UI thread only. The window: NativeMail.cpp; the composer:
// NativeMailComposer.cpp.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "game/session/UnreadLetters.h"

namespace droid {
class EditText;
class Locale;
class LinearLayout;
class View;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeMail {
 public:
  NativeMail() = delete;

  // The letter being written. Its nonce stays while a send waits for its
  // answer; a refused send leaves the draft a new one, so that every press
  // of send is a letter of its own.
  struct Draft {
    Draft();
    void renew();
    std::string recipient;
    std::string recipientId;
    std::string subject;
    std::string text;
    std::string nonce;
  };

  // The page sizes of the list: portrait, landscape.
  static constexpr int PORTRAIT_PAGE = 5;
  static constexpr int LANDSCAPE_PAGE = 3;
  // The most UTF-16 units shown of a name, a subject and a letter, and the
  // most code points a letter may send.
  static constexpr int NAME_UNITS = 128;
  static constexpr int SUBJECT_UNITS = 64;
  static constexpr int TEXT_UNITS = 2000;
  static constexpr int SEND_POINTS = 1000;

  // --- The window (NativeMail.cpp) -----------------------------------------------------

  // Keeps the message's "data" and "contacts" and builds the window; a mail
  // window that is not showing starts again from the inbox list.
  static void receive(CommandContext* activity, const droid::JSONObject& message);
  // Builds the whole window for the mode, folder and page.
  static void render(CommandContext* activity);
  static std::shared_ptr<droid::View> list(CommandContext* activity, int pageSize);
  // Shows the letter; an unread inbox letter is first marked read.
  static void open(CommandContext* activity, droid::JSONObject letter);
  // The reading view of letterId, or the list when the letter is gone.
  static std::shared_ptr<droid::View> read(CommandContext* activity);
  // Asks the server for the mail again.
  static void reload(CommandContext* activity);
  // The local date and time of the letter in the interface language.
  // IllegalStateException "Idioma sem formato de data do correio: " + the
  // language for a language without a pattern.
  static std::string stamp(CommandContext* activity, long long seconds);
  // The same in the locale's language; empty (no date at all) for seconds
  // whose milliseconds fall outside the 64-bit range.
  static std::string stamp(const droid::Locale& locale, long long seconds);
  static bool inbox();
  static std::vector<droid::JSONObject> letters();
  // The mail window is the open, showing window.
  static bool showing(CommandContext* activity);

  // --- The composer (NativeMailComposer.cpp) -------------------------------------------

  static std::shared_ptr<droid::View> compose(CommandContext* activity);
  // A caption and a text field of `maximum` UTF-16 units added to the layout.
  static std::shared_ptr<droid::EditText> field(CommandContext* activity,
                                                droid::LinearLayout* layout,
                                                const std::string& caption,
                                                const std::string& value, int maximum,
                                                bool multiLine);
  // At most three contacts whose name holds the trimmed query, any case.
  static std::vector<droid::JSONObject> matches(const std::string& query);
  // A new draft answering the letter (write again in the sent folder).
  static void answer(CommandContext* activity, const droid::JSONObject& letter);
  // The send button's press.
  static void send(CommandContext* activity, const std::shared_ptr<Draft>& sent,
                   const std::shared_ptr<std::weak_ptr<droid::View>>& button);
  // Set when the player opens the composer (the write tab, an answer): the
  // composer shown next puts the typing in its first empty field (the
  // recipient, the subject, else the message).
  static bool focusDraft;

  // --- State ---------------------------------------------------------------------------

  static droid::JSONObject data;
  static droid::JSONArray contacts;
  static std::string mode;
  static std::string folder;
  static int page;
  static std::string letterId;
  static std::shared_ptr<Draft> draft;
  // The inbox's letters not yet read, for the HUD's mark of the mail.
  static UnreadLetters unread;

  // A letter the world told of (a mail event that is news): how many wait,
  // when its key says so, else one more.
  static void heard(CommandContext* activity, const droid::JSONObject& event);

  // Forgets everything kept when the account or the character in play is
  // not the one it was kept for.
  static void own(CommandContext* activity);

 private:
  static std::pair<std::string, std::string> owner_;
};

}  // namespace orvek
