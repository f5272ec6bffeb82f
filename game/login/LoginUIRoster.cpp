// The lobby's roster: the catalogue and the account's characters, the hero
// panel and the character cards, the sex question and world entry.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "droid/app/dialog.h"
#include "droid/graphics/text.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/login/LoginUI.h"
#include "game/login/LoginUIKit.h"
#include "game/net/Api.h"
#include "game/net/Protocol2.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"

namespace orvek {

using droid::LayoutParams;

namespace {

const char* const TAG = "OrvekLogin";

// A failure of drawing one character is logged once per text, not on every
// rebuild of the page.
void warnOnce(const std::string& text) {
  // The size test runs before the insert: once 256 different texts are held, a new text is neither
  // stored nor logged, which bounds the memory the set can take. A text already held makes insert
  // return false and is skipped.
  static std::unordered_set<std::string> seen;
  if (seen.size() < 256 && seen.insert(text).second) droid::Log::w(TAG, text);
}

}  // namespace

// --- Loading ------------------------------------------------------------------------------

void LoginUI::prepareCatalog() {
  setBusy(true);
  statusKey("auth.preparing_characters", false);
  request("/api/game/catalog", droid::JSONObject(nullptr),
          [this](droid::JSONObject reply, std::exception_ptr failure) {
            if (!failure) failure = takeCatalog(reply);
            if (failure) {
              setBusy(false);
              failureStatus(failure);
              if (auto* caption = dynamic_cast<droid::TextView*>(primaryButton.get())) {
                caption->setText(activity->t("auth.retry"));
              }
              return;
            }
            showCharacters();
          });
}

std::exception_ptr LoginUI::takeCatalog(const droid::JSONObject& reply) {
  // A catalogue the client cannot take ends the loading with its word,
  // never leaves the lobby waiting.
  try {
    host->setCatalog(reply);
  } catch (const std::exception&) {
    return std::current_exception();
  }
  return nullptr;
}

// Goes back to the roster with the reason the world ended. The loading writes its own status
// first, so the reason waits in worldEnd until the roster reply arrives; a roster failure drops
// it.
void LoginUI::showCharacters(std::exception_ptr why) {
  worldEnd = std::move(why);
  showCharacters();
}

// Loads in up to two passes. Without a catalogue the first pass requests one and calls this method
// again; with it, the characters are requested. The roster is thus handled after a catalogue is in
// place.
void LoginUI::showCharacters() {
  host->stopWorld();
  mode = "characters";
  busy = true;
  statusKey("auth.preparing_characters", false);
  render();
  if (!activity->state().catalog) {
    request("/api/game/catalog", droid::JSONObject(nullptr),
            [this](droid::JSONObject reply, std::exception_ptr failure) {
              if (!failure) failure = takeCatalog(reply);
              if (failure) {
                rosterFailure(failure);
                return;
              }
              showCharacters();
            });
    return;
  }
  request("/api/game/characters", droid::JSONObject(nullptr),
          [this](droid::JSONObject reply, std::exception_ptr failure) {
            busy = false;
            if (failure) {
              rosterFailure(failure);
              return;
            }
            try {
              takeRoster(reply);
            } catch (const std::exception&) {
              rosterFailure(std::current_exception());
              return;
            }
            defaultSex = reply.optString("defaultSex", "");
            // The account card reads it; a reply without it shows a free account
            // rather than no roster at all.
            if (!reply.has("vipUntil") || !std::isfinite(reply.optDouble("vipUntil"))) {
              droid::Log::w(TAG, "roster reply without a numeric vipUntil");
              vipUntil = 0;
            } else {
              vipUntil = reply.optDouble("vipUntil");
            }
            // exchange empties worldEnd as it reads it, so the reason is shown once and a later
            // reload starts with an empty status.
            if (const std::exception_ptr why = std::exchange(worldEnd, nullptr)) {
              showFailure(why);
            } else {
              status("", false);
            }
            if (characterList.length() == 0) {
              showCreation();
              return;
            }
            // A selection still on the roster survives a reload. Otherwise chosen() is asked a
            // second time, because the saved id may be gone as well: with rows a and c, a saved c
            // is taken, while a saved b falls back to a.
            if (!chosen()) {
              // The character this account played last, while it is on the
              // roster; else the first.
              const std::vector<droid::JSONObject> characters = Json::list(characterList);
              selectedCharacter = activity->preferences->getString(lastPlayedKey(), "");
              if (!chosen()) {
                selectedCharacter = characters.empty() ? "" : Json::text(characters.front(), "id");
              }
            }
            render();
          });
}

// Replaces the roster from a reply, keeping at most kMostCharacters rows; the number left out goes
// to rosterLeftOut for the notice under the cards. The list reply and the reply to the sex
// question both come through here, so both have to carry "characters".
void LoginUI::takeRoster(const droid::JSONObject& reply) {
  Json::Head head = Json::head(Json::array(reply, "characters"), kMostCharacters);
  characterList = std::move(head.rows);
  rosterLeftOut = head.leftOut;
}

// Ends a failed load of the catalogue or the roster. Busy is cleared here too, since the catalogue
// path arrives without having done so, and a waiting worldEnd is dropped so that it cannot turn up
// after a later load.
void LoginUI::rosterFailure(std::exception_ptr failure) {
  busy = false;
  worldEnd = nullptr;
  bool expired = false;
  try {
    // An exception_ptr has to be rethrown to learn its type. HTTP 401 alone counts as an ended
    // session; a timeout or a 500 leaves the stored session as it is.
    std::rethrow_exception(failure);
  } catch (const Api::HttpFailure& e) {
    expired = e.status == 401;
  } catch (...) {
  }
  if (expired) {
    host->resumeStore().edit().clear().apply();
    activity->state().account.clear();
    showAccount(false);
    return;
  }
  // A null list, not an empty one, marks a load that failed: roster() answers it with the message
  // and a retry button, while an empty list from the server leads to creation.
  characterList = droid::JSONArray(nullptr);
  failureStatus(failure);
  render();
}

// Looks the selected id up again on each call, so the answer follows a replaced characterList. The
// null object, which tests false, stands for no selection, no roster or an id that is not on it.
droid::JSONObject LoginUI::chosen() const {
  if (!characterList || selectedCharacter.empty()) return droid::JSONObject(nullptr);
  droid::JSONObject found = Json::find(characterList, selectedCharacter);
  return found.has("id") ? found : droid::JSONObject(nullptr);
}

// --- The page ------------------------------------------------------------------------------

std::string LoginUI::details(const droid::JSONObject& character) {
  const std::string className = activity->state().className(
      Json::text(character, "classId"), Json::text(character, "sex"), *activity->i18n);
  return activity->t("auth.class_level", className,
                     activity->i18n->integer(sane::count(character.optLong("level", 1))));
}

std::shared_ptr<droid::View> LoginUI::placeholder() {
  std::shared_ptr<droid::TextView> mark = text("?", 30, skin->palette.help, 900);
  mark->setGravity(droid::Gravity::CENTER);
  return mark;
}

std::shared_ptr<droid::View> LoginUI::portrait(const CharacterLook& chosenLook) {
  try {
    return std::make_shared<CharacterView>(activity, activity->characterArt(), chosenLook);
  } catch (const std::exception& e) {
    warnOnce("character art unavailable: " + FailureLog::className(e));
  }
  return placeholder();
}

std::shared_ptr<droid::View> LoginUI::portrait(const droid::JSONObject& wardrobe) {
  try {
    // look() runs as the argument, outside the try of the other overload, so what it throws is
    // caught here. A failure to build the view itself is already handled over there.
    return portrait(activity->characterArt()->look(wardrobe));
  } catch (const std::exception& e) {
    // A look the art cannot draw shows the placeholder instead.
    warnOnce("character look not drawn: " + FailureLog::className(e));
    return placeholder();
  }
}

std::shared_ptr<droid::View> LoginUI::yourCharacters() {
  return link(activity->t("auth.your_characters"), droid::Runnable([this] {
                rememberFields();
                mode = "characters";
                status("", false);
                render();
              }));
}

// Builds the page from the current state and keeps the views that change with the selection in
// members and maps. They are filled by the selectCharacter call at the end, so a tap on a card
// runs the same code without a rebuild.
void LoginUI::roster() {
  if (compact) {
    compactTitle(activity->t("auth.select_character"));
  } else {
    heading(activity->t("auth.story_continues"), activity->t("auth.select_character"),
            activity->t("auth.next_chapter"));
  }
  if (!characterList) {
    messageArea();
    if (!busy) {
      std::shared_ptr<droid::Button> retry =
          button(activity->t("auth.retry"), true, droid::Runnable([this] { showCharacters(); }));
      add(content.get(), retry, 18);
    }
    return;
  }
  if (emailNoticeNeeded) emailNotice();

  // The hero panel: the chosen character's portrait, name and details.
  std::shared_ptr<droid::LinearLayout> hero = row();
  hero->setPadding(dp(14), dp(10), dp(14), dp(10));
  hero->setBackground(skin->group());
  hero->setMinimumHeight(dp(122));
  portraitFrame = std::make_shared<droid::FrameLayout>(activity);
  portraitFrame->setBackground(skin->field());
  hero->addView(portraitFrame, params(dp(96), dp(104)));
  std::shared_ptr<droid::LinearLayout> heroText = column();
  // Said of the chosen character, in its sex (selectCharacter).
  heroReady = eyebrow(activity->i18n->tg("auth.ready", ""));
  heroText->addView(heroReady, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  heroName = text("", 24, skin->palette.ink);
  // The name on one line, smaller where the panel is narrow: never broken
  // inside a word.
  heroName->setMaxLines(1);
  heroName->setEllipsize(droid::TextUtils::END);
  const float nameSize = heroName->effectiveTextSize();
  // The range is in pixels, in steps of 1, from 60% of the normal size up to that size: 48 px
  // gives 29 to 48. The floors 11 and 12 matter for tiny text, because the call demands a maximum
  // above the minimum: 10 px gives 11 to 12.
  heroName->setAutoSizeTextTypeUniformWithConfiguration(
      std::max(11, static_cast<int>(std::lround(nameSize * 0.6f))),
      std::max(12, static_cast<int>(std::lround(nameSize))), 1, droid::TypedValue::COMPLEX_UNIT_PX);
  add(heroText.get(), heroName, 6);
  heroDetails = text("", 14, skin->palette.help, 800);
  add(heroText.get(), heroDetails, 4);
  auto heroTextParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  heroTextParams->setMargins(dp(12), 0, 0, 0);
  hero->addView(heroText, heroTextParams);

  // One card per character, numbered from 1.
  std::shared_ptr<droid::LinearLayout> list = column();
  int number = 0;
  for (const droid::JSONObject& character : Json::list(characterList)) {
    ++number;
    const std::string id = Json::text(character, "id");
    const std::string name = plaintext::name(character, "name");
    const std::string detail = details(character);
    std::shared_ptr<droid::LinearLayout> card = row();
    card->setMinimumHeight(dp(compact ? 58 : 68));
    card->setPadding(dp(12), dp(compact ? 6 : 10), dp(12), dp(compact ? 10 : 14));
    std::shared_ptr<droid::TextView> badge =
        text(activity->t("auth.row_number", number), 12, skin->palette.paper);
    badge->setGravity(droid::Gravity::CENTER);
    badge->setBackground(skin->dark(10));
    card->addView(badge, params(dp(32), dp(32)));
    std::shared_ptr<droid::LinearLayout> lines = column();
    lines->addView(text(name, 16, skin->palette.ink),
                   params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    add(lines.get(), text(detail, 13, skin->palette.help, 800), 3);
    auto linesParams = params(0, LayoutParams::WRAP_CONTENT, 1);
    linesParams->setMargins(dp(12), 0, dp(8), 0);
    card->addView(lines, linesParams);
    std::shared_ptr<droid::ImageView> check = checkMark();
    card->addView(check, params(dp(22), dp(22)));
    card->setClickable(true);
    card->setFocusable(true);
    card->contentDescription = activity->t("auth.character_accessibility", name, detail);
    card->setOnClickListener([this, id](droid::View*) { selectCharacter(id); });
    busyControls.push_back(card);
    characterCards[id] = card;
    characterChecks[id] = check;
    auto cardParams = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    cardParams->setMargins(0, 0, 0, dp(compact ? 6 : 8));
    list->addView(card, cardParams);
  }
  if (rosterLeftOut > 0) {
    add(list.get(),
        text(activity->t("auth.roster_left_out", activity->i18n->integer(rosterLeftOut)), 13,
             skin->palette.help, 800),
        2);
  }

  std::shared_ptr<droid::Button> enter =
      button(activity->t("auth.enter_world"), true, droid::Runnable([this] { enterWorld(); }));
  primaryButton = enter;
  std::shared_ptr<droid::View> more;
  if (characterList.length() < kMostCharacters) {
    more = button(activity->t("auth.new_character"), false,
                  droid::Runnable([this] { showCreation(); }));
  } else {
    // errorKey hashes the sentence, so it has to match the wording behind the translation byte for
    // byte; one changed letter gives another key.
    more = text(activity->t(Api::errorKey("Esta conta já possui 6 personagens.")), 14,
                skin->palette.help, 800);
  }

  if (compact) {
    std::shared_ptr<droid::LinearLayout> left = column();
    left->addView(hero, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    add(left.get(), enter, 12);
    add(left.get(), more, 10);
    add(content.get(), columns(left, list), 12);
    messageArea();
  } else {
    add(content.get(), hero, 22);
    add(content.get(), list, 18);
    messageArea();
    add(content.get(), enter, 10);
    add(content.get(), more, 14);
    add(content.get(), deleteLink(), 6);
  }
  // Comes last, because it writes into the hero, the cards, the check marks and the button made
  // above.
  selectCharacter(selectedCharacter);
}

// Serves both the page build and a tap on a card. The id is stored first because chosen() reads
// it; an id that is not on the roster stays selected but leaves the views as they are.
void LoginUI::selectCharacter(const std::string& id) {
  selectedCharacter = id;
  const droid::JSONObject character = chosen();
  if (!character) return;
  if (heroReady) heroReady->setText(activity->i18n->tg("auth.ready", Json::text(character, "sex")));
  if (heroName) heroName->setText(plaintext::name(character, "name"));
  if (heroDetails) heroDetails->setText(details(character));
  if (portraitFrame) {
    portraitFrame->removeAllViews();
    portraitFrame->addView(portrait(Json::object(character, "wardrobe")),
                           std::make_shared<droid::FrameLayout::LayoutParams>(
                               LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  }
  for (const auto& [cardId, card] : characterCards) {
    const bool selected = cardId == id;
    card->setSelected(selected);
    CartoonSkin::pressOn(card.get(),
                         selected ? skin->chunky(CartoonSkin::Kind::Gold, 18, 4) : skin->card());
  }
  for (const auto& [checkId, check] : characterChecks) {
    // INVISIBLE keeps the mark's space, where GONE would let the card's text change width with the
    // selection.
    check->setVisibility(checkId == id ? droid::View::VISIBLE : droid::View::INVISIBLE);
  }
  if (auto* caption = dynamic_cast<droid::TextView*>(primaryButton.get())) {
    // The same order as the checks in enterWorld: a missing sex first, then a required rename,
    // then entry. A change in one has to be made in the other, or the button would announce a step
    // it does not take.
    const std::string key = Json::text(character, "sex").empty() ? "auth.character_sex"
                            : character.optBoolean("nameChangeRequired", false)
                                ? "auth.rename_character"
                                : "auth.enter_world";
    caption->setText(activity->t(key));
    caption->contentDescription = activity->t(key);
  }
  refreshPrimary();
}

// --- World entry ---------------------------------------------------------------------------

std::string LoginUI::lastPlayedKey() const { return "lastCharacter." + activity->state().account; }

// Leads the chosen character through what is still missing before asking for a start. The sex
// question comes back here after its reply, so a character that lacks a sex and also needs a new
// name meets first the question, then the rename page.
void LoginUI::enterWorld() {
  if (busy || selectedCharacter.empty()) return;
  const droid::JSONObject character = chosen();
  if (Json::text(character, "sex").empty()) {
    askSex();
    return;
  }
  if (character.optBoolean("nameChangeRequired", false)) {
    mode = "rename";
    characterName.clear();
    status("", false);
    render();
    return;
  }
  hideKeyboard();
  setBusy(true);
  statusKey("auth.preparing_world", false);
  // Set before the request, because entryReply takes the id for its retry from here. The
  // preference is written now as well, so the character is remembered as the last played even when
  // this start fails.
  activity->state().characterId = selectedCharacter;
  activity->preferences->edit().putString(lastPlayedKey(), selectedCharacter).apply();
  request("/api/game/start", Json::obj("characterId", selectedCharacter),
          [this](droid::JSONObject reply, std::exception_ptr failure) {
            entryReply(reply, failure, false);
          });
}

void LoginUI::askSex() {
  std::vector<std::string> items = {activity->t("realmShop.female"), activity->t("realmShop.male")};
  droid::AlertDialog::Builder builder(activity);
  builder.setTitle(droid::CharSequence(activity->t("auth.character_sex")));
  builder.setItems(std::move(items), [this](droid::Dialog*, int which) {
    sexDialog.reset();
    // The position in items decides: 0 is female and 1 is male, so a change of their order has to
    // be made here too.
    const std::string sex = which == 0 ? "female" : "male";
    setBusy(true);
    request("/api/game/characters/sex", Json::obj("characterId", selectedCharacter, "sex", sex),
            [this](droid::JSONObject reply, std::exception_ptr failure) {
              // enterWorld returns at once while busy, so this has to come before the call below.
              setBusy(false);
              if (failure) {
                failureStatus(failure);
                return;
              }
              // The fresh rows are taken before enterWorld, whose first check reads the sex from
              // them; with the old rows it would ask again.
              takeRoster(reply);
              enterWorld();
            });
  });
  builder.setOnDismissListener([this](droid::Dialog*) { sexDialog.reset(); });
  sexDialog = builder.create();
  Immersive::show(sexDialog.get());
}

void LoginUI::entryReply(droid::JSONObject reply, std::exception_ptr failure, bool created) {
  if (failure) {
    setBusy(false);
    failureStatus(failure);
    return;
  }
  try {
    const droid::JSONObject first = Protocol2::received(reply);
    if (created) {
      // The new character is the one played last, as one entered from the roster.
      const std::string id = Json::text(Json::object(first, "player"), "characterId");
      activity->state().characterId = id;
      if (!id.empty()) {
        selectedCharacter = id;
        activity->preferences->edit().putString(lastPlayedKey(), id).apply();
      }
    }
    host->begin(first);
  } catch (const std::exception&) {
    // Whatever the reply or the entry throws stays a failure of this start:
    // it is recorded and shown where the player is.
    const std::exception_ptr thrown = std::current_exception();
    FailureLog::record(activity, "start", thrown);
    setBusy(false);
    // With the lobby still on screen and no game built, the lobby shows the failure itself.
    // Otherwise the host shows it, with a retry.
    if (activity->windows().screenRoot == root && !activity->state().gameBuilt) {
      showFailure(thrown);
      return;
    }
    // Copied now, so that the retry goes to this character even if the state changes before the
    // button is pressed.
    const std::string id = activity->state().characterId;
    host->showStartError(thrown, droid::Runnable([this, id] {
                           if (id.empty()) {
                             showCharacters();
                           } else {
                             host->enterCharacter(id);
                           }
                         }));
  }
}

}  // namespace orvek
