// The character sheet's wording over the activity's translation service.
#include <memory>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/core/MainActivity.h"
#include "game/features/Community.h"
#include "game/i18n/I18n.h"
#include "game/screens/NativeCharacterBoard.h"
#include "game/windows/NativeGameMenu.h"

namespace orvek {

namespace {

// Holds the activity weakly: a Words kept past the activity fails instead
// of reaching a destroyed one.
class ActivityWords : public CharacterSheet::Words {
 public:
  explicit ActivityWords(std::weak_ptr<GameContext> activity) : activity_(std::move(activity)) {}

  // Every lookup goes through translation(), so text follows the activity's current i18n object
  // and any of these calls can throw once the activity is gone.
  std::string t(const std::string& key, const std::vector<droid::Obj>& values) const override {
    return translation()->tv(key, values);
  }
  std::string number(double value) const override { return translation()->number(value); }
  std::string integer(long long value) const override { return translation()->integer(value); }

 private:
  // Returns shared ownership, so the service outlives the caller's expression even if the activity
  // is released meanwhile.
  std::shared_ptr<const I18n> translation() const {
    const std::shared_ptr<GameContext> activity = activity_.lock();
    // An activity that is alive but has no translation service fails the same way as a destroyed
    // one.
    if (!activity || !activity->i18n)
      throw droid::IllegalStateException("The activity of the character sheet is gone");
    return activity->i18n;
  }

  std::weak_ptr<GameContext> activity_;
};

}  // namespace

std::shared_ptr<CharacterSheet::Words> MainActivity::sheetWords() {
  // The activity must already be owned by a shared_ptr; otherwise weak_from_this() is empty and
  // the first lookup throws.
  return std::make_shared<ActivityWords>(weak_from_this());
}

std::string MainActivity::attributeLabel(const std::string& name) {
  // The temporary Words lives until the full expression ends, so the reference stays valid
  // throughout the call.
  return CharacterSheet::attribute(*sheetWords(), name);
}

void MainActivity::attributes() { NativeCharacterBoard::show(this, sheetWords()); }

void MainActivity::communityCards(bool interactive) { community_->cards(interactive); }

void MainActivity::menu() { NativeGameMenu::toggle(this); }

}  // namespace orvek
