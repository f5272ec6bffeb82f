// The lobby's character services: the rename form the server can demand
// before entry, and the deletion window confirmed by typing the name.
#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/i18n/I18n.h"
#include "game/login/LoginUI.h"
#include "game/login/LoginUIKit.h"
#include "game/session/GameContext.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

// Builds the rename form and the deletion window, and sends the request behind each. Both keep
// what is typed in members of LoginUI, so a rebuilt form is filled from there, and both send the
// id in selectedCharacter. The busy flag lets one request run at a time. A successful rename leads
// to the character list; a successful deletion takes the new roster from the reply and stays in
// the lobby, on the creation page if no character is left.
void LoginUI::renameForm() {
  if (compact) {
    compactTitle(activity->t("auth.rename_character"));
    add(content.get(), text(activity->t("auth.rename_reason"), 14, skin->palette.help, 700), 6);
  } else {
    heading(activity->t("auth.story_continues"), activity->t("auth.rename_character"),
            activity->t("auth.rename_reason"));
  }
  nameField =
      field(activity->t("auth.character_name"), activity->t("auth.character_name_hint"), false, 32);
  nameField->setText(characterName);
  add(content.get(), text(activity->t("auth.character_name_rules"), 12, skin->palette.help, 700),
      7);
  messageArea();
  std::shared_ptr<droid::Button> confirm =
      button(activity->t("auth.rename_character"), true, droid::Runnable([this] { rename(); }));
  confirm->contentDescription = activity->t("auth.rename_character");
  primaryButton = confirm;
  add(content.get(), confirm, 18);
  add(content.get(),
      link(activity->t("auth.your_characters"), droid::Runnable([this] { showCharacters(); })), 12);
  doneTriggers(nameField.get(), confirm.get());
}

// The name is read only after rememberFields, so that the request carries what the field holds
// now. A name of blanks alone trims to nothing and sends no request.
void LoginUI::rename() {
  rememberFields();
  const std::string name = droid::jstr::trim(characterName);
  if (name.empty() || busy) return;
  setBusy(true);
  hideKeyboard();
  request("/api/game/characters/rename", Json::obj("characterId", selectedCharacter, "name", name),
          [this](droid::JSONObject, std::exception_ptr failure) {
            if (failure) {
              setBusy(false);
              failureStatus(failure);
              return;
            }
            showCharacters();
          });
}

std::shared_ptr<droid::View> LoginUI::deleteLink() {
  std::shared_ptr<droid::Button> view =
      link(activity->t("auth.delete_character"), droid::Runnable([this] { openDelete(); }));
  view->setTextColor(CartoonSkin::enabledColors(skin->palette.bad));
  return view;
}

void LoginUI::openDelete() {
  if (chosen()) toggleWindow(deleteOpen, true, {&deleteConfirmName});
}

void LoginUI::closeDelete() { toggleWindow(deleteOpen, false, {&deleteConfirmName}); }

void LoginUI::deleteWindow() {
  const std::string name = plaintext::name(chosen(), "name");
  std::shared_ptr<droid::LinearLayout> panel =
      window(activity->t("auth.delete_character"), activity->t("auth.delete_detail", name), 420);
  deleteNameField = field(panel.get(), activity->t("auth.delete_confirm_name"), name, false, 32);
  deleteNameField->setText(deleteConfirmName);
  windowMessage(panel.get());
  std::shared_ptr<droid::Button> confirm = windowActions(
      panel.get(), droid::Runnable([this] { closeDelete(); }), activity->t("auth.delete_confirm"),
      droid::Runnable([this] { deleteCharacter(); }));
  deleteCharacterButton = confirm;
  // Added after the field is filled and deleteCharacterButton is set, so the first refresh it
  // causes already finds this window's button.
  deleteNameField->watchers.push_back(
      std::make_shared<TextChanged>([this](const droid::CharSequence&) { refreshPrimary(); }));
  doneTriggers(deleteNameField.get(), confirm.get());
}

// Compares the typed text with the chosen character's name, ignoring letter case and outer blanks:
// for "Ayla", " ayla " passes and "Ayl" does not. A record without a name is refused first, as an
// empty field would otherwise match it.
bool LoginUI::deleteNamed() {
  const std::string name = Json::text(chosen(), "name");
  if (name.empty() || !deleteNameField) return false;
  return droid::jstr::equalsIgnoreCase(droid::jstr::trim(textOf(deleteNameField)), name);
}

void LoginUI::deleteCharacter() {
  rememberFields();
  if (busy || !deleteNamed()) return;
  // Taken before the request, because the reply replaces the roster and the deleted character's
  // name is still needed for the message.
  const std::string name = plaintext::name(chosen(), "name");
  setBusy(true);
  statusKey("auth.deleting_character", false);
  hideKeyboard();
  request("/api/game/characters/delete",
          Json::obj("characterId", selectedCharacter, "name", droid::jstr::trim(deleteConfirmName)),
          [this, name](droid::JSONObject reply, std::exception_ptr failure) {
            setBusy(false);
            if (failure) {
              failureStatus(failure);
              return;
            }
            // Reset only on success: after a failure the window's flag and the typed name stay as
            // they were.
            deleteOpen = false;
            deleteConfirmName.clear();
            takeRoster(reply);
            const std::vector<droid::JSONObject> remaining = Json::list(characterList);
            if (!remaining.empty()) {
              // The old selection names the deleted character, so it moves to the first one left:
              // deleting B from A, B, C selects A.
              selectedCharacter = Json::text(remaining.front(), "id");
              statusKey("auth.character_deleted", false, name);
              render();
            } else {
              // showCreation blanks the status line, so the message has to be set after it.
              showCreation();
              statusKey("auth.character_deleted", false, name);
            }
          });
}

}  // namespace orvek
