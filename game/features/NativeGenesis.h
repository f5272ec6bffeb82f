#pragma once
// Conversations with characters and signs: the conversation window of one
// step of a conversation (who speaks, what is said, the answers, a keyword
// question and the way into the journal) and the journal of the player's
// story entries (faction standing, category tabs, pages of entry cards and
// the detail of one entry with its track button). Both open under the
// window key "genesis", so each replaces the other.
//
// The server owns the conversation: nothing is kept here but what the
// windows' buttons copy. Every "genesis" section of a state message comes
// in through genesisWindow(); the buttons answer through the command
// layer's genesisRequest and the server's next section replaces the window.
// A section that answers the player's answer and offers nothing more to
// answer ends the conversation: the window closes and the speaker's words
// show as a notice.
// Browsing the journal rebuilds it locally from the same section.
//
// One object per game activity, made with it. UI thread only. The
// conversation: NativeGenesis.cpp; the journal: NativeGenesisJournal.cpp.

#include <memory>
#include <string>
#include <unordered_set>

#include "droid/data/json.h"

namespace droid {
class LinearLayout;
class View;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeGenesis {
 public:
  // Entry cards per page of the journal.
  static constexpr int PAGE = 8;

  explicit NativeGenesis(CommandContext* activity);
  NativeGenesis(const NativeGenesis&) = delete;
  NativeGenesis& operator=(const NativeGenesis&) = delete;

  // Shows a "genesis" section: the journal (list, all categories, first
  // page) when it has "entries", else the conversation window.
  void genesisWindow(const droid::JSONObject& genesis);
  // Shows the journal section on the category `filter` (empty for all),
  // the detail of the entry `selected` (empty for the list) or the list's
  // page `page` (clamped to the pages there are).
  void genesisJournal(const droid::JSONObject& genesis, const std::string& filter,
                      const std::string& selected, int page);

  // A source that names a sign: it begins with "sign/".
  static bool sign(const std::string& source);
  // An answer that takes leave of the speaker ("bye", a sign's "leave").
  static bool farewell(const std::string& choice);

  CommandContext* activity;

 private:
  // The speaker's header row: the portrait when the catalogue knows the
  // character, and the profession.
  std::shared_ptr<droid::LinearLayout> header(const droid::JSONObject& genesis);
  // The portrait of the definition in its frame; an empty frame, after
  // recording the failure once per portrait, when it cannot be drawn.
  std::shared_ptr<droid::View> portrait(const droid::JSONObject& definition);
  // The detail view of one entry.
  void detail(droid::LinearLayout* column, const droid::JSONObject& genesis,
              const droid::JSONObject& entry, const std::string& filter, int page);
  // The list: standing, tabs, one page of cards, the pager.
  void list(droid::LinearLayout* column, const droid::JSONObject& genesis,
            const std::string& filter, int page);
  // The caption of a category tab.
  std::string category(const std::string& key);
  // Logs a text once per activity (a bounded set).
  void noteOnce(const std::string& text);

  // The source of the conversation whose farewell was sent last, until the
  // next section comes; empty when none waits.
  std::string answered_;
  std::unordered_set<std::string> noted_;
  std::unordered_set<std::string> failedPortraits_;
};

}  // namespace orvek
